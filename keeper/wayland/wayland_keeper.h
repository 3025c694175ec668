#pragma once

#include <string>

// The keeper's Wayland mode: keeps Quarvel's copy on a compositor that offers
// a data-control protocol. Takes the clipboard only while it still holds the
// copy marked with `token`, then calls `sayKept` and serves `text` (and
// `latin1` to X clients asking for STRING) until another copy replaces it or
// the compositor goes. Returns the keeper's exit code (keeper/protocol.h):
// done once it has served or had nothing to keep, no data control when the
// compositor offers no data-control protocol, failed when it cannot be
// reached.
int KeepOnWayland(const std::string& token, const std::string& text, const std::string& latin1, void (*sayKept)());

// Whether the clipboard holds the copy marked with `token`, as the
// compositor says within a second: exit code done when it does, not held
// when it does not, no data control or failed as above when the keeper
// cannot tell.
int ClipboardHolds(const std::string& token);
