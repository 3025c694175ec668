#include "routines/loader.h"

#include <string_view>

#include "errors/runtime_error.h"
#include "routines/file_reading.h"
#include "routines/text_decoding.h"
#include "routines/unicode_text.h"

namespace quarvel {
namespace {

std::string CurrentFolderName() {
    std::string problem;
    const std::string name = CurrentFolderBytes(problem);
    if (!problem.empty()) return "(the current folder, which cannot be named: " + problem + ")";
    // A folder name need not be valid UTF-8 on every system; show it as a
    // file's bytes would be shown.
    return ShownInMessage(DecodeUtf8OrWindows1252(name));
}

// The error, naming the file and the folder it was looked for in, with the
// problem found in it, if any.
[[noreturn]] void Fail(ErrorNumber number, const RoutineEntry& entry, std::string_view problem = {}) {
    std::string text = "\"";
    text += ShownInMessage(entry.FileName);
    text += "\" in the folder \"";
    text += CurrentFolderName();
    text += '"';
    if (!problem.empty()) {
        text += ' ';
        text += problem;
    }
    quarvel::Fail(number, text);
}

// What a text box would have to lay out: the longest line, in characters,
// and the longest run of characters that join the one before them, each with
// the line it is on (from 1).
struct Shape {
    std::size_t longestLine = 0, longestLineAt = 1;
    std::size_t longestJoin = 0, longestJoinAt = 1;
};

Shape ShapeOf(std::string_view text) {
    Shape shape;
    std::size_t line = 1, length = 0, join = 0;
    for (std::size_t i = 0;;) {
        const bool end = i >= text.size();
        const char32_t c = end ? U'\n' : NextCodePoint(text, i);
        if (c == U'\r' || c == U'\n') {
            if (length > shape.longestLine) shape.longestLine = length, shape.longestLineAt = line;
            if (end) break;
            if (c == U'\r' && i < text.size() && text[i] == '\n') ++i;
            ++line;
            length = join = 0;
            continue;
        }
        ++length;
        join = JoinsPrevious(c) ? join + 1 : 0;
        if (join > shape.longestJoin) shape.longestJoin = join, shape.longestJoinAt = line;
    }
    return shape;
}

}  // namespace

std::string LoadRoutineText(const RoutineEntry& entry) {
    // Open, then examine what was opened: only a regular file is read, so a
    // pipe or a device never gets the chance to block the program.
    const FileContents file = ReadRegularFile(entry.FileName, kMaxRoutineFileBytes);
    switch (file.kind) {
        case FileKind::Missing:
            // Started elsewhere than in the routines' folder, the user is
            // told where they are looked for, at the first pick.
            Fail(kFileNotFound, entry, "(Quarvel reads the routines from the folder it was started in)");
        case FileKind::Regular:
            break;
        case FileKind::Folder:
            Fail(kPathFileAccessError, entry, "is a folder, not a file");
        case FileKind::Unknown:
            Fail(kPathFileAccessError, entry, file.problem);
        case FileKind::Other:
            Fail(kPathFileAccessError, entry, "is not a regular file (it is a pipe, a device or a socket)");
    }
    const std::string limit = "a routine can be at most " + std::to_string(kMaxRoutineFileBytes) + " bytes (1 MiB)";
    if (file.moreThanSaid) {
        Fail(kOutOfMemory, entry, "holds more than " + std::to_string(kMaxRoutineFileBytes) + " bytes; " + limit);
    }
    if (file.size > kMaxRoutineFileBytes) {
        Fail(kOutOfMemory, entry, "is " + std::to_string(file.size) + " bytes long; " + limit);
    }
    std::string text = DecodeRoutineBytes(file.bytes);
    // The text box draws a line of millions of characters with its letters
    // over each other, and slowly; and it takes seconds to shape a letter
    // under thousands of marks. Such a file is no routine.
    const Shape shape = ShapeOf(text);
    if (shape.longestLine > kMaxRoutineLineChars) {
        Fail(kOutOfMemory, entry,
             "has a line " + std::to_string(shape.longestLine) + " characters long (line " +
                 std::to_string(shape.longestLineAt) + "); the text box shows lines of at most " +
                 std::to_string(kMaxRoutineLineChars) + " characters");
    }
    if (shape.longestJoin > kMaxJoiningRun) {
        Fail(kOutOfMemory, entry,
             "has " + std::to_string(shape.longestJoin) + " combining marks on one character (line " +
                 std::to_string(shape.longestJoinAt) + "); the text box shows at most " +
                 std::to_string(kMaxJoiningRun) + " on a character");
    }
    return text;
}

}  // namespace quarvel
