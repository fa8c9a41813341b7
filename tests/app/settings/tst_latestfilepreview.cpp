/*
 * Tests LatestFilePreview, which shows the name of the newest file matching a pattern in a folder.
 * The search runs on a JobRunner job, not on the GUI thread. The first case uses the built-in
 * search on a real temporary folder. The other two pass in a search function that semaphores hold
 * back, to observe the event loop and the result while a search hangs.
 */
#include "app/model/JobRunner.h"
#include "app/settings/steps/LatestFilePreview.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace tovik;

class LatestFilePreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheNewestFileOfARealFolder();
    void aSlowSearchKeepsTheEventLoopRunning();
    void aResultForAGonePreviewIsDropped();
};

void LatestFilePreviewTest::findsTheNewestFileOfARealFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LatestFilePreview preview;
    QSignalSpy changed(&preview, &LatestFilePreview::textChanged);
    preview.setPattern(QStringLiteral("*.blend"));
    preview.setFolder(FileUrl::fromLocalPath(dir.path(), true).text());
    // The search is a background job, so the test waits for JobRunner to go idle before reading
    // the text.
    QVERIFY(JobRunner::current().waitForIdle());
    QCOMPARE(preview.text(), QStringLiteral("No matching file"));

    QFile file(QDir(dir.path()).filePath(QStringLiteral("scene v3.blend")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A change of the pattern searches again; drawing the row alone never does.
    preview.setPattern(QStringLiteral("*.blend, *.c4d"));
    QTRY_COMPARE(preview.text(), QStringLiteral("scene v3.blend"));
}

void LatestFilePreviewTest::aSlowSearchKeepsTheEventLoopRunning() {
    QSemaphore release;
    std::atomic<bool> ranOnGuiThread = false;
    QThread* const guiThread = QThread::currentThread();
    LatestFilePreview preview([&](const FileUrl& folder, const QString&) -> std::optional<FileUrl> {
        // Written on the worker thread and read on the GUI thread, hence atomic.
        ranOnGuiThread = QThread::currentThread() == guiThread;
        release.acquire();
        return folder.appendingPathComponent(QStringLiteral("found.txt"), false);
    });

    preview.setFolder(QStringLiteral("file:///first/"));
    // Each release lets exactly one blocked search return.
    release.release();
    QTRY_COMPARE(preview.text(), QStringLiteral("found.txt"));

    // While the next search hangs, timers still fire and the last result stays shown.
    preview.setFolder(QStringLiteral("file:///slow/"));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(10);
    // Five ticks of a 10 ms timer while the search is blocked show that the GUI thread is not
    // waiting on it.
    QTRY_VERIFY(ticks >= 5);
    QCOMPARE(preview.text(), QStringLiteral("found.txt"));
    QVERIFY(!ranOnGuiThread);
    // Lets the hanging search finish, so the job ends before the semaphores and the preview go out
    // of scope.
    release.release();
    QVERIFY(JobRunner::current().waitForIdle());
}

void LatestFilePreviewTest::aResultForAGonePreviewIsDropped() {
    QSemaphore started;
    QSemaphore release;
    auto* preview = new LatestFilePreview([&](const FileUrl&, const QString&) -> std::optional<FileUrl> {
        started.release();
        release.acquire();
        return std::nullopt;
    });
    preview->setFolder(QStringLiteral("file:///gone/"));
    // Waits until the search is running, so the preview is deleted while its job is still in
    // flight.
    started.acquire();
    delete preview;
    release.release();
    // The job finishes only after the release. Waiting for idle keeps the stack semaphores alive
    // until then, and the test passes if the late result reaches no deleted preview.
    QVERIFY(JobRunner::current().waitForIdle());
}

// No window is needed, so a core application is enough.
QTEST_GUILESS_MAIN(LatestFilePreviewTest)
#include "tst_latestfilepreview.moc"
