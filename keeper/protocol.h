#pragma once

// What Quarvel and its clipboard keeper say to each other. Both include this
// header; nothing here depends on X11, Wayland or a toolkit.
//
// Quarvel starts the keeper, in a session of its own, in one of three modes:
//
//   quarvel-clipboard-keeper --x11 OWNER < TEXT      (X11, as Quarvel ends)
//   quarvel-clipboard-keeper --wayland TOKEN < TEXT  (Wayland, at each copy)
//   quarvel-clipboard-keeper --wayland-probe         (Wayland, once a run)
//
// Any other arguments are refused (kExitUsage). OWNER is the X window that
// holds the clipboard as Quarvel hands it over (OwnerWindowArgument). TOKEN
// is the mark of Quarvel's copy on Wayland (see CopyMarkType): Quarvel's own
// offer carries only the mark, and the keeper takes the clipboard over from
// it at once and serves the text, so that no reader can stall Quarvel's
// window. TEXT, on standard input, is what the clipboard is to hold, as
// UTF-8, at most kMaxText bytes (Quarvel refuses a larger copy). Once the
// keeper holds the clipboard it writes kKeptLine on standard output (whether
// or not anyone still listens) and serves the text until another copy
// replaces it; the transfers already started then run to their end. Its exit
// code says how it ended (ExitCode). The probe takes no text and holds
// nothing: its exit code says whether the compositor offers a data-control
// protocol (kExitDone) or not (kExitNoDataControl), so that Quarvel knows,
// before its first copy, whether the keeper will serve it.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace quarvel::keeper {

// The keeper's file name: beside the program as built, or where it is
// installed.
inline constexpr const char* kProgramFile = "quarvel-clipboard-keeper";

// The modes' first arguments.
inline constexpr const char* kX11Keep = "--x11";
inline constexpr const char* kWaylandKeep = "--wayland";

inline constexpr const char* kWaylandProbe = "--wayland-probe";
// Written once the keeper holds the clipboard.
inline constexpr const char* kKeptLine = "kept\n";

// Once another copy has replaced the keeper's, the transfers already started
// run to their end. On X11 a requestor that takes nothing for this long is
// given up: it never gets the transfer's last, empty piece, so it never takes
// a cut text for whole. On Wayland, where a closed pipe is the end of the
// text, a reader is served as long as it holds its pipe.
inline constexpr int kStalledReaderSeconds = 30;

// The most text it takes, 4 MiB: a routine file at its largest (1 MiB), each
// byte four bytes of UTF-8 at the most. Quarvel checks, as it is built, that
// its routine files' limit still fits.
inline constexpr std::size_t kMaxText = 4u * 1024u * 1024u;

enum ExitCode : int {
    // Kept the copy until it was replaced; on X11 also: had nothing to keep
    // (another copy came first).
    kExitDone = 0,
    // The text could not be read or is over kMaxText bytes, or the window
    // system could not be reached.
    kExitFailed = 1,
    // Arguments it does not know.
    kExitUsage = 2,
    // Wayland: the compositor offers no data-control protocol (GNOME's keeps a
    // program's copy itself).
    kExitNoDataControl = 3,
    // Wayland: the clipboard never held the marked copy (the compositor
    // refused it, as it does a copy made with no key or click, or another
    // copy came first).
    kExitNotHeld = 4,
};

// How the keeper serves the text, target by target, on X11 and on Wayland
// alike, as Quarvel's toolkit serves it while Quarvel runs: in UTF-8, or
// in Latin-1 for the clients of X's oldest forms ("?" for a character Latin-1
// lacks). On X11 the answer is given in the type named (Qt answers TEXT as
// TEXT). The same table is the one the tests compare before and after Quit.
enum class Encoding { Utf8, Latin1 };

struct TextTarget {
    const char* name;  // the X11 target, or the MIME type on Wayland
    Encoding encoding;
    const char* x11Type;  // the type of an X11 answer
};

inline constexpr TextTarget kTextTargets[] = {
    {"UTF8_STRING", Encoding::Utf8, "UTF8_STRING"},
    {"text/plain;charset=utf-8", Encoding::Utf8, "text/plain;charset=utf-8"},
    {"text/plain", Encoding::Utf8, "text/plain"},
    {"TEXT", Encoding::Latin1, "TEXT"},
    {"STRING", Encoding::Latin1, "STRING"},
};

// The MIME type that marks a copy of Quarvel's on Wayland:
// "application/x-quarvel-copy" with the copy's own token as a parameter. An
// offer that lists it is that copy (or the keeper's, which keeps it).
inline std::string CopyMarkType(const std::string& token) { return "application/x-quarvel-copy;token=" + token; }

// The X11 mode's OWNER: the window id in hexadecimal, without "0x".
inline std::string OwnerWindowArgument(std::uint32_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(window));
    return text;
}

// OWNER read back; none when it is no window id (X11 ids have 29 bits).
inline std::optional<std::uint32_t> ParseOwnerWindow(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (errno != 0 || end == text || *end != '\0' || value == 0 || value > 0x1FFFFFFFul) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// A copy's token: hexadecimal digits, as the program makes them.
inline bool IsToken(const char* text) {
    const std::size_t length = std::strlen(text);
    return length >= 8 && length <= 64 && std::strspn(text, "0123456789abcdef") == length;
}

}  // namespace quarvel::keeper
