/*
 * Holds the process-wide Sound backend and translates between SoundFailure values and the sound
 * server's numeric codes. The slot starts with NoSound. useServerBackend installs a maker that
 * builds the backend from the sound module and uses NoSound when that gives null. reason() turns a
 * result into a sentence for the user.
 */
#include "platform/sound/Sound.h"

#include "platform/modules/BackendModule.h"
#include "platform/modules/BackendSlot.h"
#include "platform/sound/SoundModule.h"

namespace tovik::platform {

namespace {

std::shared_ptr<Sound> noSound() {
    return std::make_shared<NoSound>();
}

std::shared_ptr<Sound> moduleSound() {
    auto made = modules::make<Sound>(soundmodule::name, soundmodule::entry, "sound devices");
    return made ? made : noSound();
}

BackendSlot<Sound>& slot() {
    static BackendSlot<Sound> instance(noSound);
    return instance;
}

// The server's own codes for the failures that have a name, so a message shows the number the
// server would have given.
constexpr qint32 invalidCode = 3;
constexpr qint32 noEntityCode = 5;
constexpr qint32 connectionRefusedCode = 6;
constexpr qint32 timeoutCode = 8;
constexpr qint32 notSupportedCode = 19;

} // namespace

SoundResult SoundResult::failed(SoundFailure failure) {
    // Each named failure carries its server code, so serverError(5) and failed(noDevice) give the
    // same result.
    switch (failure) {
    case SoundFailure::invalidRequest:
        return SoundResult(failure, invalidCode, {});
    case SoundFailure::noDevice:
        return SoundResult(failure, noEntityCode, {});
    case SoundFailure::noServer:
        return SoundResult(failure, connectionRefusedCode, {});
    case SoundFailure::timedOut:
        return SoundResult(failure, timeoutCode, {});
    case SoundFailure::notSupported:
        return SoundResult(failure, notSupportedCode, {});
    case SoundFailure::serverError:
    case SoundFailure::helperFailed:
        // serverError and helperFailed have no fixed code, so failed() gives them -1 and no
        // detail.
        break;
    }
    // Without a code of its own, a failure still must not read as success.
    return SoundResult(failure, -1, {});
}

SoundResult SoundResult::serverError(qint32 code, QString description) {
    // A code that has a name becomes that failure, and the server's description is dropped. Any
    // other code, such as 42, stays serverError and keeps both its code and its description.
    switch (code) {
    case invalidCode:
        return failed(SoundFailure::invalidRequest);
    case noEntityCode:
        return failed(SoundFailure::noDevice);
    case connectionRefusedCode:
        return failed(SoundFailure::noServer);
    case timeoutCode:
        return failed(SoundFailure::timedOut);
    case notSupportedCode:
        return failed(SoundFailure::notSupported);
    default:
        return SoundResult(SoundFailure::serverError, code, std::move(description));
    }
}

SoundResult SoundResult::helperExited(QString program, int exitStatus) {
    // A nonzero status keeps the program in the detail and the status in the code, so ("helper",
    // 1) reads "helper exited with status 1."
    if (exitStatus == 0)
        return success();
    return SoundResult(SoundFailure::helperFailed, exitStatus, std::move(program));
}

QString SoundResult::reason() const {
    if (!m_failure)
        return {};
    switch (*m_failure) {
    case SoundFailure::invalidRequest:
        return QStringLiteral("No sound device can take that value.");
    case SoundFailure::noDevice:
        return QStringLiteral("The sound server has no such device.");
    case SoundFailure::noServer:
        return QStringLiteral("No sound server could be reached.");
    case SoundFailure::timedOut:
        return QStringLiteral("The sound server didn't answer in time.");
    case SoundFailure::notSupported:
        return QStringLiteral("The sound server can't make that change.");
    case SoundFailure::serverError:
        // With no detail the colon part is left out: code 42 gives "The sound server refused with
        // error 42."
        return m_detail.isEmpty()
                   ? QStringLiteral("The sound server refused with error %1.").arg(m_code)
                   : QStringLiteral("The sound server refused with error %1: %2.").arg(m_code).arg(m_detail);
    case SoundFailure::helperFailed:
        return QStringLiteral("%1 exited with status %2.").arg(m_detail).arg(m_code);
    }
    return {};
}

std::shared_ptr<Sound> Sound::shared() {
    return slot().get();
}

void Sound::setShared(std::shared_ptr<Sound> backend) {
    slot().set(std::move(backend));
}

void Sound::useServerBackend() {
    // Only the slot's maker changes. moduleSound builds from the sound module when the slot calls
    // it.
    slot().setMaker(moduleSound);
}

} // namespace tovik::platform
