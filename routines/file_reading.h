#pragma once

// How the loader reaches a routine file: it opens the name first, without
// waiting (a pipe opens at once, and is never read), and examines what it
// opened, through the open descriptor or handle. Only a regular file is
// read, and its size is the one the open file gives, so a file swapped for a
// pipe between any look and the open can never block the program.
//
// POSIX descriptors here, the C runtime's on Windows: no toolkit.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

enum class FileKind { Missing, Regular, Folder, Other, Unknown };

// Looks at a name in the current working directory, following links: what
// it is, Unknown when it cannot be examined. Only used to say why a name
// could not be opened.
FileKind ProbeFile(std::string_view name);

struct FileContents {
    FileKind kind = FileKind::Unknown;  // what was opened, as the open file says
    std::uintmax_t size = 0;            // Regular: its size, or what was read of it
    std::string bytes;                  // Regular, at most maxBytes long: all of it
    std::string problem;                // Unknown: why it cannot be opened, examined or read
    bool moreThanSaid = false;          // Regular: it held more than maxBytes, whatever size it gave
};

// Opens the name in the current working directory, examines the open file,
// and reads it whole when it is a regular file of at most maxBytes (a larger
// one is not read; `size` says how large it is). It is read to its end, not
// to the size it gives: a file that shrinks while it is read gives what it
// still holds, and one that says 0 but holds more (the system's own files)
// gives that, or, past maxBytes, nothing and `moreThanSaid`.
FileContents ReadRegularFile(std::string_view name, std::uintmax_t maxBytes);

// The current working directory's name as the system gives it: bytes on
// POSIX, UTF-8 on Windows. Empty, with `problem` set, when it has none.
std::string CurrentFolderBytes(std::string& problem);

}  // namespace quarvel
