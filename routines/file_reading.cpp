#include "routines/file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "routines/file_reading_system.h"

namespace quarvel {

std::string Reason(int error) { return error != 0 ? std::string(std::strerror(error)) : "unknown reason"; }

Descriptor::~Descriptor() { CloseDescriptor(fd); }

FileContents NotOpened(std::string_view name, int error) {
    if (error == ENOENT) return {FileKind::Missing, 0, {}, {}};
    switch (ProbeFile(name)) {
        case FileKind::Missing:
            return {FileKind::Missing, 0, {}, {}};
        case FileKind::Folder:
            return {FileKind::Folder, 0, {}, {}};
        case FileKind::Other:
            return {FileKind::Other, 0, {}, {}};
        case FileKind::Regular:
        case FileKind::Unknown:
            break;
    }
    return {FileKind::Unknown, 0, {}, "cannot be opened: " + Reason(error)};
}

FileContents ReadOpen(int fd, std::uintmax_t size, std::uintmax_t maxBytes) {
    FileContents file{FileKind::Regular, size, {}, {}};
    if (size > maxBytes) return file;
    // Read to its end, whatever size it gave: a file may shrink or grow while
    // it is read, and some (the system's own, under /proc) say 0 and hold
    // more. One byte past the limit is enough to know it is over.
    const std::size_t cap = static_cast<std::size_t>(maxBytes) + 1;
    file.bytes.resize(std::min<std::size_t>(cap, std::max<std::size_t>(static_cast<std::size_t>(size), 4096)));
    std::size_t got = 0;
    for (;;) {
        if (got == file.bytes.size()) {
            if (got == cap) break;
            file.bytes.resize(std::min(cap, 2 * got));
        }
        const long long n = ReadDescriptor(fd, file.bytes.data() + got, file.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {FileKind::Unknown, size, {}, "cannot be read: " + Reason(errno)};
        if (n == 0) break;  // its end
        got += static_cast<std::size_t>(n);
    }
    file.bytes.resize(got);
    if (got > maxBytes) {
        file.bytes.clear();
        file.size = got;
        file.moreThanSaid = true;
    } else {
        file.size = got;
    }
    return file;
}

}  // namespace quarvel
