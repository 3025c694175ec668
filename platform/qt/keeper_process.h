#pragma once

// The program's side of its clipboard keeper (keeper/protocol.h): finding
// it, starting it and hearing its answer.

#include <string>

namespace platform::qt {

// The keeper beside the program (as built), or where it is installed,
// relative to the program's folder; empty when neither has it.
std::string KeeperPath();

// Starts the keeper in a session of its own with these arguments, hands it
// the text on its standard input and waits, briefly, for it to say it holds
// the clipboard. It goes on without the program.
void HandOver(const std::string& keeperPath, const std::string& mode, const std::string& token,
              const std::string& text);

// The keeper asked whether the clipboard holds the copy marked with `token`:
// its exit code, or -1 when it could not be run or did not answer in time.
int AskKeeperWhetherHeld(const std::string& keeperPath, const std::string& token);

}  // namespace platform::qt
