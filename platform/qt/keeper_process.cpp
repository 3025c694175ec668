/*
 * Runs the clipboard keeper as a separate process and talks to it through pipes or its exit code.
 * HandOver sends the text, closes that pipe so that the keeper sees its end, waits up to two
 * seconds for an answer and leaves the keeper running. AskKeeperWhetherHeld instead waits for the
 * process to end and returns its exit code.
 */
#include "platform/qt/keeper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <vector>

#include "keeper/protocol.h"

extern char** environ;

namespace platform::qt {
namespace {

constexpr int kWaitMs = 2000;  // for the keeper to say it holds the clipboard, or to answer

// Writes all of the text to the keeper; one that ends early is no reason to
// stop the program ending.
void WriteAll(int fd, const std::string& text) {
    // Ignored for the whole process during the writes: SIGPIPE from a keeper that has exited would
    // end this program, whereas now write fails and the loop stops.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    signal(SIGPIPE, previous);
}

// Waits, briefly, for the keeper's word that it holds the clipboard.
void WaitUntilKept(int fd) {
    pollfd said{fd, POLLIN, 0};
    char answer[8] = {};
    // A hangup wakes poll too, so a keeper that exits silently ends the wait early.
    if (poll(&said, 1, kWaitMs) > 0) (void)!read(fd, answer, sizeof answer - 1);
}

}  // namespace

std::string KeeperPath() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("."), QStringLiteral(QUARVEL_LIBEXEC_DIR_FROM_BIN)}) {
        const QString path = QDir::cleanPath(programFolder.filePath(folder + "/" + keeper::kProgramFile));
        if (access(path.toLocal8Bit().constData(), X_OK) == 0) return path.toStdString();
    }
    return {};
}

void HandOver(const std::string& keeperPath, const std::string& mode, const std::string& token,
              const std::string& text) {
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of the keeper; the copies dup2 makes below lack
    // the flag and stay open as its standard input and output.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv{const_cast<char*>(keeperPath.c_str()), const_cast<char*>(mode.c_str())};
    if (!token.empty()) argv.push_back(const_cast<char*>(token.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, keeperPath.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // Closed before writing and waiting: while this process held out[1], the keeper's exit would
    // not show as end of file on out[0].
    close(in[0]);
    close(out[1]);
    if (spawned == 0) WriteAll(in[1], text);
    close(in[1]);
    // It goes on without us; its exit is reaped by the system.
    if (spawned == 0) WaitUntilKept(out[0]);
    close(out[0]);
}

int AskKeeperWhetherHeld(const std::string& keeperPath, const std::string& token) {
    char* argv[] = {const_cast<char*>(keeperPath.c_str()), const_cast<char*>(keeper::kWaylandHolds),
                    const_cast<char*>(token.c_str()), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, keeperPath.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    // 0 means the keeper still runs, so this looks every 5 ms and blocks the caller meanwhile.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > kWaitMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(5000);
    }
    // Exit codes run from 0 to 255, so -1 cannot be mistaken for one; death by a signal gives -1
    // too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::qt
