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
// while Quarvel runs.
std::string ToLatin1(const std::string& text) {
    std::string latin1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else if (c >= 0xF0) {
            latin1 += "??";
        } else if ((c & 0xC0) != 0x80) {
            latin1 += '?';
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
                 "usage: %s OWNER < TEXT            (OWNER: a window id in hexadecimal)\n"
                 "       %s %s TOKEN < TEXT\n"
                 "       %s %s\n"
                 "(TOKEN: the mark of Quarvel's copy, hexadecimal)\n",
                 keeper::kProgramFile, keeper::kProgramFile, keeper::kWaylandKeep, keeper::kProgramFile,
                 keeper::kWaylandProbe);
    return keeper::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is an error to write to, not the keeper's end.
    signal(SIGPIPE, SIG_IGN);
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], keeper::kWaylandProbe) == 0) return argc == 2 ? ProbeWayland() : Usage();
    const bool keepOnWayland = std::strcmp(argv[1], keeper::kWaylandKeep) == 0;
    if (keepOnWayland && (argc != 3 || !keeper::IsToken(argv[2]))) return Usage();
    const std::optional<std::uint32_t> owner = keepOnWayland || argc != 2 ? std::nullopt : ParseOwnerWindow(argv[1]);
    if (!keepOnWayland && !owner) return Usage();

    const std::optional<std::string> text = ReadText(keeper::kMaxText);
    if (!text) {
        std::fprintf(stderr, "%s: the text is unreadable or over %zu bytes\n", keeper::kProgramFile, keeper::kMaxText);
        return keeper::kExitFailed;
    }
    const std::string latin1 = ToLatin1(*text);
    if (keepOnWayland) return KeepOnWayland(argv[2], *text, latin1, &SayKept);
    return KeepOnX11(*owner, *text, latin1, &SayKept);
}
