/*
 * Turns the outcome of opening a file into a FileContents: NotOpened sorts out why an open failed,
 * and ReadOpen reads an open descriptor up to the size already examined.
 */
#include "routines/file_probe.h"

#include <cerrno>
#include <cstring>

#include "routines/file_probe_system.h"

namespace quarvel {

std::string Reason(int error) { return error != 0 ? std::string(std::strerror(error)) : "unknown reason"; }

Descriptor::~Descriptor() { CloseDescriptor(fd); }

FileContents NotOpened(std::string_view name, int error) {
    if (error == ENOENT) return {FileKind::Missing, 0, {}, {}};
    // The name is examined only after the open failed, to tell a folder or other kind from a
    // regular file that cannot be opened.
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

FileContents ReadOpen(int fd, std::uintmax_t size, std::uintmax_t maxBytes) {
    FileContents file{FileKind::Regular, size, {}, {}};
    // Too large: the size is reported with no bytes read.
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
    // If 100 bytes were expected and 60 came, 60 are kept.
    file.bytes.resize(got);
    return file;
}

}  // namespace quarvel
