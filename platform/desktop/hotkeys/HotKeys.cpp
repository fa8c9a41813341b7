/*
 * Holds the process-wide backend. It starts as NoHotKeys and falls back to NoHotKeys when
 * setShared is given null, so shared() never returns null.
 */
#include "platform/desktop/hotkeys/HotKeys.h"

namespace tovik::platform {

namespace {
std::shared_ptr<HotKeys>& backend() {
    static std::shared_ptr<HotKeys> instance = std::make_shared<NoHotKeys>();
    return instance;
}
} // namespace

std::shared_ptr<HotKeys> HotKeys::shared() {
    return backend();
}

void HotKeys::setShared(std::shared_ptr<HotKeys> replacement) {
    backend() = replacement ? std::move(replacement) : std::make_shared<NoHotKeys>();
}

} // namespace tovik::platform
