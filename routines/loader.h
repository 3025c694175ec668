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

// The most characters that join the one before them (combining marks, the
// zero-width joiners) that a routine may put on one character: Unicode's own
// limit for text meant to be processed in bounded time (the Stream-Safe Text
// Format of UAX #15). Real text puts a few on a character; thousands take the
// text box seconds to shape.
inline constexpr std::size_t kMaxJoiningRun = 30;

// Reads the entry's file, by its bare name from the current working directory,
// afresh on every call, and returns its whole text as UTF-8 (see
// DecodeRoutineBytes). Line breaks are returned as the file has them.
// Throws RuntimeError: 53 when the file is missing; 75 when it is a folder, a
// pipe, a device or anything else but a regular file, or cannot be opened or
// read; 7 when it is larger than kMaxRoutineFileBytes, has a line longer
// than kMaxRoutineLineChars or more than kMaxJoiningRun marks on one
// character. The file's and the folder's names in a message are shown so
// that they can neither reorder nor hide it (ShownInMessage). Only regular files are ever read, and nothing is
// opened in a way that waits, so a pipe named like a routine file never
// blocks the program.
std::string LoadRoutineText(const RoutineEntry& entry);

}  // namespace quarvel
