// zReadFile: reads a whole file, safely, for every reader of the platform and of the
// tools (settings, documents, module definition files, units, bundles, shader packs).
//
// Only regular files are read: a directory, a FIFO, a socket or a device is refused
// without blocking on it (the file is opened non-blocking and checked before any
// read), and a file larger than the limit of its kind is refused instead of filling
// memory (also when it grows while it is read). Header-only, so that the tools that
// link nothing of the platform use it too.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Size limits of the kinds of file read.
constexpr std::size_t ZFileLimitSettings = std::size_t(4) << 20;    // 4 MB
constexpr std::size_t ZFileLimitDocument = std::size_t(64) << 20;   // documents, module definition files
constexpr std::size_t ZFileLimitBinary = std::size_t(256) << 20;    // units, bundles, shader packs, libraries

enum class ZFileError { None, Missing, NotRegular, TooLarge, Unreadable };

// Reads `path` into `data`. On failure returns false, leaves `data` empty and, when
// `error` is given, describes why ("is a directory", "is not a regular file", "is larger
// than 4 MB", or the system's message such as "No such file or directory").
inline bool zReadFile(const std::string &path, std::size_t maxSize, std::string *data, std::string *error = nullptr,
                      ZFileError *why = nullptr)
{
    auto fail = [&](ZFileError e, const std::string &message) {
        if (data)
            data->clear();
        if (error)
            *error = message;
        if (why)
            *why = e;
        return false;
    };
    if (why)
        *why = ZFileError::None;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        return fail(err == ENOENT || err == ENOTDIR ? ZFileError::Missing : ZFileError::Unreadable,
                    std::strerror(err));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(ZFileError::Unreadable, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail(ZFileError::NotRegular, "is a directory");
    if (!S_ISREG(st.st_mode))
        return fail(ZFileError::NotRegular, "is not a regular file");
    auto tooLarge = [&] {
        const std::size_t mb = maxSize >> 20;
        return fail(ZFileError::TooLarge, "is larger than " +
                                              (mb ? std::to_string(mb) + " MB" : std::to_string(maxSize) + " bytes"));
    };
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize)
        return tooLarge();
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // Grown since fstat: read on, within the limit.
            if (out.size() > maxSize)
                return tooLarge();
            out.resize(std::min(maxSize + 1, std::max<std::size_t>(out.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, &out[got], out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(ZFileError::Unreadable, std::strerror(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxSize)
        return tooLarge();
    out.resize(got);
    if (data)
        *data = std::move(out);
    return true;
}
