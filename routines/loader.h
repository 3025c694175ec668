#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "routines/catalog.h"

namespace quarvel {

// The largest routine file the text box is given, in bytes: a routine is a
// few kilobytes, and a text box on every platform shows up to this much at
// once, whatever its shape, within moments.
inline constexpr std::uintmax_t kMaxRoutineFileBytes = 1024u * 1024u;

// The longest line, in characters, the text box is given: longer ones are
// drawn slowly, and beyond millions of characters wrongly.
inline constexpr std::size_t kMaxRoutineLineChars = 10000;

// Reads the entry's file, by its bare name from the current working directory,
// afresh on every call, and returns its whole text as UTF-8 (see
// DecodeRoutineBytes). Line breaks are returned as the file has them.
// Throws RuntimeError: 53 when the file is missing; 75 when it is a folder, a
// pipe, a device or anything else but a regular file, or cannot be opened or
// read; 7 when it is larger than kMaxRoutineFileBytes or has a line longer
// than kMaxRoutineLineChars. Only regular files are ever read, and nothing is
// opened in a way that waits, so a pipe named like a routine file never
// blocks the program.
std::string LoadRoutineText(const RoutineEntry& entry);

}  // namespace quarvel
