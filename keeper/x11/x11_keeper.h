#pragma once

#include <cstdint>
#include <string>

namespace quarvel::keeper {

// The keeper's X11 mode.

// Takes the clipboard over from the window `owner`, and from no other, then
// calls `sayKept` and serves `text` (and `latin1` to clients asking for
// STRING or TEXT) until another program takes the clipboard or the X session ends.
// Returns the keeper's exit code (keeper/protocol.h): done when it has served
// or had nothing to keep, failed when the X server cannot be reached.
int KeepOnX11(std::uint32_t owner, const std::string& text, const std::string& latin1, void (*sayKept)());

}  // namespace quarvel::keeper
