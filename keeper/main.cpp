// quarvel-clipboard-keeper: keeps the text Quarvel copied on the clipboard
// once Quarvel has ended, where nothing else would keep it. How Quarvel
// starts it and what it answers: keeper/protocol.h.
//
// It takes the clipboard only from Quarvel's copy (if anything else holds it
// by then, it ends at once), and serves the text to whoever asks until
// another program takes the clipboard or the session ends; then it ends. It
// reads nothing but its standard input, writes no file and shows no window.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "keeper/protocol.h"
#include "keeper/wayland/wayland_keeper.h"
#include "keeper/x11/x11_keeper.h"
#include "routines/text_decoding.h"
#include "routines/unicode_text.h"

namespace quarvel::keeper {
namespace {

// All of standard input, when it holds at most `limit` bytes.
std::optional<std::string> ReadText(std::size_t limit) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        if (text.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Latin-1 for the clients that ask for STRING or TEXT; what it cannot hold
// is "?", two for a character past U+FFFF, as Quarvel's toolkit serves it
// while Quarvel runs. Bytes that are not UTF-8 are read as the program reads
// a routine's.
std::string ToLatin1(const std::string& bytes) {
    const std::string text = quarvel::DecodeUtf8OrWindows1252(bytes);
    std::string latin1;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = quarvel::NextCodePoint(text, at);
        if (c <= 0xFF) {
            latin1 += static_cast<char>(c);
        } else {
            latin1 += c > 0xFFFF ? "??" : "?";
        }
    }
    return latin1;
}

// Says it holds the clipboard to whoever handed the text over; one who has
// stopped listening (a closed pipe) changes nothing.
void SayKept() {
    if (std::fputs(keeper::kKeptLine, stdout) >= 0) std::fflush(stdout);
    std::fclose(stdout);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: %s %s OWNER < TEXT      (OWNER: a window id in hexadecimal)\n"
                 "       %s %s TOKEN < TEXT  (TOKEN: the mark of Quarvel's copy, hexadecimal)\n"
                 "       %s %s\n",
                 keeper::kProgramFile, keeper::kX11Keep, keeper::kProgramFile, keeper::kWaylandKeep,
                 keeper::kProgramFile, keeper::kWaylandProbe);
    return keeper::kExitUsage;
}

// The text on standard input, or why not.
std::optional<std::string> TextToKeep() {
    std::optional<std::string> text = ReadText(keeper::kMaxText);
    if (!text) {
        std::fprintf(stderr, "%s: the text is unreadable or over %zu bytes\n", keeper::kProgramFile, keeper::kMaxText);
    }
    return text;
}

int KeepX11(const char* ownerArgument) {
    const std::optional<std::uint32_t> owner = keeper::ParseOwnerWindow(ownerArgument);
    if (!owner) return Usage();
    const std::optional<std::string> text = TextToKeep();
    if (!text) return keeper::kExitFailed;
    return keeper::KeepOnX11(*owner, *text, ToLatin1(*text), &SayKept);
}

int KeepWayland(const char* token) {
    if (!keeper::IsToken(token)) return Usage();
    const std::optional<std::string> text = TextToKeep();
    if (!text) return keeper::kExitFailed;
    return keeper::KeepOnWayland(token, *text, ToLatin1(*text), &SayKept);
}

int Probe(const char*) { return keeper::ProbeWayland(); }

// The modes (keeper/protocol.h): each one's first argument, whether a second
// follows it, and what it does with that second.
struct Mode {
    const char* name;
    bool takesArgument;
    int (*run)(const char* argument);
};

constexpr Mode kModes[] = {
    {keeper::kX11Keep, true, &KeepX11},
    {keeper::kWaylandKeep, true, &KeepWayland},
    {keeper::kWaylandProbe, false, &Probe},
};

int Run(int argc, char** argv) {
    // A closed pipe is an error to write to, not the keeper's end.
    signal(SIGPIPE, SIG_IGN);
    for (const Mode& mode : kModes) {
        if (argc < 2 || std::strcmp(argv[1], mode.name) != 0) continue;
        if (argc != (mode.takesArgument ? 3 : 2)) return Usage();
        return mode.run(mode.takesArgument ? argv[2] : nullptr);
    }
    return Usage();
}

}  // namespace
}  // namespace quarvel::keeper

int main(int argc, char** argv) { return quarvel::keeper::Run(argc, argv); }
