#include "routines/loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "routines/file_probe.h"
#include "routines/runtime_error.h"
#include "routines/text_decoding.h"

namespace quarvel {
namespace {

std::string CurrentFolderName() {
    std::string problem;
    const std::string name = CurrentFolderBytes(problem);
    if (!problem.empty()) return "(the current folder, which cannot be named: " + problem + ")";
    // A folder name need not be valid UTF-8 on every system; show it as a
    // routine's bytes would be shown.
    return DecodeRoutineBytes(name);
}

[[noreturn]] void Fail(int number, std::string_view what, const RoutineEntry& entry,
                       std::string_view problem = {}) {
    std::string text(what);
    text += ": \"";
    text += entry.FileName;
    text += "\" in the folder \"";
    text += CurrentFolderName();
    text += '"';
    if (!problem.empty()) {
        text += ' ';
        text += problem;
    }
    throw RuntimeError(number, text);
}

std::string LastErrorText() {
    return errno != 0 ? std::string(std::strerror(errno)) : "unknown reason";
}

}  // namespace

std::string LoadRoutineText(const RoutineEntry& entry) {
    // Look before opening: only a regular file is opened, so a pipe or a
    // device never gets the chance to block or to be touched.
    const FileProbe probe = ProbeFile(entry.FileName);
    switch (probe.kind) {
        case FileKind::Missing:
            Fail(kFileNotFound, "File not found", entry);
        case FileKind::Regular:
            break;
        case FileKind::Folder:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "is a folder, not a file");
        case FileKind::Unknown:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "cannot be examined: " + probe.problem);
        case FileKind::Other:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "is not a regular file (it is a pipe, a device or a socket)");
    }
    const std::uintmax_t size = probe.size;
    if (size > kMaxRoutineFileBytes) {
        Fail(kOutOfMemory, "Out of memory", entry,
             "is " + std::to_string(size) + " bytes long; a routine can be at most " +
                 std::to_string(kMaxRoutineFileBytes) + " bytes (16 MiB)");
    }

    std::string bytes;
    {
        // C stdio rather than a stream: the same bytes, without a locale machinery
        // that would triple the size of the Windows program. The name is the
        // catalogue's own plain ASCII.
        errno = 0;
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(std::string(entry.FileName).c_str(), "rb"),
                                                                std::fclose);
        if (!in) {
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "cannot be opened: " + LastErrorText());
        }
        bytes.resize(static_cast<std::size_t>(size));
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in.get());
        if (std::ferror(in.get())) {
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "cannot be read: " + LastErrorText());
        }
        // A file that shrank since its length was taken gives what it still holds.
        bytes.resize(got);
    }
    return DecodeRoutineBytes(bytes);
}

}  // namespace quarvel
