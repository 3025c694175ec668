// Reading a routine file through the C runtime's descriptors, on Windows.

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "routines/file_reading_system.h"
#include "routines/text_decoding.h"

namespace quarvel {

int CloseDescriptor(int fd) { return _close(fd); }

long long ReadDescriptor(int fd, char* into, std::size_t bytes) {
    // _read takes its count as an unsigned int, so a larger request is cut to 1 GiB (1u << 30).
    // Reading less than asked is harmless here: ReadOpen asks again until it gets 0.
    return _read(fd, into, static_cast<unsigned>(bytes < (1u << 30) ? bytes : (1u << 30)));
}

namespace {

// The system's UTF-16 as UTF-8.
std::string Utf8(const wchar_t* text) {
    std::u16string units;
    // wchar_t is 16 bits on Windows, so each one is a single UTF-16 unit; Utf16ToUtf8 puts
    // surrogate pairs together afterwards.
    for (const wchar_t* p = text; *p != 0; ++p) units += static_cast<char16_t>(*p);
    return Utf16ToUtf8(units);
}

}  // namespace

FileKind ProbeFile(std::string_view name) {
    const std::wstring wide(name.begin(), name.end());  // catalogue names are plain ASCII
    struct _stat64 status = {};
    errno = 0;
    if (_wstat64(wide.c_str(), &status) != 0) return errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) return FileKind::Folder;
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return FileKind::Other;
    return FileKind::Regular;
}

FileContents ReadRegularFile(std::string_view name, std::uintmax_t maxBytes) {
    const std::wstring wide(name.begin(), name.end());  // catalogue names are plain ASCII
    errno = 0;
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return NotOpened(name, errno);
    const Descriptor closer{fd};
    struct _stat64 status = {};
    if (_fstat64(fd, &status) != 0) return {FileKind::Unknown, 0, {}, "cannot be examined: " + Reason(errno)};
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) return {FileKind::Folder, 0, {}, {}};
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return {FileKind::Other, 0, {}, {}};
    return ReadOpen(fd, static_cast<std::uintmax_t>(status.st_size), maxBytes);
}

std::string CurrentFolderBytes(std::string& problem) {
    // Given no buffer, the runtime allocates one with malloc, which is why the name is copied out
    // and the buffer freed below.
    wchar_t* folder = _wgetcwd(nullptr, 0);
    if (folder == nullptr) {
        problem = std::strerror(errno);
        return {};
    }
    std::string name = Utf8(folder);
    std::free(folder);
    return name;
}

}  // namespace quarvel
