#pragma once

#include <cstdint>
#include <string>

#include "routines/catalog.h"

namespace quarvel {

// The largest routine file the text box is given, in bytes.
inline constexpr std::uintmax_t kMaxRoutineFileBytes = 16u * 1024u * 1024u;

// Reads the entry's file, by its bare name from the current working directory,
// afresh on every call, and returns its whole text as UTF-8 (see
// DecodeRoutineBytes). Line breaks are returned as the file has them.
// Throws RuntimeError: 53 when the file is missing; 75 when it is a folder, a
// pipe, a device or anything else but a regular file, or cannot be opened or
// read; 7 when it is larger than kMaxRoutineFileBytes. Only regular files are
// ever opened, so a pipe named like a routine file never blocks the program.
std::string LoadRoutineText(const RoutineEntry& entry);

}  // namespace quarvel
