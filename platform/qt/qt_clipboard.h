#pragma once

// The copy on Linux: the clipboard set through Qt, or on Wayland through the
// program's keeper, and asked afterwards whether it took the copy. What
// keeps an X11 copy after the program ends: qt_clipboard_handover.h.

#include <QString>
#include <string>

struct xcb_connection_t;

namespace quarvel::platform::qt {

// Puts the text on the clipboard: "" once the window system holds it, else
// why not, and nothing is confirmed.
// - On X11 the program serves the copy (Qt's transfers in pieces never block
//   it); a moment later (a tenth of a second, events heard meanwhile) the X
//   server says whether the clipboard is still the program's.
// - On Wayland Qt's offer carries only a mark of the copy's own (a private
//   MIME type with a fresh token), which the compositor takes only as the
//   answer to a key or click; the keeper takes the clipboard over from it at
//   once and serves the text, with writes that never wait for a reader, so
//   that no reader can stall the window. Where the compositor offers no
//   data-control protocol (GNOME's keeps a copy itself), Qt serves it.
// - A text larger than the keeper takes (keeper::kMaxText) is refused, on
//   either: it could not be kept after the program ends.
std::string SetClipboard(const QString& text);

// Qt's own connection to the X server; none off X11 (Wayland, or Qt's
// offscreen platform, which may offer the interface with no server).
xcb_connection_t* XConnection();

// What keeps the program's copies on the clipboard after it ends, decided
// once, when first asked, and used both at each copy and as the program
// ends:
enum class ClipboardKeeping {
    // No window system's clipboard (Qt's offscreen platform): Qt alone.
    Nothing,
    // X11: Qt serves each copy; as the program ends a clipboard manager or
    // the keeper takes it over (qt_clipboard_handover.h).
    X11AtEnd,
    // Wayland, with a data-control protocol: the keeper serves each copy
    // from the moment it is made.
    WaylandKeeper,
    // Wayland without one (GNOME): Qt serves each copy, and the compositor
    // keeps it. Its offer is made once, with the text: a compositor may ignore
    // a second offer that answers the same key (GNOME's does), and the
    // clipboard would then lose the copy while the program confirmed it.
    WaylandCompositor,
};
ClipboardKeeping CopiesKeptBy();

// The clipboard's keeper (keeper/client.h) beside the program (as built), or
// where it is installed, relative to the program's folder; empty when
// neither has it.
std::string KeeperPath();

}  // namespace quarvel::platform::qt
