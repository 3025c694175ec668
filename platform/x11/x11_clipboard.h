#pragma once

// What the program asks the X server about the clipboard, with no toolkit:
// the backend hands in its own connection, and a way to keep its events
// flowing while a question waits for an answer.

#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace quarvel::platform::x11 {

// Whether a window of this connection owns the clipboard: its ids share the
// connection's base.
bool ConnectionOwnsClipboard(xcb_connection_t* x);

// The window that owns the clipboard; 0 when nobody does.
std::uint32_t ClipboardOwner(xcb_connection_t* x);

// Whether a clipboard manager runs (someone owns CLIPBOARD_MANAGER).
bool ClipboardManagerRuns(xcb_connection_t* x);

// Asks the clipboard manager to save the clipboard now (SAVE_TARGETS), on a
// connection of its own, calling `pump` meanwhile so that the clipboard's
// owner can answer the manager. True once the manager says it has saved it,
// within `waitMs`.
bool SavedByClipboardManager(int waitMs, const std::function<void()>& pump);

}  // namespace quarvel::platform::x11
