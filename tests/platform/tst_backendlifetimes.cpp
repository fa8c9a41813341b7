// The process-wide backends are handed out as shared pointers: a backend replaced while a launch
// or a layout restore on another thread still calls it lives until that caller lets go. Run under
// the sanitizer build, a use after free fails these tests.

#include "platform/applications/ApplicationsFake.h"
#include "platform/sound/SoundFake.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace tovik::platform;

namespace {

// Backends that count themselves, so a test sees when the last user let one go.
struct Census {
    std::atomic<int> alive{0};

    template <class Backend, class Made>
    std::shared_ptr<Backend> counted(Made* made) {
        ++alive;
        return std::shared_ptr<Backend>(made, [this](Backend* backend) {
            delete backend;
            --alive;
        });
    }
};

std::shared_ptr<Sound> countedSound(Census& census, quint32 id) {
    return census.counted<Sound>(
        new FakeSound({SoundDevice{id, QStringLiteral("Speaker %1").arg(id), true, false, 48000}}));
}

std::shared_ptr<Applications> countedApplications(Census& census, qint64 pid) {
    auto* fake = new FakeApplications;
    fake->addEntry(
        {QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), QStringLiteral("/editor.desktop")});
    fake->addRunning({pid, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 1});
    return census.counted<Applications>(fake);
}

// Threads call the shared backend in a loop while the caller replaces it again and again; each
// answer must come whole from one of the installed backends.
template <class Call>
void callWhileReplacing(int threads, Call call, const std::function<void(int)>& replace) {
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<long> calls{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i) {
        callers.emplace_back([&] {
            while (!done) {
                if (!call())
                    ++wrong;
                ++calls;
            }
        });
    }
    for (int round = 1; round <= 2000; ++round)
        replace(round);
    // Every caller has had its turn before the end.
    while (calls < 1000)
        std::this_thread::yield();
    done = true;
    for (std::thread& caller : callers)
        caller.join();
    QCOMPARE(wrong.load(), 0);
}

} // namespace

class TestBackendLifetimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        Sound::setShared(nullptr);
        Applications::setShared(nullptr);
    }

    void aHeldBackendOutlivesItsReplacement() {
        Census census;
        Sound::setShared(countedSound(census, 1));
        std::shared_ptr<Sound> held = Sound::shared();
        Sound::setShared(countedSound(census, 2));
        QCOMPARE(census.alive.load(), 2);
        QCOMPARE(held->devices().constFirst().id, 1u);
        QCOMPARE(Sound::shared()->devices().constFirst().id, 2u);
        held.reset();
        QCOMPARE(census.alive.load(), 1);
        Sound::setShared(nullptr);
        QCOMPARE(census.alive.load(), 0);
        // The backend without a server is back.
        QCOMPARE(Sound::shared()->devices(), QList<SoundDevice>());
    }

    void soundReplacedWhileOtherThreadsCallIt() {
        Census census;
        Sound::setShared(countedSound(census, 1));
        callWhileReplacing(
            4,
            [] {
                const QList<SoundDevice> devices = Sound::shared()->devices();
                return devices.size() == 1 &&
                       devices.constFirst().name == QStringLiteral("Speaker %1").arg(devices.constFirst().id);
            },
            [&](int round) { Sound::setShared(countedSound(census, quint32(round))); });
        QCOMPARE(census.alive.load(), 1);
        Sound::setShared(nullptr);
        QCOMPARE(census.alive.load(), 0);
    }

    void applicationsReplacedWhileOtherThreadsCallThem() {
        Census census;
        Applications::setShared(countedApplications(census, 1000));
        callWhileReplacing(
            4,
            [] {
                const std::shared_ptr<Applications> applications = Applications::shared();
                const QList<RunningApplication> running =
                    applications->runningApplications(QStringLiteral("org.example.Editor"));
                return running.size() == 1 && running.constFirst().pid >= 1000 &&
                       applications->entryForId(QStringLiteral("org.example.Editor")).has_value();
            },
            [&](int round) { Applications::setShared(countedApplications(census, 1000 + round)); });
        QCOMPARE(census.alive.load(), 1);
        Applications::setShared(nullptr);
        QCOMPARE(census.alive.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackendLifetimes)
#include "tst_backendlifetimes.moc"
