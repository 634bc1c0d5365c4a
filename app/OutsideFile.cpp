#include "app/OutsideFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sb {

std::string byteSize(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

namespace {
// Opened without blocking (a FIFO with no writer would wait forever in open),
// then checked on the descriptor itself, so nothing can swap the file in between.
int openRegular(const std::string& path, std::size_t maxBytes, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
        ::close(fd);
        return -1;
    }
    if (std::size_t(st.st_size) > maxBytes) {
        error = "is larger than " + byteSize(maxBytes);
        ::close(fd);
        return -1;
    }
    // Back to blocking reads: a regular file never blocks, and stdio expects it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
} // namespace

bool readOutsideFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    int fd = openRegular(path, maxBytes, error);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same cap.
        if (text.size() + std::size_t(n) > maxBytes) {
            error = "is larger than " + byteSize(maxBytes);
            ::close(fd);
            text.clear();
            return false;
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return true;
}

OutsideStream openOutsideFile(const std::string& path, std::size_t maxBytes, std::string& error) {
    int fd = openRegular(path, maxBytes, error);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return OutsideStream(f);
}

} // namespace sb
