#include "keeper/client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "keeper/protocol.h"
#include "routines/loader.h"

extern char** environ;

namespace quarvel::keeper {
namespace {

// A routine file at its largest, each byte four bytes of UTF-8, is a copy
// the keeper takes.
static_assert(kMaxText >= 4 * quarvel::kMaxRoutineFileBytes);

// For the keeper to say it holds the clipboard, or to answer: longer than it
// waits for the compositor (wayland_keeper.cpp), so that its answer is heard.
constexpr int kWaitMs = 4000;

// Writes all of the text to the keeper; one that ends early is no reason to
// stop the program ending.
void WriteAll(int fd, const std::string& text) {
    const auto previous = signal(SIGPIPE, SIG_IGN);
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    signal(SIGPIPE, previous);
}

// The keepers started here, until each is known to have ended: their ends
// are reaped, so that none is left a zombie while the program runs.
std::vector<pid_t>& Started() {
    static std::vector<pid_t> keepers;
    return keepers;
}

// The keeper's exit code once it has ended, within `waitMs`; -1 while it runs.
int EndOf(pid_t keeper, int waitMs) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(keeper, &status, WNOHANG);
        if (ended == keeper) {
            std::erase(Started(), keeper);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (ended < 0 || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(waitMs)) return -1;
        usleep(5000);
    }
}

// Waits, briefly, for the keeper's word that it holds the clipboard, or for
// its end.
void AwaitAnswer(int fd, KeeperStart& start) {
    pollfd said{fd, POLLIN, 0};
    char answer[16] = {};
    if (poll(&said, 1, kWaitMs) <= 0) return;
    const ssize_t n = read(fd, answer, sizeof answer - 1);
    if (n > 0 && std::string_view(answer, static_cast<std::size_t>(n)) == kKeptLine) {
        start.kept = true;
        return;
    }
    // Its output closed with no word: it has ended, and its code says why.
    start.exitCode = EndOf(start.pid, kWaitMs);
}

}  // namespace

KeeperStart HandOver(const std::string& keeperPath, const std::string& mode, const std::string& argument,
                     const std::string& text) {
    for (const pid_t keeper : std::vector<pid_t>(Started())) EndOf(keeper, 0);
    KeeperStart start;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return start;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return start;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv{const_cast<char*>(keeperPath.c_str()), const_cast<char*>(mode.c_str())};
    if (!argument.empty()) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, keeperPath.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    if (spawned == 0) {
        start.pid = pid;
        Started().push_back(pid);
        WriteAll(in[1], text);
    }
    close(in[1]);
    if (spawned == 0) AwaitAnswer(out[0], start);
    close(out[0]);
    return start;
}

bool StillRunning(pid_t keeper) { return EndOf(keeper, 0) < 0 && kill(keeper, 0) == 0; }

}  // namespace quarvel::keeper
