#include "routines/file_probe.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#endif

#include "routines/text_decoding.h"

namespace quarvel {
namespace {

#ifdef _WIN32
int CloseDescriptor(int fd) { return _close(fd); }
long long ReadDescriptor(int fd, char* into, std::size_t bytes) {
    return _read(fd, into, static_cast<unsigned>(bytes < (1u << 30) ? bytes : (1u << 30)));
}
#else
int CloseDescriptor(int fd) { return close(fd); }
long long ReadDescriptor(int fd, char* into, std::size_t bytes) { return read(fd, into, bytes); }
#endif

std::string Reason(int error) { return error != 0 ? std::string(std::strerror(error)) : "unknown reason"; }

// An open descriptor, closed at the end of its scope.
struct Descriptor {
    int fd;
    ~Descriptor() { CloseDescriptor(fd); }
};

// The open failed: a look at the name says why, as far as it can.
FileContents NotOpened(std::string_view name, int error) {
    if (error == ENOENT) return {FileKind::Missing, 0, {}, {}};
    const FileProbe look = ProbeFile(name);
    switch (look.kind) {
        case FileKind::Missing: return {FileKind::Missing, 0, {}, {}};
        case FileKind::Folder: return {FileKind::Folder, 0, {}, {}};
        case FileKind::Other: return {FileKind::Other, 0, {}, {}};
        case FileKind::Regular:
        case FileKind::Unknown: break;
    }
    return {FileKind::Unknown, 0, {}, "cannot be opened: " + Reason(error)};
}

// Reads an open regular file of the given size, when it is not too large.
FileContents ReadOpen(int fd, std::uintmax_t size, std::uintmax_t maxBytes) {
    FileContents file{FileKind::Regular, size, {}, {}};
    if (size > maxBytes) return file;
    file.bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < file.bytes.size()) {
        const long long n = ReadDescriptor(fd, file.bytes.data() + got, file.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {FileKind::Unknown, size, {}, "cannot be read: " + Reason(errno)};
        if (n == 0) break;  // it shrank since it was examined
        got += static_cast<std::size_t>(n);
    }
    file.bytes.resize(got);
    return file;
}

}  // namespace

#ifdef _WIN32

namespace {

// The system's UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; *p != 0; ++p) {
        char32_t c = static_cast<std::uint16_t>(*p);
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(p[1]) - 0xDC00);
            ++p;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

FileProbe ProbeFile(std::string_view name) {
    const std::wstring wide(name.begin(), name.end());  // catalogue names are plain ASCII
    struct _stat64 status {};
    errno = 0;
    if (_wstat64(wide.c_str(), &status) != 0) {
        if (errno == ENOENT) return {FileKind::Missing, 0, {}};
        return {FileKind::Unknown, 0, std::strerror(errno)};
    }
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) return {FileKind::Folder, 0, {}};
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return {FileKind::Other, 0, {}};
    return {FileKind::Regular, static_cast<std::uintmax_t>(status.st_size), {}};
}

FileContents ReadRegularFile(std::string_view name, std::uintmax_t maxBytes) {
    const std::wstring wide(name.begin(), name.end());  // catalogue names are plain ASCII
    errno = 0;
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return NotOpened(name, errno);
    const Descriptor closer{fd};
    struct _stat64 status {};
    if (_fstat64(fd, &status) != 0) return {FileKind::Unknown, 0, {}, "cannot be examined: " + Reason(errno)};
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) return {FileKind::Folder, 0, {}, {}};
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return {FileKind::Other, 0, {}, {}};
    return ReadOpen(fd, static_cast<std::uintmax_t>(status.st_size), maxBytes);
}

std::string CurrentFolderBytes(std::string& problem) {
    wchar_t* folder = _wgetcwd(nullptr, 0);
    if (folder == nullptr) {
        problem = std::strerror(errno);
        return {};
    }
    std::string name = Utf8(folder);
    std::free(folder);
    return name;
}

#else

namespace fs = std::filesystem;

FileProbe ProbeFile(std::string_view name) {
    const fs::path path(name);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
        case fs::file_type::not_found: return {FileKind::Missing, 0, {}};
        case fs::file_type::directory: return {FileKind::Folder, 0, {}};
        case fs::file_type::none:
        case fs::file_type::unknown: return {FileKind::Unknown, 0, ec.message()};
        case fs::file_type::regular: break;
        default: return {FileKind::Other, 0, {}};
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return {FileKind::Unknown, 0, ec.message()};
    return {FileKind::Regular, size, {}};
}

FileContents ReadRegularFile(std::string_view name, std::uintmax_t maxBytes) {
    const std::string path(name);
    // Non-blocking: a pipe opens at once; no terminal becomes ours.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return NotOpened(name, errno);
    const Descriptor closer{fd};
    struct stat status {};
    if (fstat(fd, &status) != 0) return {FileKind::Unknown, 0, {}, "cannot be examined: " + Reason(errno)};
    if (S_ISDIR(status.st_mode)) return {FileKind::Folder, 0, {}, {}};
    if (!S_ISREG(status.st_mode)) return {FileKind::Other, 0, {}, {}};
    return ReadOpen(fd, static_cast<std::uintmax_t>(status.st_size), maxBytes);
}

std::string CurrentFolderBytes(std::string& problem) {
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    if (ec) {
        problem = ec.message();
        return {};
    }
    return folder.native();
}

#endif

}  // namespace quarvel
