/*
 * Wraps one POSIX descriptor so that it is closed exactly once. Moves hand ownership over through
 * release(), copies are refused, and reset() closes the held descriptor before taking a new one.
 */
#pragma once

#include <utility>

#include <unistd.h>

namespace tovik::platform {

// Owns one open file descriptor and closes it when dropped.
class FileDescriptor final {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Zero is a valid descriptor; only negative values mean none, which is what a failed open() or
    // socket() returns.
    bool isOpen() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

} // namespace tovik::platform
