/*
 * Unit tests of the field models behind step rows: path, application, quit-apps list, sound
 * devices and rates, and the Shortcut name. Each model reads and writes through functions over a
 * local variable or fixture member, as a row does over its step, and fake dialogs supply chooser
 * answers. That way each test checks both what the field shows and what it writes back. The sound
 * and Shortcut fields get their lists from injected functions run on a worker thread; the tests
 * record which thread ran them and wait for the answer to reach the test thread's event loop.
 */
#include "app/settings/steps/StepFields.h"
#include "support/TestSupport.h"
#include "tests/app/settings/EditorTestSupport.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tovik;

namespace {

FileUrl fileUrl(const QString& text) {
    // Dereferences without a check, so only texts that parse may be passed.
    return *FileUrl::fromText(text);
}

// A field over a value of its own, as the row binds it to the step.
struct PathFixture {
    std::optional<FileUrl> value;
    std::optional<FileUrl> defaultFolder;
    PathFieldModel::Shape shape;
    test::FakeEditorDialogs dialogs;
    // Declared last so it is built after the members it reads. Its functions read the members each
    // time, so a test can set value or shape after construction and the field sees the change.
    PathFieldModel field{dialogs,
                         {[this] { return value; },
                          [this](const std::optional<FileUrl>& url) { value = url; },
                          [this] { return defaultFolder; }},
                         [this] { return shape; }};
};

struct AppFixture {
    // field is declared after value and dialogs, so those exist before the field is built. A
    // nullopt placeholder means the field has none.
    explicit AppFixture(std::optional<QString> placeholder)
        : field(dialogs,
                {[this] { return value; }, [this](const std::optional<ApplicationRef>& a) { value = a; }},
                std::move(placeholder)) {}
    std::optional<ApplicationRef> value;
    test::FakeEditorDialogs dialogs;
    AppFieldModel field;
};

platform::SoundDevice device(quint32 id, const QString& name, bool output, bool input) {
    // Every fake device reports 48000 Hz.
    return {id, name, output, input, 48000};
}

} // namespace

class StepFieldsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- Path fields ----

    void droppedFile_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("expected"); // empty: refused
        const QUrl web(QStringLiteral("https://example.com/a"));
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/srv/site/notes.md"));
        // The first local file wins and web links are skipped. An empty expected value means the
        // drop is refused.
        QTest::newRow("web link, then a file: the file")
            << QList<QUrl>{web, file} << "file:///srv/site/notes.md";
        QTest::newRow("web link only: refused") << QList<QUrl>{web} << "";
        QTest::newRow("nothing: refused") << QList<QUrl>{} << "";
        QTest::newRow("two files: the first")
            << QList<QUrl>{file, QUrl::fromLocalFile(QStringLiteral("/srv/other"))}
            << "file:///srv/site/notes.md";
        // /tmp exists as a folder, so the result gains a trailing slash.
        QTest::newRow("an existing folder keeps its mark")
            << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp"))} << "file:///tmp/";
    }
    void droppedFile() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, expected);
        const std::optional<FileUrl> dropped = PathFieldModel::droppedFile(urls);
        QCOMPARE(dropped ? dropped->text() : QString(), expected);

        // The field takes the drop, or reports it refused and stays as it was.
        PathFixture f;
        f.value = fileUrl(QStringLiteral("file:///before"));
        QCOMPARE(f.field.drop(urls), !expected.isEmpty());
        QCOMPARE(f.value->text(), expected.isEmpty() ? QStringLiteral("file:///before") : expected);
    }

    // The home folder shows as "~"; the tooltip keeps the whole path.
    void shownPath_data() {
        QTest::addColumn<QString>("relative"); // to the home folder; absolute when it starts with "/"
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside home") << "Projects/Site/"
                                     << "~/Projects/Site/";
        QTest::newRow("outside") << "/srv/site/"
                                 << "/srv/site/";
    }
    void shownPath() {
        QFETCH(QString, relative);
        QFETCH(QString, shown);
        // Built like the test's home folder paths, so "inside home" starts with the home path the
        // field replaces with "~".
        const QString path = relative.startsWith('/') ? relative : QDir::homePath() + '/' + relative;
        PathFixture f;
        f.value = FileUrl::fromLocalPath(path, true);
        QCOMPARE(f.field.shownPath(), shown);
        QCOMPARE(f.field.fullPath(), path);
    }

    void startFolder_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("defaultFolder");
        QTest::addColumn<QString>("start");
        // The stored value wins over the default folder, a file gives its parent, and with neither
        // the answer is an empty string. Results carry no trailing slash.
        QTest::newRow("empty, default folder") << ""
                                               << "file:///home/me/Site/"
                                               << "/home/me/Site";
        QTest::newRow("a folder: itself") << "file:///srv/a/"
                                          << "file:///home/me/Site/"
                                          << "/srv/a";
        QTest::newRow("a file: its folder") << "file:///srv/a/b.txt"
                                            << ""
                                            << "/srv/a";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << "";
    }
    void startFolder() {
        QFETCH(QString, url);
        QFETCH(QString, defaultFolder);
        QFETCH(QString, start);
        const auto optional = [](const QString& text) {
            return text.isEmpty() ? std::nullopt : std::optional(fileUrl(text));
        };
        QCOMPARE(PathFieldModel::startFolder(optional(url), optional(defaultFolder)), start);
    }

    // Files and folders, or folders only; a cancelled chooser changes nothing.
    void choosing_data() {
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("files and folders") << true << false;
        QTest::newRow("folders only") << false << false;
        QTest::newRow("cancelled") << true << true;
    }
    void choosing() {
        QFETCH(bool, files);
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        PathFixture f;
        // By these tests, the second member picks the file chooser over the folder chooser and the
        // third makes the value optional.
        f.shape = {QStringLiteral("In"), files, true};
        f.defaultFolder = FileUrl::fromLocalPath(dir.path(), true);
        (files ? f.dialogs.files : f.dialogs.folders)
            .append(cancel ? std::nullopt : std::optional(dir.path()));
        f.field.choose();
        // Exactly one chooser is asked, the matching one, and it starts at the default folder
        // because the value is empty.
        QCOMPARE(files ? f.dialogs.fileStarts : f.dialogs.folderStarts, QStringList{dir.path()});
        QVERIFY((files ? f.dialogs.folderStarts : f.dialogs.fileStarts).isEmpty());
        if (cancel)
            QVERIFY(!f.value);
        else
            QCOMPARE(f.value, std::optional(FileUrl::fromLocalPath(dir.path(), true)));
    }

    void shownStateAndClearing_data() {
        QTest::addColumn<bool>("optional");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("exists");
        QTest::newRow("optional, set") << true << true << true;
        QTest::newRow("optional, empty") << true << false << false;
        QTest::newRow("required, set") << false << true << true;
        QTest::newRow("optional, set, missing") << true << true << false;
    }
    void shownStateAndClearing() {
        QFETCH(bool, optional);
        QFETCH(bool, set);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(exists ? QStringLiteral("here") : QStringLiteral("gone"));
        if (exists)
            QVERIFY(QDir().mkpath(path));
        PathFixture f;
        f.shape = {QStringLiteral("Open"), true, optional};
        if (set)
            f.value = FileUrl::fromLocalPath(path, true);
        // Clearable only when optional and set; missing only when set to a path that does not
        // exist. Empty shows "Nothing" with an empty full path.
        QCOMPARE(f.field.clearable(), optional && set);
        QCOMPARE(f.field.missing(), set && !exists);
        QCOMPARE(f.field.shownPath(), set ? path + "/" : QStringLiteral("Nothing"));
        QCOMPARE(f.field.fullPath(), set ? path + "/" : QString());
        f.field.clear();
        // Clearing a required value keeps it: "required, set" still has its value afterwards.
        QCOMPARE(f.value.has_value(), set && !optional);
    }

    // ---- Application fields ----

    void desktopFileIcon_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("themeName");
        QTest::addColumn<QString>("file");
        // Only the Icon key of the [Desktop Entry] group counts. A theme name and an absolute path
        // land in different members, spaces around "=" are trimmed, and Icon[de], Iconic and an
        // action group's Icon are all ignored.
        QTest::newRow("theme name") << QByteArray("[Desktop Entry]\nName=X\nIcon=xterm\n") << "xterm"
                                    << "";
        QTest::newRow("image file") << QByteArray("[Desktop Entry]\nIcon = /usr/share/pixmaps/x.png\n") << ""
                                    << "/usr/share/pixmaps/x.png";
        QTest::newRow("localised key is not the icon")
            << QByteArray("[Desktop Entry]\nIconic=no\nIcon[de]=de-icon\nIcon=main\n") << "main"
            << "";
        QTest::newRow("an action's icon is not the application's")
            << QByteArray("[Desktop Entry]\nName=X\n[Desktop Action new]\nIcon=action\n") << ""
            << "";
        QTest::newRow("no icon") << QByteArray("[Desktop Entry]\nName=X\n") << ""
                                 << "";
    }
    void desktopFileIcon() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, themeName);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QFile entry(dir.filePath("x.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(contents);
        entry.close();
        const std::optional<AppIcon> icon = tovik::desktopFileIcon(entry.fileName());
        // There is an icon only when one of the two members is filled.
        QCOMPARE(icon.has_value(), !themeName.isEmpty() || !file.isEmpty());
        if (icon)
            QCOMPARE(*icon, (AppIcon{themeName, file}));
        // A file that does not exist gives no icon.
        QVERIFY(!tovik::desktopFileIcon(dir.filePath("none.desktop")));
    }

    void appField_data() {
        QTest::addColumn<QString>("placeholder"); // empty: none
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("clearable");
        // Without a placeholder an empty field reads "None" and is never clearable. With one, the
        // empty field shows the placeholder and a set one can be cleared back to it.
        QTest::newRow("no placeholder, empty") << "" << false << "None" << false;
        QTest::newRow("no placeholder, set") << "" << true << "Bitwig" << false;
        QTest::newRow("placeholder, empty") << "Default browser" << false << "Default browser" << false;
        QTest::newRow("placeholder, set") << "Default browser" << true << "Bitwig" << true;
    }
    void appField() {
        QFETCH(QString, placeholder);
        QFETCH(bool, set);
        QFETCH(QString, text);
        QFETCH(bool, clearable);
        AppFixture f(placeholder.isEmpty() ? std::nullopt : std::optional(placeholder));
        if (set)
            f.value = ApplicationRef::name(QStringLiteral("Bitwig"));
        f.field.refresh();
        QCOMPARE(f.field.text(), text);
        QCOMPARE(f.field.isSet(), set);
        QCOMPARE(f.field.clearable(), clearable);
        if (!placeholder.isEmpty())
            QCOMPARE(f.field.clearHelp(), "Use " + placeholder);
        f.field.clear();
        // The value survives clear exactly when the field was set but not clearable.
        QCOMPARE(f.value.has_value(), set && !clearable);

        // A cancelled picker leaves it; a chosen application replaces it.
        const std::optional<ApplicationRef> before = f.value;
        // The fake dialogs have nothing queued, which counts as cancelled.
        f.field.choose();
        QCOMPARE(f.value, before);
        f.dialogs.applications.append(
            ApplicationRef::bundleIdentifier(QStringLiteral("org.gnome.TextEditor")));
        f.field.choose();
        QCOMPARE(f.value,
                 std::optional(ApplicationRef::bundleIdentifier(QStringLiteral("org.gnome.TextEditor"))));
    }

    // ---- Quit-apps field ----

    void addingAnApplication_data() {
        QTest::addColumn<ApplicationRef>("added");
        QTest::addColumn<int>("count");
        // A reference equal to one already listed is not added again. The same application by path
        // is a different reference, so it is appended. A new one goes last.
        QTest::newRow("already listed by identifier") << ApplicationRef::bundleIdentifier("firefox") << 2;
        QTest::newRow("the same application by path counts again")
            << ApplicationRef::path(fileUrl("file:///usr/share/applications/firefox.desktop")) << 3;
        QTest::newRow("a new one goes last") << ApplicationRef::name("Slack") << 3;
    }
    void addingAnApplication() {
        QFETCH(ApplicationRef, added);
        QFETCH(int, count);
        const QList<ApplicationRef> listed{ApplicationRef::bundleIdentifier("firefox"),
                                           ApplicationRef::name("Zoom")};
        QList<ApplicationRef> value = listed;
        test::FakeEditorDialogs dialogs;
        QuitAppsFieldModel field(
            dialogs, {[&] { return value; }, [&](const QList<ApplicationRef>& apps) { value = apps; }});
        dialogs.applications.append(added);
        field.addApp();
        QCOMPARE(value.size(), count);
        // The two listed entries keep their places whatever happens.
        QCOMPARE(value.mid(0, 2), listed);
        if (count == 3)
            QCOMPARE(value.last(), added);
        // Nothing is queued now, so the chooser counts as cancelled and the list stays as it is.
        field.addApp(); // cancelled
        QCOMPARE(value.size(), count);
    }

    void removingTheMiddleKeepsTheOrder() {
        QList<ApplicationRef> value{ApplicationRef::name("A"), ApplicationRef::name("B"),
                                    ApplicationRef::name("C")};
        test::FakeEditorDialogs dialogs;
        QuitAppsFieldModel field(
            dialogs, {[&] { return value; }, [&](const QList<ApplicationRef>& apps) { value = apps; }});
        // The field has its list from the start, without a refresh.
        QCOMPARE(field.apps().size(), 3);
        field.remove(1);
        QCOMPARE(value, (QList<ApplicationRef>{ApplicationRef::name("A"), ApplicationRef::name("C")}));
        // An index past the end is ignored.
        field.remove(5);
        QCOMPARE(value.size(), 2);
        field.refresh();
        QCOMPARE(field.apps().last().name, QStringLiteral("C"));
    }

    // ---- Sound field ----

    void deviceItems_data() {
        QTest::addColumn<QList<platform::SoundDevice>>("devices");
        QTest::addColumn<bool>("outputs");
        QTest::addColumn<QString>("stored"); // empty: none
        QTest::addColumn<QStringList>("names");
        const QList<platform::SoundDevice> devices{device(1, "Speakers", true, false),
                                                   device(2, "Headset", true, true),
                                                   device(3, "Microphone", false, true)};
        // Index 0 is the empty name for no choice, followed by the devices of the asked direction
        // in their given order; Headset, which does both, appears in both lists. A stored name
        // that no device has is appended last; one already present is not repeated.
        QTest::newRow("outputs") << devices << true << "" << QStringList{"", "Speakers", "Headset"};
        QTest::newRow("inputs, stored present")
            << devices << false << "Microphone" << QStringList{"", "Headset", "Microphone"};
        QTest::newRow("stored output not connected stays last")
            << devices << true << "Dock" << QStringList{"", "Speakers", "Headset", "Dock"};
        QTest::newRow("no devices at all")
            << QList<platform::SoundDevice>{} << false << "USB Mic" << QStringList{"", "USB Mic"};
    }
    void deviceItems() {
        QFETCH(QList<platform::SoundDevice>, devices);
        QFETCH(bool, outputs);
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        QCOMPARE(AudioFieldModel::deviceNames(devices, outputs,
                                              stored.isEmpty() ? std::nullopt : std::optional(stored)),
                 names);
    }

    // A rate stored by hand that the list does not offer gets an item of its own, last, and shows
    // as chosen instead of a blank picker.
    void rateItems_data() {
        QTest::addColumn<double>("stored"); // 0: none
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("index");
        // "Don't change" plus five offered rates; an offered stored rate picks its own index, for
        // example 96000 Hz at 4.
        const QStringList offered{"Don't change", "44100 Hz", "48000 Hz",
                                  "88200 Hz",     "96000 Hz", "192000 Hz"};
        QTest::newRow("none") << 0.0 << offered << 0;
        QTest::newRow("an offered rate") << 96000.0 << offered << 4;
        QTest::newRow("the highest, digits only") << 192000.0 << offered << 5;
        // A rate not offered gets its own item at index 6. Whole rates show as plain digits, while
        // 44100.5 keeps its fraction.
        QTest::newRow("a rate not offered") << 22050.0 << offered + QStringList{"22050 Hz"} << 6;
        QTest::newRow("a fractional rate") << 44100.5 << offered + QStringList{"44100.5 Hz"} << 6;
    }
    void rateItems() {
        QFETCH(double, stored);
        QFETCH(QStringList, items);
        QFETCH(int, index);
        AudioFieldModel::Settings value{std::nullopt, std::nullopt,
                                        stored == 0 ? std::nullopt : std::optional(stored)};
        AudioFieldModel field({[&] { return value; }, [&](const AudioFieldModel::Settings& s) { value = s; }},
                              [] { return QList<platform::SoundDevice>(); });
        QCOMPARE(field.rateItems(), items);
        QCOMPARE(field.rateIndex(), index);
        // Choosing the item shown keeps the stored rate; "Don't change" removes it.
        field.chooseRate(index);
        QCOMPARE(value.sampleRate.value_or(0), stored);
        field.chooseRate(0);
        QVERIFY(!value.sampleRate);
    }

    // The devices are read on a worker thread; each choice changes its own setting only.
    void choosingDevices() {
        AudioFieldModel::Settings value{QStringLiteral("Speakers"), std::nullopt, 48000};
        QAtomicInt readOnGuiThread = 0;
        AudioFieldModel field(
            {[&] { return value; }, [&](const AudioFieldModel::Settings& s) { value = s; }}, [&] {
                // Records 1 if the reader ran on the GUI thread, 0 if not.
                readOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                return QList<platform::SoundDevice>{device(1, "Speakers", true, false),
                                                    device(2, "Mic", false, true)};
            });
        // Before loading, the stored "Speakers" is already offered as an output through the
        // stored-name rule, while the inputs offer only "Don't change".
        QCOMPARE(field.inputItems(), (QStringList{"Don't change"}));
        QCOMPARE(field.outputItems(), (QStringList{"Don't change", "Speakers"}));
        QSignalSpy loaded(&field, &AudioFieldModel::devicesLoaded);
        field.loadDevices();
        // Waits up to five seconds for the worker's result to be delivered.
        QVERIFY(loaded.wait(5000));
        QCOMPARE(readOnGuiThread.loadRelaxed(), 0);
        QCOMPARE(field.inputItems(), (QStringList{"Don't change", "Mic"}));
        QCOMPARE(field.outputIndex(), 1);
        // Each choice writes only its own member: the output and the 48000 rate are kept.
        field.chooseInput(1);
        QCOMPARE(value,
                 (AudioFieldModel::Settings{QStringLiteral("Speakers"), QStringLiteral("Mic"), 48000}));
        // Index 0 clears the output and keeps the input chosen above.
        field.chooseOutput(0);
        QCOMPARE(value, (AudioFieldModel::Settings{std::nullopt, QStringLiteral("Mic"), 48000}));
    }

    // ---- Shortcut name field ----

    void shortcutList_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("names");
        // Sorting is case-sensitive, capitals first, so "Beta" comes before "beta". Blank lines
        // and carriage returns go, but a line of spaces, trailing spaces and duplicates are kept
        // as they are.
        QTest::newRow("sorted, capitals first") << "zoom\nAlpha\nbeta\nBeta\n"
                                                << QStringList{"Alpha", "Beta", "beta", "zoom"};
        QTest::newRow("blank lines and a trailing newline") << "\nA\n\n\nB\n" << QStringList{"A", "B"};
        QTest::newRow("Windows line ends") << "One\r\nTwo\r\n" << QStringList{"One", "Two"};
        QTest::newRow("spaces kept, duplicates kept") << "  \nX\nX \nX\n"
                                                      << QStringList{"  ", "X", "X", "X "};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void shortcutList() {
        QFETCH(QString, output);
        QFETCH(QStringList, names);
        QCOMPARE(ShortcutFieldModel::parseList(output), names);
    }

    void shortcutListArrivesOffTheGuiThread_data() {
        QTest::addColumn<bool>("listed");
        QTest::newRow("the program lists") << true;
        QTest::newRow("no program") << false;
    }
    void shortcutListArrivesOffTheGuiThread() {
        QFETCH(bool, listed);
        QString name = QStringLiteral("Focus");
        QAtomicInt onGuiThread = 0;
        QAtomicInt listerRan = 0;
        // The lister reports the thread it ran on, and returns nullopt in the "no program" row.
        ShortcutFieldModel field(
            {[&] { return name; }, [&](const QString& n) { name = n; }}, [&]() -> std::optional<QString> {
                onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                listerRan = 1;
                if (!listed)
                    return std::nullopt;
                return QStringLiteral("Start Timer\nFocus\n");
            });
        field.loadShortcuts();
        QTRY_VERIFY(listerRan.loadRelaxed());
        // listerRan is set inside the lister before it returns, so this short wait is for the
        // answer's delivery to this thread.
        QTest::qWait(50); // the answer's delivery to this thread
        QCOMPARE(onGuiThread.loadRelaxed(), 0);
        // The two names arrive sorted; with no program nothing is offered.
        QTRY_COMPARE(field.available(), listed ? QStringList({"Focus", "Start Timer"}) : QStringList());
        // setName writes straight through the field's setter.
        field.setName(QStringLiteral("Start Timer"));
        QCOMPARE(name, QStringLiteral("Start Timer"));
    }

    // The list may come after the row went away (the command runs up to ten seconds): it is
    // dropped, never written into the field that is gone.
    void aListForAFieldThatIsGoneIsDropped() {
        // started tells the test the lister is running; release holds it there until the field has
        // been deleted.
        QSemaphore started;
        QSemaphore release;
        QString name;
        auto* field = new ShortcutFieldModel({[&] { return name; }, [&](const QString& n) { name = n; }},
                                             [&]() -> std::optional<QString> {
                                                 started.release();
                                                 release.acquire();
                                                 return QStringLiteral("Late\n");
                                             });
        field->loadShortcuts();
        QVERIFY(started.tryAcquire(1, 5000));
        // Deleted while the lister is blocked on the worker. name is declared earlier in this
        // test, so the setter's captured reference stays valid either way.
        delete field;
        release.release();
        QTest::qWait(100); // the late answer reaches this thread's event loop, and is dropped there
        // The late answer did not reach the setter.
        QVERIFY(name.isEmpty());
    }

    // Here there is no `shortcuts` program: the real listing through the login shell gives
    // nothing, and the field offers no menu.
    void theRealProgramIsAbsent() {
        QString name;
        QAtomicInt listed = 0;
        ShortcutFieldModel field({[&] { return name; }, [&](const QString& n) { name = n; }},
                                 [&, lister = ShortcutFieldModel::programLister()] {
                                     const std::optional<QString> output = lister();
                                     listed = 1;
                                     return output;
                                 });
        field.loadShortcuts();
        // Fifteen seconds leaves room over the lister's ten-second command limit.
        QTRY_VERIFY_WITH_TIMEOUT(listed.loadRelaxed(), 15000);
        QTest::qWait(50);
        QVERIFY(field.available().isEmpty());
    }
};

// A core application without a GUI is enough here: these tests build no views, only use the event
// loop for thread results.
QTEST_GUILESS_MAIN(StepFieldsTest)
#include "tst_stepfields.moc"
