// Reading a routine file through POSIX descriptors.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "routines/file_reading_system.h"

namespace quarvel {

int CloseDescriptor(int fd) { return close(fd); }

long long ReadDescriptor(int fd, char* into, std::size_t bytes) { return read(fd, into, bytes); }

namespace fs = std::filesystem;

// The error_code overload reports a failure through the returned type instead of throwing. A link
// whose target is gone comes back as not_found, hence Missing; pipes, sockets and devices fall to
// the default.
FileKind ProbeFile(std::string_view name) {
    std::error_code ec;
    switch (fs::status(fs::path(name), ec).type()) {
        case fs::file_type::not_found:
            return FileKind::Missing;
        case fs::file_type::directory:
            return FileKind::Folder;
        case fs::file_type::regular:
            return FileKind::Regular;
        case fs::file_type::none:
        case fs::file_type::unknown:
            return FileKind::Unknown;
        default:
            return FileKind::Other;
    }
}

FileContents ReadRegularFile(std::string_view name, std::uintmax_t maxBytes) {
    const std::string path(name);
    // Non-blocking: a pipe opens at once; no terminal becomes ours.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return NotOpened(name, errno);
    const Descriptor closer{fd};
    struct stat status = {};
    if (fstat(fd, &status) != 0) return {FileKind::Unknown, 0, {}, "cannot be examined: " + Reason(errno)};
    if (S_ISDIR(status.st_mode)) return {FileKind::Folder, 0, {}, {}};
    if (!S_ISREG(status.st_mode)) return {FileKind::Other, 0, {}, {}};
    return ReadOpen(fd, static_cast<std::uintmax_t>(status.st_size), maxBytes);
}

std::string CurrentFolderBytes(std::string& problem) {
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    // On success problem is left as it was, so a caller that takes a non-empty problem for failure
    // must pass it in empty.
    if (ec) {
        problem = ec.message();
        return {};
    }
    return folder.native();
}

}  // namespace quarvel
