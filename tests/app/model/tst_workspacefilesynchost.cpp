#include "app/model/JobRunner.h"
#include "app/model/WorkspaceFileSync.h"
#include "tests/app/model/ManualTimers.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovik;

// The file sync on a list of the test's own, without the rest of the application.
class TestWorkspaceFileSyncHost : public QObject {
    Q_OBJECT

    QList<Workspace> m_list;
    QString m_failure;

    WorkspaceFileSync::Host host() {
        return {[this] { return m_list; }, [this](const QList<Workspace>& list) { m_list = list; },
                [this] { return m_failure; }, [this](const QString& failure) { m_failure = failure; }, [] {}};
    }

private Q_SLOTS:
    // The application quits while a change still waits for its autosave: the change is written
    // before the process ends. With nothing waiting, or a file that does not read, the file is
    // left exactly as it is.
    void quittingWritesWhatWaits_data() {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("written");

        // Spacing the store does not write, so any rewrite shows.
        const QByteArray handWritten =
            R"([ { "name" : "Site", "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" } ])";
        QTest::newRow("change waiting for its autosave") << handWritten << true << true;
        QTest::newRow("nothing changed") << handWritten << false << false;
        QTest::newRow("change while the file has a mistake") << QByteArray("[{") << true << false;
    }

    void quittingWritesWhatWaits() {
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, edited);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("workspaces.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(onDisk), onDisk.size());
        }
        m_list.clear();
        m_failure.clear();
        JobRunner jobs(1);
        test::ManualTimers timers;
        WorkspaceFileSync sync(std::make_shared<WorkspaceStore>(FileUrl::fromLocalPath(path, false)), jobs,
                               timers, host());
        sync.loadWorkspaces();
        sync.armAutosave();
        sync.startWatching();
        if (edited) {
            m_list.append(test::workspaceNamed("Added just before quitting"));
            sync.scheduleAutosave();
        }

        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (written)
            QCOMPARE(after, WorkspaceStore::encoded(m_list));
        else
            QCOMPARE(after, onDisk);
        QVERIFY(jobs.waitForIdle());
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceFileSyncHost)
#include "tst_workspacefilesynchost.moc"
