/*
 * Checks chooseFolder against a scripted dialog: where the dialog opens for a given start address,
 * and which answer becomes the chosen folder. The scripted dialog counts its calls, records the
 * start folder it receives and returns a fixed answer. Each data row makes one chooseFolder call
 * and compares either what the dialog saw or what came back.
 */
#include "app/launcher/FolderChooser.h"

#include <QTest>

using namespace tovik;

namespace {

// The dialog as the person answers it: records where it opened and returns the scripted answer.
class ScriptedFolderDialog final : public FolderDialog {
public:
    // Every call returns this same answer; std::nullopt plays a cancelled dialog and an empty
    // string a dialog confirmed with no folder.
    explicit ScriptedFolderDialog(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    std::optional<QString> chooseExistingFolder(const QString& startFolder) override {
        // Counted so each test can require exactly one opening per chooseFolder call.
        ++calls;
        openedAt = startFolder;
        return m_answer;
    }
    int calls = 0;
    QString openedAt;

private:
    std::optional<QString> m_answer;
};

} // namespace

class FolderChooserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startFolder_data();
    void startFolder();
    void answer_data();
    void answer();
};

void FolderChooserTest::startFolder_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("openedAt");
    // An empty start is passed as no URL at all, and the dialog then receives an empty start
    // folder.
    QTest::newRow("no start: the desktop chooses") << ""
                                                   << "";
    QTest::newRow("a folder") << "file:///home/me/Site/"
                              << "/home/me/Site";
    QTest::newRow("a file opens in its folder") << "file:///home/me/Site/index.html"
                                                << "/home/me/Site";
    // Without a trailing slash the last segment is taken as a file name, so the dialog opens one
    // level up, in /home/me.
    QTest::newRow("a folder without its slash counts as a file") << "file:///home/me/Site"
                                                                 << "/home/me";
    QTest::newRow("encoded characters") << "file:///home/me/My%20Site/a.txt"
                                        << "/home/me/My Site";
    QTest::newRow("a web address is no place to start") << "https://example.com/a/"
                                                        << "";
}

void FolderChooserTest::startFolder() {
    QFETCH(QString, start);
    QFETCH(QString, openedAt);
    ScriptedFolderDialog dialog(QStringLiteral("/home/me/Chosen"));
    // Text that FileUrl::fromText rejects would also give nullopt; the next check keeps such a row
    // from passing as a no-start row.
    const std::optional<FileUrl> startUrl = start.isEmpty() ? std::nullopt : FileUrl::fromText(start);
    QVERIFY(start.isEmpty() || startUrl);
    chooseFolder(dialog, startUrl);
    QCOMPARE(dialog.calls, 1);
    QCOMPARE(dialog.openedAt, openedAt);
}

void FolderChooserTest::answer_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("cancelled") << std::optional<QString>() << "";
    // An empty path from a confirmed dialog is expected to give no folder, the same as a cancel.
    QTest::newRow("confirmed without a folder") << std::optional<QString>("") << "";
    QTest::newRow("a folder") << std::optional<QString>("/home/me/Site") << "file:///home/me/Site/";
    QTest::newRow("a folder with a space")
        << std::optional<QString>("/home/me/My Site") << "file:///home/me/My%20Site/";
    // The root keeps its single slash and gains no second one.
    QTest::newRow("the root") << std::optional<QString>("/") << "file:///";
}

void FolderChooserTest::answer() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, chosen);
    ScriptedFolderDialog dialog(answer);
    const std::optional<FileUrl> result = chooseFolder(dialog, std::nullopt);
    // An empty expected text marks the rows where chooseFolder must return nothing.
    if (chosen.isEmpty()) {
        QCOMPARE(result, std::nullopt);
    } else {
        QVERIFY(result);
        QCOMPARE(result->text(), chosen);
        // Every returned folder is a directory URL, with the trailing slash the expected texts
        // show.
        QVERIFY(result->hasDirectoryPath());
    }
}

QTEST_MAIN(FolderChooserTest)
#include "tst_folderchooser.moc"
