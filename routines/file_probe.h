#pragma once

// What the loader asks of the file system before it opens anything. On
// Windows this is answered by the C runtime directly: the standard library's
// filesystem brings its whole locale machinery into the program, which would
// make the small Windows executable several times larger.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

enum class FileKind { Missing, Regular, Folder, Other, Unknown };

struct FileProbe {
    FileKind kind = FileKind::Unknown;
    std::uintmax_t size = 0;  // Regular only
    std::string problem;      // Unknown only: why it cannot be examined
};

// Looks at a name in the current working directory, following links.
FileProbe ProbeFile(std::string_view name);

// The current working directory's name as the system gives it: bytes on
// POSIX, UTF-8 on Windows. Empty, with `problem` set, when it has none.
std::string CurrentFolderBytes(std::string& problem);

}  // namespace quarvel
