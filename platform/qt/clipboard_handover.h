#pragma once

namespace platform::qt {

// As the program ends: keeps the text it put on the X clipboard there after
// it, as Windows does. Where a clipboard manager runs, it is asked to save
// the clipboard (SAVE_TARGETS) and given a second to say it has; where none
// runs, or it does not answer, a small process of the program's own
// (quarvel-clipboard-keeper) takes the clipboard over before the program
// ends, so that it is never empty, and serves it until another program
// takes it. Nothing is kept when another program has taken the clipboard
// already, or off X11 (under Wayland the compositor decides what becomes of
// a client's selection).
void KeepClipboardAtEnd();

// On X11, after a copy: whether the clipboard is still the program's a
// moment later (a tenth of a second, events heard meanwhile), as the X
// server says. Elsewhere, true.
bool StillHoldsClipboard();

}  // namespace platform::qt
