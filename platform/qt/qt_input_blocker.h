#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quarvel::platform::qt {

// Takes the user's clicks and keys away from every window but one for as
// long as it lives, as a modal window would; the
// windows still repaint and can be closed. Input from the window system
// reaches a window's QWindow before its widgets: the allowed window's own is
// let through too, and keys at that level are left to the key catcher
// (KeyCatcher), which holds them.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(QWidget* allowed);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool AllowedTo(const QObject* receiver) const;

    QPointer<QWidget> allowed_;
};

// A box or a print job's window takes the keyboard as it shows, with or
// without a window manager: an X server with none gives a new window no
// focus of its own. On Wayland the compositor gives it, and there Qt's own
// request for it can fail hard (Qt 6.4, on a window whose surface it is
// still making), so it is not asked.
void TakeKeyboard(QWidget* window);

// The window that had the keyboard before a box or a print job's window took
// it has it again, as on Windows; the main window where that one is gone (a
// box over a job's window that has closed meanwhile). An X server with no
// window manager gives it to no window when they close; on Wayland the
// compositor gives it back itself, and is not asked (as above).
void GiveKeyboardBack(QWidget* window, QWidget* main);

}  // namespace quarvel::platform::qt
