/*
 * Tests SessionStore, which saves a list of WorkspaceSession values as a JSON array in one file
 * and loads them back, along with internetDate::parse, which it uses for timestamps. The helpers
 * in the anonymous namespace build inputs and expectations: fixtureSessions matches the stored
 * fixture file, fileWith builds a two-element array with one member changed, and asideFiles lists
 * the copies the store keeps of files it could not decode. Most tests make their own
 * QTemporaryDir, point a store at a path in it, then write or save and check the bytes, file modes
 * and load results. Covered areas are permissions, empty and undecodable input, byte-stable
 * output, failure reasons, copies kept aside, thrown FileError, the default path, and reads made
 * during concurrent saves.
 */
#include "core/common/Uuid.h"
#include "core/model/WorkspaceStore.h"
#include "core/tracking/InternetDate.h"
#include "core/tracking/SessionStore.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace tovik;
using test::ScopedEnv;

namespace {

// Aborts the whole run with qFatal when the file cannot be opened or fewer bytes are written, so
// no test goes on with a half-written input.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An unopenable or missing file yields an empty array, so a missing file compares equal to zero
// bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The optional is dereferenced unchecked, so pass only literals known to parse.
QDateTime utc(const char* text) {
    return *internetDate::parse(QString::fromLatin1(text));
}

// Dereferences unchecked like utc; the ids below are given in both upper and lower case and must
// all parse.
QUuid uuid(const char* text) {
    return *parseUuid(QString::fromLatin1(text));
}

// The two sessions of fixtures/sessions-written.json: a closed, resumable one with a "/" and a
// quote in its name, and an open one whose start has a fraction of a second.
QList<WorkspaceSession> fixtureSessions() {
    // Both sessions share one workspace id.
    const QUuid workspace = uuid("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // The first session is closed (it has an end) and marked resumable; the second has
    // std::nullopt as its end, so it is open, and its start carries 750 ms.
    return {
        WorkspaceSession(uuid("6f0c2d1e-8a4b-4c3d-9e2f-1a2b3c4d5e6f"), workspace,
                         QStringLiteral("Client/Site \"Q\""), utc("2026-12-05T15:31:09Z"),
                         utc("2026-12-05T16:01:09Z"), utc("2026-12-05T16:00:00Z"), true),
        WorkspaceSession(uuid("0A1B2C3D-4E5F-4061-8273-948596A7B8C9"), workspace, QStringLiteral("Notes"),
                         utc("2026-12-05T17:00:00.750Z"), std::nullopt, utc("2026-12-05T17:02:00Z")),
    };
}

// Returns an empty array if the fixture is missing, which then fails the comparisons that use it.
QByteArray fixture() {
    return readFile(test::sourcePath(QStringLiteral("tests/core/tracking/fixtures/sessions-written.json")));
}

// One well-formed session object with one member replaced (an undefined value removes it).
QByteArray fileWith(const char* key, const QJsonValue& value) {
    // With no change, both elements decode and a load yields 2 sessions.
    QJsonObject element{
        {QStringLiteral("id"), QStringLiteral("6F0C2D1E-8A4B-4C3D-9E2F-1A2B3C4D5E6F")},
        {QStringLiteral("workspaceID"), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")},
        {QStringLiteral("workspaceName"), QStringLiteral("Site")},
        {QStringLiteral("start"), QStringLiteral("2026-12-05T15:31:09Z")},
        {QStringLiteral("end"), QStringLiteral("2026-12-05T16:31:09Z")},
        {QStringLiteral("lastSeen"), QStringLiteral("2026-12-05T16:31:09Z")},
    };
    // An undefined value deletes the key; any other value, including QJsonValue::Null, is written
    // as the member's value.
    if (value.isUndefined())
        element.remove(QString::fromLatin1(key));
    else
        element.insert(QString::fromLatin1(key), value);
    // fine is copied after the change, so it carries the same change. Only a change to "start" is
    // undone in it by the next line: fileWith("start", "2026-12-05") gives a valid first element
    // and a broken second one, while fileWith("lastSeen", Undefined) breaks both.
    QJsonObject fine = element;
    fine.insert(QStringLiteral("start"), QStringLiteral("2026-12-05T10:00:00Z"));
    // The first element of the array is fine and the second is element.
    return QJsonDocument(QJsonArray{fine, element}).toJson();
}

// Only regular files are listed, so a folder with a matching name would not count.
QStringList asideFiles(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("sessions.json.unreadable-*")}, QDir::Files);
}

} // namespace

class TestSessionStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loading a path that does not exist gives an empty list without creating anything. The first
    // save then creates both missing folders and writes "[]" for an empty list.
    void noFileLoadsEmptyAndFirstSaveCreatesFolders() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/sessions.json"));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        QVERIFY(store.load().isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a"))));

        store.save(QList<WorkspaceSession>{});
        QCOMPARE(readFile(path), QByteArray("[]"));
        QVERIFY(store.load().isEmpty());
        // The log says when the person worked on what: theirs alone.
        const auto modeOf = [](const QString& at) {
            // lstat reports the link itself, not its target, and the mask keeps only the
            // permission bits; -1 means the path is missing.
            struct stat info {};
            return ::lstat(QFile::encodeName(at).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        // Owner-only modes: 0600 for the file and 0700 for each folder the save created.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("a"))), 0700);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("a/b"))), 0700);
    }

    // Blank space around the brackets and a file of zero bytes both count as an empty log.
    void emptyFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("empty array with blanks") << QByteArray("\n [\n ] \n");
        QTest::newRow("zero bytes") << QByteArray();
    }

    // Because these files decode as empty, the save below overwrites them without making an aside
    // copy.
    void emptyFiles() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        writeFile(path, content);
        SessionStore store(FileUrl::fromLocalPath(path, false));
        QVERIFY(store.load().isEmpty());
        // Nothing is lost by replacing an empty file, so nothing is kept aside.
        store.save(QList<WorkspaceSession>{});
        QCOMPARE(readFile(path), QByteArray("[]"));
        QVERIFY(asideFiles(dir).isEmpty());
    }

    // Saving the two fixture sessions must give exactly the bytes of the fixture file.
    void writtenForm() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        store.save(fixtureSessions());
        QCOMPARE(readFile(path), fixture());

        // Read back, the fraction of a second is gone and everything else is as it was.
        QList<WorkspaceSession> expected = fixtureSessions();
        // The 17:00:00.750Z start is written without its fraction, so only this field differs
        // after a load.
        expected[1].start = utc("2026-12-05T17:00:00Z");
        QCOMPARE(store.load(), expected);
    }

    // A second save of the same list and a save of what load returned must both reproduce the
    // first file byte for byte.
    void repeatedSavesAreByteIdentical() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        store.save(fixtureSessions());
        const QByteArray first = readFile(path);
        store.save(fixtureSessions());
        QCOMPARE(readFile(path), first);
        store.save(store.load());
        QCOMPARE(readFile(path), first);
    }

    // A null end loads as an open session, a null resumable as no value, and the unknown "colour"
    // member is ignored.
    void nullEndAndUnknownMembers() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        writeFile(path, "[{\"id\":\"6f0c2d1e-8a4b-4c3d-9e2f-1a2b3c4d5e6f\","
                        "\"workspaceID\":\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\",\"workspaceName\":\"Site\","
                        "\"start\":\"2026-12-05T15:31:09Z\",\"lastSeen\":\"2026-12-05T15:40:00Z\","
                        "\"end\":null,\"resumable\":null,\"colour\":\"red\"}]");
        SessionStore store(FileUrl::fromLocalPath(path, false));
        const QList<WorkspaceSession> sessions = store.load();
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions.first().isOpen());
        QVERIFY(!sessions.first().resumable.has_value());

        store.save(sessions);
        const QJsonObject written = QJsonDocument::fromJson(readFile(path)).array().first().toObject();
        // QJsonObject::keys() is sorted, so the order is alphabetical. An absent end and resumable
        // are left out rather than written as null, and "colour" is not written back.
        QCOMPARE(written.keys(), (QStringList{"id", "lastSeen", "start", "workspaceID", "workspaceName"}));
        // The id was read in lower case and is written in upper case.
        QCOMPARE(written.value(QStringLiteral("id")).toString(),
                 QStringLiteral("6F0C2D1E-8A4B-4C3D-9E2F-1A2B3C4D5E6F"));
    }

    // An explicit false is stored as a value, unlike an absent resumable, and it survives a save.
    void storedFalseIsKeptAndMeansNotResumable() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        writeFile(path, fileWith("resumable", false));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        const QList<WorkspaceSession> sessions = store.load();
        // Both elements from fileWith carry resumable false; last() is the unmodified-start one.
        QCOMPARE(sessions.size(), 2);
        QVERIFY(!sessions.last().isResumable());
        store.save(sessions);
        // The expected text assumes the indented form, with a space on each side of the colon.
        QVERIFY(readFile(path).contains("\"resumable\" : false"));
    }

    void acceptedDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Every row except the leap day must land on this instant.
        const QDateTime noon(QDate(2026, 12, 5), QTime(12, 0), Qt::UTC);
        QTest::newRow("UTC designator") << "2026-12-05T12:00:00Z" << noon;
        // Offsets are subtracted to reach UTC: 13:00+01:00 becomes 12:00Z, and 06:30-05:30 becomes
        // 12:00Z.
        QTest::newRow("positive offset") << "2026-12-05T13:00:00+01:00" << noon;
        QTest::newRow("negative offset with minutes") << "2026-12-05T06:30:00-05:30" << noon;
        // 01:00 on the 6th at +13:00 falls on the previous day, 12:00Z on the 5th.
        QTest::newRow("offset across midnight") << "2026-12-06T01:00:00+13:00" << noon;
        QTest::newRow("fraction of a second") << "2026-12-05T12:00:00.750Z" << noon.addMSecs(750);
        // Digits after the third are dropped, not rounded: .1239 gives 123 ms, not 124.
        QTest::newRow("fraction finer than a millisecond")
            << "2026-12-05T12:00:00.1239Z" << noon.addMSecs(123);
        // The T and Z separators are accepted in lower case.
        QTest::newRow("lower-case separators") << "2026-12-05t12:00:00z" << noon;
        QTest::newRow("leap day") << "2028-02-29T12:00:00Z"
                                  << QDateTime(QDate(2028, 2, 29), QTime(12, 0), Qt::UTC);
    }

    void acceptedDates() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = internetDate::parse(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, expected);
    }

    // Each row breaks one member or the whole structure, and any one bad element must empty the
    // entire load, not just skip that element.
    void undecodableFilesLoadEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no lastSeen") << fileWith("lastSeen", QJsonValue::Undefined);
        QTest::newRow("no start") << fileWith("start", QJsonValue::Undefined);
        QTest::newRow("null lastSeen") << fileWith("lastSeen", QJsonValue::Null);
        QTest::newRow("no workspaceName") << fileWith("workspaceName", QJsonValue::Undefined);
        QTest::newRow("date without a time") << fileWith("start", QStringLiteral("2026-12-05"));
        QTest::newRow("time without a zone") << fileWith("start", QStringLiteral("2026-12-05T15:31:09"));
        QTest::newRow("space instead of T") << fileWith("start", QStringLiteral("2026-12-05 15:31:09Z"));
        QTest::newRow("seconds missing") << fileWith("start", QStringLiteral("2026-12-05T15:31Z"));
        QTest::newRow("offset without colon") << fileWith("end", QStringLiteral("2026-12-05T15:31:09+0100"));
        QTest::newRow("impossible day") << fileWith("end", QStringLiteral("2026-02-30T15:31:09Z"));
        QTest::newRow("hour 24") << fileWith("end", QStringLiteral("2026-12-05T24:00:00Z"));
        QTest::newRow("empty fraction") << fileWith("end", QStringLiteral("2026-12-05T15:31:09.Z"));
        QTest::newRow("trailing text") << fileWith("end", QStringLiteral("2026-12-05T15:31:09Zulu"));
        // A timestamp given as a JSON number is rejected; only strings are parsed.
        QTest::newRow("date as a number") << fileWith("end", 1700000000);
        // The UUID must be the bare 36-character form, so braces or a shorter value fail.
        QTest::newRow("UUID with braces")
            << fileWith("id", QStringLiteral("{6F0C2D1E-8A4B-4C3D-9E2F-1A2B3C4D5E6F}"));
        QTest::newRow("UUID too short") << fileWith("workspaceID", QStringLiteral("E621E1F8-C36C-495A-93FC"));
        QTest::newRow("name as a number") << fileWith("workspaceName", 7);
        // The text "true" is not taken as the boolean.
        QTest::newRow("resumable as text") << fileWith("resumable", QStringLiteral("true"));
        QTest::newRow("an object instead of an array") << QByteArray("{}");
        QTest::newRow("an element that is not an object") << QByteArray("[1]");
        QTest::newRow("not JSON") << QByteArray("[{\"id\": ");
    }

    // A valid file is loaded first, so the empty result below comes from the row content and not
    // from the store or path.
    void undecodableFilesLoadEmpty() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        // The elements broken in one place by the rows load when they are whole.
        writeFile(path, fileWith("workspaceName", QStringLiteral("Site")));
        QCOMPARE(store.load().size(), 2);
        writeFile(path, content);
        QVERIFY(store.load().isEmpty());
    }

    // A reader that must not take a lost log for an empty one learns why it could not be read;
    // nothing that is not a regular file of a sane size is read at all (a FIFO would block, a
    // device never end).
    void loadSaysWhyItCouldNotRead_data() {
        // An empty failure means the load succeeded; any other value is the expected reason text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing") << "missing"
                                 << "";
        QTest::newRow("empty") << "empty"
                               << "";
        QTest::newRow("broken JSON") << "broken"
                                     << "it isn't a valid time log";
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder, not a file";
        QTest::newRow("a FIFO") << "fifo"
                                << "it is not a regular file";
        QTest::newRow("a link to an endless device") << "zero"
                                                     << "it is not a regular file";
        // The limit is 256 MB; the file below is 300 MiB.
        QTest::newRow("far too large") << "huge"
                                       << "it is larger than 256 MB";
    }
    // load(&why) returns an optional. A missing or blank file gives an engaged empty list and
    // leaves why empty. Every other failure gives no value and sets why. A plain load() turns both
    // outcomes into an empty list.
    void loadSaysWhyItCouldNotRead() {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == "empty")
            writeFile(path, "  \n");
        else if (kind == "broken")
            writeFile(path, "[{\"id\": ");
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == "huge") {
            QFile file(path);
            // resize sets the length without writing data, which puts the file over the size limit
            // without filling it.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(300) * 1024 * 1024));
        }
        const SessionStore store(FileUrl::fromLocalPath(path, false));
        QString why;
        const auto sessions = store.load(&why);
        QCOMPARE(why, failure);
        QCOMPARE(sessions.has_value(), failure.isEmpty());
        if (sessions)
            QVERIFY(sessions->isEmpty());
        QVERIFY(store.load().isEmpty());
    }

    // A bad hand edit makes the file load as an empty log; the next save must not wipe the
    // person's history with it.
    void unreadableFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("[{\"id\": ");
        QTest::newRow("one element without lastSeen") << fileWith("lastSeen", QJsonValue::Undefined);
    }

    // After an undecodable load, the next save must first move the old bytes aside unchanged.
    void unreadableFileIsKeptAside() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        writeFile(path, content);
        SessionStore store(FileUrl::fromLocalPath(path, false));
        QVERIFY(store.load().isEmpty());

        store.save(fixtureSessions());
        // The save still writes the new content normally.
        QCOMPARE(readFile(path), fixture());
        const QStringList aside = asideFiles(dir);
        // Exactly one aside copy is expected, holding the original bytes.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(dir.filePath(aside.first())), content);

        // The new file decodes, so later saves replace it as usual.
        store.save(QList<WorkspaceSession>{});
        // The count stays at one because the file being replaced now decodes.
        QCOMPARE(asideFiles(dir).size(), 1);
    }

    // Replacing a decodable file leaves only sessions.json; QDir::Hidden is included so that
    // leftover dot-named files would show too.
    void readableFileIsReplacedWithoutACopy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        store.save(fixtureSessions());
        store.save(QList<WorkspaceSession>{});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sessions.json"});
    }

    // Two undecodable files are set aside in quick succession, and their aside names must not
    // collide, so both contents survive.
    void twoBrokenFilesInOneSecondKeepBoth() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sessions.json"));
        SessionStore store(FileUrl::fromLocalPath(path, false));
        writeFile(path, "first");
        store.save(QList<WorkspaceSession>{});
        writeFile(path, "second");
        store.save(QList<WorkspaceSession>{});
        QStringList kept;
        for (const QString& name : asideFiles(dir))
            kept.append(QString::fromUtf8(readFile(dir.filePath(name))));
        // Directory order is not fixed, so the contents are sorted before comparing.
        kept.sort();
        QCOMPARE(kept, (QStringList{"first", "second"}));
    }

    // When a save cannot write, it throws FileError and changes nothing on disk.
    void failedSaveThrowsAndLeavesTheDiskAlone() {
        QTemporaryDir dir;
        // A file where the data folder should be: the folder cannot be created.
        writeFile(dir.filePath(QStringLiteral("data")), "not a folder");
        SessionStore blocked(
            FileUrl::fromLocalPath(dir.filePath(QStringLiteral("data/sessions.json")), false));
        // Creating the folder fails because a file named "data" is in its place, and that file
        // must keep its bytes.
        QVERIFY_THROWS_EXCEPTION(FileError, blocked.save(fixtureSessions()));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("data"))), QByteArray("not a folder"));

        // A folder in the file's place: it loads as nothing and stays as it is.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("other/sessions.json/inner")));
        SessionStore folder(
            FileUrl::fromLocalPath(dir.filePath(QStringLiteral("other/sessions.json")), false));
        // A folder at the file's path loads as empty; the save must throw and must not remove the
        // folder or its contents.
        QVERIFY(folder.load().isEmpty());
        QVERIFY_THROWS_EXCEPTION(FileError, folder.save(fixtureSessions()));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("other/sessions.json/inner"))).isDir());
    }

    // The default constructor reads WorkspaceStore::overrideVariable once, when the store is made.
    void defaultStoreIsFixedAtCreation() {
        QTemporaryDir dir;
        std::optional<SessionStore> store;
        {
            ScopedEnv data(WorkspaceStore::overrideVariable, dir.filePath(QStringLiteral("first")).toUtf8());
            // The store is built while the variable names "first".
            store.emplace();
        }
        ScopedEnv moved(WorkspaceStore::overrideVariable, dir.filePath(QStringLiteral("second")).toUtf8());
        // After the variable changes to "second", this store still uses first/sessions.json, and
        // only a newly made store picks up second/sessions.json.
        QCOMPARE(store->fileURL().localPath(), dir.filePath(QStringLiteral("first/sessions.json")));
        store->save(fixtureSessions());
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("first/sessions.json"))));
        QCOMPARE(SessionStore().fileURL().localPath(), dir.filePath(QStringLiteral("second/sessions.json")));
    }

    // The tool reads while the application writes: every read sees one whole file.
    void readsDuringSavesSeeWholeFiles() {
        QTemporaryDir dir;
        const FileUrl url = FileUrl::fromLocalPath(dir.filePath(QStringLiteral("sessions.json")), false);
        // small holds one session; large holds 60 copies of both fixture sessions, 120 in all.
        const QList<WorkspaceSession> small = fixtureSessions().mid(0, 1);
        // Large enough that writing it in place would take several writes.
        QList<WorkspaceSession> large;
        for (int i = 0; i < 60; ++i)
            large += fixtureSessions();
        SessionStore writer(url);
        writer.save(small);

        std::atomic<bool> done{false};
        std::thread saving([&] {
            // Even i saves large and odd i saves small, so 24 saves alternate and end with small.
            for (int i = 0; i < 24; ++i)
                writer.save(i % 2 ? small : large);
            done = true;
        });
        SessionStore reader(url);
        int reads = 0;
        int broken = 0;
        // Reading goes on until the writer finishes, with at least 10 reads even if saving ends
        // first.
        while (!done || reads < 10) {
            const qsizetype n = reader.load().size();
            // Any count other than 1 or 120 means a partial file was seen. A half-written file
            // would decode as empty, so its count of 0 is counted as broken too.
            broken += n != small.size() && n != large.size();
            ++reads;
        }
        // The thread must be joined before writer and the locals it captures by reference go out
        // of scope.
        saving.join();
        QCOMPARE(broken, 0);
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
