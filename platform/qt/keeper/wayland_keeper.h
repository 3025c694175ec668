#pragma once

#include <string>

// The keeper's Wayland mode: keeps Quarvel's copy on a compositor that offers
// a data-control protocol. Takes the clipboard only while it still holds the
// copy marked with `token`, then calls `sayKept` and serves `text` (and
// `latin1` to X clients asking for STRING) until another copy replaces it or
// the compositor goes. Returns the keeper's exit code: 0 once it has served
// or had nothing to keep, 3 when the compositor offers no data-control
// protocol, 1 when it cannot be reached.
int KeepOnWayland(const std::string& token, const std::string& text, const std::string& latin1, void (*sayKept)());

// Whether the clipboard holds the copy marked with `token`, as the
// compositor says within a second: exit code 0 when it does, 4 when it does
// not, 3 or 1 as above when the keeper cannot tell.
int ClipboardHolds(const std::string& token);
