#include "routines/loader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "routines/runtime_error.h"
#include "routines/text_decoding.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;

std::string CurrentFolderName() {
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    if (ec) return "(the current folder, which cannot be named: " + ec.message() + ")";
    const std::u8string name = folder.u8string();
    // A folder name need not be valid UTF-8 on every system; show it as a
    // routine's bytes would be shown.
    return DecodeRoutineBytes(std::string(name.begin(), name.end()));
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
    return errno != 0 ? std::generic_category().message(errno) : "unknown reason";
}

}  // namespace

std::string LoadRoutineText(const RoutineEntry& entry) {
    const fs::path name(entry.FileName);

    // Look before opening: only a regular file is opened, so a pipe or a
    // device never gets the chance to block or to be touched.
    std::error_code ec;
    const fs::file_status status = fs::status(name, ec);
    switch (status.type()) {
        case fs::file_type::not_found:
            Fail(kFileNotFound, "File not found", entry);
        case fs::file_type::regular:
            break;
        case fs::file_type::directory:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "is a folder, not a file");
        case fs::file_type::none:
        case fs::file_type::unknown:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "cannot be examined: " + ec.message());
        default:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "is not a regular file (it is a pipe, a device or a socket)");
    }

    const std::uintmax_t size = fs::file_size(name, ec);
    if (ec) Fail(kPathFileAccessError, "Path/File access error", entry, "cannot be read: " + ec.message());
    if (size > kMaxRoutineFileBytes) {
        Fail(kOutOfMemory, "Out of memory", entry,
             "is " + std::to_string(size) + " bytes long; a routine can be at most " +
                 std::to_string(kMaxRoutineFileBytes) + " bytes (16 MiB)");
    }

    std::string bytes;
    {
        errno = 0;
        std::ifstream in(name, std::ios::in | std::ios::binary);
        if (!in.is_open()) {
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "cannot be opened: " + LastErrorText());
        }
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        if (in.bad()) {
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "cannot be read: " + LastErrorText());
        }
        // A file that shrank since its length was taken gives what it still holds.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    return DecodeRoutineBytes(bytes);
}

}  // namespace quarvel
