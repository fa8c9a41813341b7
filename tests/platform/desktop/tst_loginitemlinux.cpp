/*
 * Tests the Linux autostart entry that LinuxLoginItem keeps in an autostart folder inside a
 * temporary directory. registerItem writes a desktop entry whose Exec runs the given executable,
 * isEnabled reads an existing entry back, and unregisterItem removes only an entry that runs this
 * executable. The executable's path contains a space, so quoting is exercised in every case.
 * cleanup deletes the autostart folder after each test, so each test starts with no folder at all.
 * The last case checks execValue and programOfExec as a round trip.
 */
#include "platform/desktop/autostart/LoginItemLinux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik::platform;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Succeeds only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLoginItemLinux : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case and holds both the autostart folder and the executable's path;
    // the executable itself is never created.
    QTemporaryDir m_folder;
    QString m_executable;
    QString autostart() const { return m_folder.filePath(QStringLiteral("autostart")); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        // The space in the folder name forces the quoted Exec form.
        m_executable = m_folder.filePath(QStringLiteral("my apps/dozadazazevav"));
    }
    void cleanup() { QDir(autostart()).removeRecursively(); }

    void folderFollowsTheConfigurationHome() {
        // The test does not set XDG_CONFIG_HOME itself; it expects defaultFolder to append
        // /autostart to whatever value the environment gives.
        QCOMPARE(LinuxLoginItem::defaultFolder(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"));
    }

    void registerWritesAnEntryThatRunsUs() {
        LinuxLoginItem item(m_executable, autostart());
        QVERIFY(!item.isEnabled());
        const LoginItemResult result = item.registerItem();
        QVERIFY2(result.succeeded, qPrintable(result.reason));
        QCOMPARE(item.entryPath(), autostart() + QStringLiteral("/com.dorvane.dozadazazevav.desktop"));
        const QByteArray entry = readFile(item.entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QVERIFY(entry.contains("\nExec=\"" + m_executable.toUtf8() + "\"\n"));
        QVERIFY(item.isEnabled());
        // Only the entry file is left in the folder, with no temporary or hidden file beside it.
        QCOMPARE(QDir(autostart()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"com.dorvane.dozadazazevav.desktop"});

        QVERIFY(item.unregisterItem().succeeded);
        QVERIFY(!QFile::exists(item.entryPath()));
        QVERIFY(!item.isEnabled());
        QVERIFY(item.unregisterItem().succeeded); // nothing left to remove
    }

    // Each row writes an entry by hand, then checks isEnabled and whether unregisterItem deletes
    // it. An entry counts as ours when Exec in the [Desktop Entry] group names our executable;
    // arguments and field codes may follow it. Hidden=true switches the entry off, but it stays
    // ours to remove. Entries of another program, an Exec found only in another group, and an
    // unterminated quote are all left untouched.
    void isEnabled_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("removedByUnregister");

        const QByteArray ours = "Exec=\"" + m_executable.toUtf8() + "\"";
        QTest::newRow("ours") << "[Desktop Entry]\nType=Application\n" + ours + "\n" << true << true;
        QTest::newRow("ours with arguments and a field code") << "[Desktop Entry]\n" + ours + " --hidden %u\n"
                                                              << true << true;
        QTest::newRow("ours, Hidden=true: off, still ours to remove")
            << "[Desktop Entry]\n" + ours + "\nHidden=true\n"
            << false << true;
        QTest::newRow("ours, Hidden=false") << "[Desktop Entry]\nHidden=false\n" + ours + "\n"
                                            << true << true;
        QTest::newRow("another program of the same entry name")
            << QByteArray("[Desktop Entry]\nExec=/usr/bin/dozadazazevav\n") << false << false;
        QTest::newRow("Exec only in another group")
            << "[Desktop Entry]\nType=Application\n[Desktop Action new]\n" + ours + "\n"
            << false << false;
        QTest::newRow("unterminated quote") << "[Desktop Entry]\nExec=\"" + m_executable.toUtf8() + "\n"
                                            << false << false;
    }
    void isEnabled() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        QFETCH(bool, removedByUnregister);
        LinuxLoginItem item(m_executable, autostart());
        QVERIFY(QDir().mkpath(autostart()));
        QVERIFY(writeFile(item.entryPath(), entry));

        QCOMPARE(item.isEnabled(), enabled);
        QVERIFY(item.unregisterItem().succeeded);
        // For an entry that is not ours, unregisterItem still reports success, but the file keeps
        // its exact bytes.
        QCOMPARE(!QFile::exists(item.entryPath()), removedByUnregister);
        if (!removedByUnregister)
            QCOMPARE(readFile(item.entryPath()), entry);
    }

    void registerReplacesAForeignEntry() {
        LinuxLoginItem item(m_executable, autostart());
        QVERIFY(QDir().mkpath(autostart()));
        // A foreign entry with Hidden=true sits at our path. Registering overwrites it completely,
        // so the Hidden line is gone and the item counts as enabled.
        QVERIFY(writeFile(item.entryPath(), "[Desktop Entry]\nExec=/usr/bin/dozadazazevav\nHidden=true\n"));
        QVERIFY(item.registerItem().succeeded);
        QVERIFY(item.isEnabled());
        QVERIFY(!readFile(item.entryPath()).contains("Hidden"));
    }

    void aFailedWriteIsReported() {
        LinuxLoginItem item(m_executable, autostart());
        QVERIFY(QDir().mkpath(item.entryPath())); // a folder where the entry belongs
        // registerItem cannot put a file where a folder stands, so it must fail with a reason and
        // leave isEnabled false.
        const LoginItemResult result = item.registerItem();
        QVERIFY(!result.succeeded);
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(!item.isEnabled());
        QCOMPARE(QDir(autostart()).entryList(QDir::Files | QDir::Hidden),
                 QStringList()); // no temporary file left
    }

    // The path is quoted only when it needs quoting. Inside quotes, each quote, dollar, backtick
    // and backslash gets a backslash, and the entry's own escaping doubles that backslash. So a"b
    // becomes a, two backslashes and the quote in the value, written with four backslashes in this
    // source. A percent is always doubled, since a single one starts a field code.
    void execValueRunsThePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/dozadazazevav"
                               << "/usr/bin/dozadazazevav";
        QTest::newRow("space") << "/opt/my apps/dozadazazevav"
                               << "\"/opt/my apps/dozadazazevav\"";
        QTest::newRow("quote, dollar, backtick, backslash") << "/opt/a\"b$c`d\\e/x"
                                                            << "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/x\"";
        QTest::newRow("percent") << "/opt/100%/x"
                                 << "/opt/100%%/x";
    }
    void execValueRunsThePath() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(LinuxLoginItem::execValue(path), exec);
        QCOMPARE(LinuxLoginItem::programOfExec(exec), path);
        // Arguments after the program, separated by a space, must not change the program that
        // programOfExec returns.
        QCOMPARE(LinuxLoginItem::programOfExec(exec + QStringLiteral(" --flag")), path);
    }
};

QTEST_GUILESS_MAIN(TestLoginItemLinux)
#include "tst_loginitemlinux.moc"
