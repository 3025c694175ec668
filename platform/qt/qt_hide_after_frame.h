#pragma once

#include <functional>
#include <memory>

#include <QWidget>

namespace quarvel::platform::qt {

// Hides a window (`hide` does) once the compositor has answered for the last
// frame it showed. Qt 6.4.2's Wayland plugin, Debian 12's, takes that answer on
// a thread of its own and frees it there, and a window hidden on the main
// thread meanwhile frees it a second time: an assertion in libwayland ends the
// program. A box closed by a Return typed as it opens met it now and then. Qt
// 6.8 no longer does (measured in qt_hide_after_frame.cpp): from 6.8 on, as off
// Wayland and for a window not shown, `hide` runs at once; before, on Wayland,
// the wait is a frame, two seconds at the most where the compositor sends no answer (for
// a window it does not show; a busy machine can take longer than a quarter of a
// second over an answer). The window paints nothing meanwhile, and Qt's word
// that an answer has come is taken twice, the first word being possibly for an
// earlier frame. What the user types meanwhile waits, in order, for after the
// hide.
void HideAfterLastFrame(QWidget& window, const std::function<void()>& hide);

// Destroys a window that has hidden; on Wayland before Qt 6.8 only once sixteen
// more have come to be destroyed. Qt 6.4.2's Wayland thread may still be
// finishing with the answer for the window's last frame, inside the window's
// own data, when the main thread has hidden the window (a busy machine ended
// the program so, in the window's freed mutex, with the next box destroyed).
void Retire(std::unique_ptr<QWidget> window);

// Whether the window waits so to hide: it still shows, but is closed to the
// user's keys (a box closing is no box in front, qt_key_catcher.h).
bool IsHiding(const QWidget& window);

// The window the user works in, for a new box or print window to open over:
// the active one, unless it has closed or is closing (Qt may still count a
// closed box active on Wayland, and a retired box is destroyed later with
// what it holds); nullptr if none.
QWidget* WorkingWindow();

// A window of Qt's that hides so, however it is hidden: by hide() or close(),
// by a box's button, or by a progress dialog that has reached its end.
template <typename Window>
class HidesAfterLastFrame : public Window {
public:
    using Window::Window;

    void setVisible(bool visible) override {
        if (visible || !this->isVisible()) {
            Window::setVisible(visible);
            return;
        }
        if (IsHiding(*this)) return;  // asked again while it waits: it hides then
        HideAfterLastFrame(*this, [this] { Window::setVisible(false); });
    }
};

}  // namespace quarvel::platform::qt
