#pragma once

namespace tovik {

// Assigns and reports whether the value changed, so a setter emits its signal only for a real
// change.
template <typename T>
bool assign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace tovik
