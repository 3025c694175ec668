#pragma once

// What Quarvel and its clipboard keeper say to each other. Both include this
// header; nothing here depends on X11, Wayland or a toolkit.
//
// Quarvel starts the keeper, in a session of its own, in one of three modes:
//
//   quarvel-clipboard-keeper OWNER < TEXT            (X11)
//   quarvel-clipboard-keeper --wayland TOKEN < TEXT  (Wayland)
//   quarvel-clipboard-keeper --wayland-holds TOKEN   (Wayland: is the copy there?)
//
// OWNER is the X window (hexadecimal) that holds the clipboard as Quarvel
// hands it over. TOKEN is the mark of Quarvel's copy on Wayland (see
// CopyMarkType). TEXT, on standard input, is what the clipboard holds, as
// UTF-8, at most kMaxText bytes. Once the keeper holds the clipboard it
// writes kKeptLine on standard output (whether or not anyone still listens)
// and serves the text until another copy replaces it; its exit code says how
// it ended (ExitCode).

#include <cstddef>
#include <cstring>
#include <string>

#include "routines/loader.h"

namespace keeper {

// The keeper's file name: beside the program as built, or where it is
// installed.
inline constexpr const char* kProgramFile = "quarvel-clipboard-keeper";

// The modes' first arguments; the X11 mode's is the owner window itself.
inline constexpr const char* kWaylandKeep = "--wayland";
inline constexpr const char* kWaylandHolds = "--wayland-holds";

// Written once the keeper holds the clipboard.
inline constexpr const char* kKeptLine = "kept\n";

// The most text it takes: a routine file at its largest, each byte four bytes
// of UTF-8 at the most.
inline constexpr std::size_t kMaxText = 4 * quarvel::kMaxRoutineFileBytes;

enum ExitCode : int {
    // Kept the copy until it was replaced, or had nothing to keep (another
    // copy came first); in --wayland-holds mode: the clipboard holds the copy.
    kExitDone = 0,
    // The text could not be read or is over kMaxText bytes, or the window
    // system could not be reached.
    kExitFailed = 1,
    // Arguments it does not know.
    kExitUsage = 2,
    // Wayland: the compositor offers no data-control protocol (GNOME's keeps a
    // program's copy itself).
    kExitNoDataControl = 3,
    // --wayland-holds: the clipboard does not hold the copy.
    kExitNotHeld = 4,
};

// The MIME type that marks a copy of Quarvel's on Wayland:
// "application/x-quarvel-copy" with the copy's own token as a parameter. An
// offer that lists it is that copy (or the keeper's, which keeps it).
inline std::string CopyMarkType(const std::string& token) { return "application/x-quarvel-copy;token=" + token; }

// A copy's token: hexadecimal digits, as the program makes them.
inline bool IsToken(const char* text) {
    const std::size_t length = std::strlen(text);
    return length >= 8 && length <= 64 && std::strspn(text, "0123456789abcdef") == length;
}

}  // namespace keeper
