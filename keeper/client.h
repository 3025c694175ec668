#pragma once

// The program's side of its clipboard keeper (keeper/protocol.h): starting
// it and hearing its answer. POSIX processes and pipes alone; the backend
// says where the keeper is (KeeperPath in the Qt backend).

#include <sys/types.h>

#include <string>

namespace quarvel::keeper {

// A keeper started: whether it said it holds the clipboard, and if it ended
// without saying so, its exit code.
struct KeeperStart {
    pid_t pid = -1;     // -1: it could not be started
    bool kept = false;  // it said it holds the clipboard
    int exitCode = -1;  // it ended with this code; -1: it is still running, or could not be started
};

// Starts the keeper in a session of its own in `mode`, with `argument` after
// it unless empty (keeper/protocol.h), hands it the text on its standard
// input and waits, briefly, for it to say it holds the clipboard, or to end.
// It goes on without the program.
KeeperStart HandOver(const std::string& keeperPath, const std::string& mode, const std::string& argument,
                     const std::string& text);

// Whether a keeper started here still runs.
bool StillRunning(pid_t keeper);

}  // namespace quarvel::keeper
