#pragma once

#include <string>

namespace quarvel::keeper {

// The keeper's Wayland mode: keeps Quarvel's copy on a compositor that offers
// a data-control protocol, from the moment the copy is made. Waits, briefly,
// for the clipboard to hold the copy marked with `token`, takes it over, then
// calls `sayKept` and serves `text` (and `latin1` to X clients asking for
// STRING) until another copy replaces it or the compositor goes; the
// transfers already started then run to their end. Returns the keeper's exit
// code (keeper/protocol.h): done once it has served, not held when the
// clipboard never held the copy (the compositor refused it, or another copy
// came first), no data control when the compositor offers no data-control
// protocol, failed when it cannot be reached.
int KeepOnWayland(const std::string& token, const std::string& text, const std::string& latin1, void (*sayKept)());

// The keeper's Wayland probe: kExitDone when the compositor offers a
// data-control protocol, so that the keeper can serve Quarvel's copies; no
// data control when it offers none; failed when no compositor can be reached.
int ProbeWayland();

}  // namespace quarvel::keeper
