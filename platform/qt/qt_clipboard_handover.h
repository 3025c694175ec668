#pragma once

namespace quarvel::platform::qt {

// As the program ends: keeps the text it put on the clipboard there after
// it, as Windows does.
// - On X11, where a clipboard manager runs, it is asked to save the
//   clipboard (SAVE_TARGETS) and given a second to say it has; where none
//   runs, or it does not answer, or the X server is a Wayland compositor's
//   (XWayland, whose manager says "saved" and keeps nothing), the program's
//   clipboard keeper (keeper/) takes the clipboard over before the program
//   ends, so that it is never empty, and serves it until another program
//   takes it.
// - On Wayland nothing is left to do: the keeper has held the copy since it
//   was made (qt_clipboard.h), or the compositor keeps it itself (GNOME's).
// Nothing is kept when another program has taken the clipboard already.
void KeepClipboardAtEnd();

}  // namespace quarvel::platform::qt
