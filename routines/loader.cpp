#include "routines/loader.h"

#include <string_view>
#include <utility>

#include "routines/file_probe.h"
#include "errors/runtime_error.h"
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

// The longest line of a text, in characters, and which line it is (from 1).
std::pair<std::size_t, std::size_t> LongestLine(std::string_view text) {
    std::size_t longest = 0, longestAt = 1, line = 1, length = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\r' || c == '\n') {
            if (length > longest) longest = length, longestAt = line;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            length = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++length;  // the first byte of a character
        }
    }
    return {longest, longestAt};
}

}  // namespace

std::string LoadRoutineText(const RoutineEntry& entry) {
    // Open, then examine what was opened: only a regular file is read, so a
    // pipe or a device never gets the chance to block the program.
    const FileContents file = ReadRegularFile(entry.FileName, kMaxRoutineFileBytes);
    switch (file.kind) {
        case FileKind::Missing:
            Fail(kFileNotFound, "File not found", entry);
        case FileKind::Regular:
            break;
        case FileKind::Folder:
            Fail(kPathFileAccessError, "Path/File access error", entry, "is a folder, not a file");
        case FileKind::Unknown:
            Fail(kPathFileAccessError, "Path/File access error", entry, file.problem);
        case FileKind::Other:
            Fail(kPathFileAccessError, "Path/File access error", entry,
                 "is not a regular file (it is a pipe, a device or a socket)");
    }
    if (file.size > kMaxRoutineFileBytes) {
        Fail(kOutOfMemory, "Out of memory", entry,
             "is " + std::to_string(file.size) + " bytes long; a routine can be at most " +
                 std::to_string(kMaxRoutineFileBytes) + " bytes (1 MiB)");
    }
    std::string text = DecodeRoutineBytes(file.bytes);
    // The text box draws a line of millions of characters with its letters
    // over each other, and slowly: such a file is no routine.
    if (const auto [longest, at] = LongestLine(text); longest > kMaxRoutineLineChars) {
        Fail(kOutOfMemory, "Out of memory", entry,
             "has a line " + std::to_string(longest) + " characters long (line " + std::to_string(at) +
                 "); the text box shows lines of at most " + std::to_string(kMaxRoutineLineChars) + " characters");
    }
    return text;
}

}  // namespace quarvel
