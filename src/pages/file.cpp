// File access on POSIX calls.
#include "pages/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morvant {

const FileCalls& system_file_calls() {
    static const FileCalls calls{::pread, ::pwrite, ::fdatasync};
    return calls;
}

bool File::open(const char* name) {
    close();
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    const int fd = ::open(name, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

void File::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

std::int64_t File::length() const {
    if (fd_ < 0) return -1;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return -1;
    if (S_ISREG(info.st_mode)) return info.st_size;
    // A block device reports its size only through seeking to its end.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    return end < 0 ? -1 : end;
}

ssize_t File::read_at(std::int64_t address, void* buffer, std::size_t size) const {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t got = calls_->pread(fd_, buffer, size, static_cast<off_t>(address));
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

bool File::write_at(std::int64_t address, const void* buffer, std::size_t size) const {
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t put = calls_->pwrite(fd_, bytes, size, static_cast<off_t>(address));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        address += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool File::sync() const {
    if (fd_ < 0) return false;
    for (;;) {
        if (calls_->fdatasync(fd_) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace morvant
