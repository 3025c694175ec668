#pragma once

// The copy on Linux: the clipboard set through Qt, and asked afterwards
// whether it took the copy. What keeps it after the program ends:
// clipboard_handover.h.

#include <QString>
#include <string>

struct xcb_connection_t;

namespace platform::qt {

// Puts the text on the clipboard. On Wayland the copy also carries a mark of
// its own (a private MIME type with a fresh token), by which the keeper and
// the check below know it as this copy.
void SetClipboard(const QString& text);

// After a copy: "" when the clipboard is still the program's a moment later
// (a tenth of a second, events heard meanwhile), as the X server or the
// Wayland compositor says; else why not. Where neither can be asked, "".
std::string WhyClipboardNotHeld();

// The window system the program runs on: Qt's own connection to the X
// server, none off X11 (Wayland, or Qt's offscreen platform, which may offer
// the interface with no server); or a Wayland compositor.
xcb_connection_t* XConnection();
bool OnWayland();

// The mark of the program's last copy on Wayland; empty before the first.
const std::string& CopyToken();

}  // namespace platform::qt
