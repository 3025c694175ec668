#include "platform/qt/qt_key_catcher.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdint>
#include <utility>

#include <xcb/xcb.h>

#include "platform/qt/qt_hide_after_frame.h"

#include <qpa/qwindowsysteminterface.h>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtWidgets/private/qapplication_p.h>
#endif

namespace quarvel::platform::qt {
namespace {

// Whether the X window is one of the program's windows that Qt has now.
bool QtHasWindow(xcb_window_t id) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() != nullptr && window->winId() == id) return true;
    }
    return false;
}

Key KeyOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return Key::BoxKey;
        default:
            return Key::Other;
    }
}

// A key as the window system gave it, to give again.
class QtHeldKey final : public HeldKey {
public:
    QtHeldKey(QWindow* window, const QKeyEvent& key)
        : window_(window),
          // A new event, not a copy: a copy would be spontaneous, and Qt
          // tries a key sent to a widget as a shortcut only when it is not.
          event_(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                 key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count(), key.device()) {
        event_.setTimestamp(key.timestamp());
    }

    QWindow* Window() const { return window_; }
    QKeyEvent& Event() { return event_; }

private:
    QPointer<QWindow> window_;
    QKeyEvent event_;
};

}  // namespace

// Qt 6.5 made this call its own: QWidget::activateWindow, which it offers
// instead, only asks the window system, and the window becomes active once
// that has answered, after the key given now.
void MakeActiveWindow(QWidget* window) {
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    QApplication::setActiveWindow(window);
#else
    QApplicationPrivate::setActiveWindow(window);
#endif
}

KeyCatcher::KeyCatcher(std::function<bool()> acting) : acting_(std::move(acting)) {
    step_.setSingleShot(true);
    QObject::connect(&step_, &QTimer::timeout, this, [this] { rule_->Step(); });
}

void KeyCatcher::CatchFor(HeldKeys& rule) {
    rule_ = &rule;
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(&keysToGoneWindows_);
}

KeyCatcher::~KeyCatcher() {
    qApp->removeNativeEventFilter(&keysToGoneWindows_);
    qApp->removeEventFilter(this);
}

// A key the X server gave a window that took the keyboard (a box), while
// the program was already closing it: Qt reads it once the window is gone,
// and drops it unseen (a fast typist's Alt+Q, typed as held keys closed the
// copy's confirmation, quit nothing). It was typed to the program, and is
// made the main window's, where the keys after it go: from there it is
// caught, held or let through as any key is. Only Qt's X11 plugin gives
// events of this type.
bool KeyCatcher::KeysToGoneWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const auto type = static_cast<std::uint8_t>(event->response_type & ~0x80);
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    QWidget* main = catcher_.main_;
    if (main == nullptr || main->windowHandle() == nullptr || main->windowHandle()->handle() == nullptr) return false;
    // Press and release share one layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (QtHasWindow(key->event)) return false;
    key->event = static_cast<xcb_window_t>(main->winId());
    key->child = XCB_NONE;
    return false;  // Qt goes on with it
}

// A box that waits to hide (qt_hide_after_frame.h) is closed already.
bool KeyCatcher::BoxInFront() const { return box_ != nullptr && box_->isVisible() && !IsHiding(*box_); }

TypedTo KeyCatcher::Where(const QWindow* window) const {
    if (BoxInFront() && window == box_->windowHandle()) return TypedTo::Box;
    if (progress_ != nullptr && window == progress_->windowHandle()) return TypedTo::Progress;
    return TypedTo::Program;
}

// A key the window system gave while Qt's focus is on no window of ours, or
// on one Qt has hidden: Qt has not yet caught up with the window system (on
// Wayland it moves its focus only once a round trip after the keyboard's
// arrival returns, and keys typed at once come before; a busy compositor
// still gives a box's keys after Qt has closed it; on a busy X server with
// no window manager, the focus given back to the main window as a box or a
// job's window closes can reach Qt after the next keys). Qt would drop such
// a key, or not try it as an access key: it is held, and given where a key
// typed now would go. A key while Qt's focus is on a window that shows (the
// print's progress given Escape, a popup menu) Qt delivers as it is.
bool KeyCatcher::Stray() const {
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus == nullptr || !focus->isVisible();
}

// From the window system, Qt first asks the window whether a key overrides
// a shortcut, then sends it the key. A key to be held is answered "yes", so
// that it does not act as a shortcut now, and taken when it comes.
bool KeyCatcher::eventFilter(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* window = qobject_cast<QWindow*>(receiver);
    if (window == nullptr) return false;  // on its way from its window to a widget
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride && actingKey_ != nullptr && key->timestamp() == actingKey_->timestamp() &&
        key->key() == actingKey_->key()) {
        return false;  // asked for the held key acting now: it may act as a shortcut
    }
    if (!Stray() && !rule_->Holds(Where(window), KeyOf(*key))) return false;
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    rule_->Hold(std::make_unique<QtHeldKey>(window, *key));
    return true;
}

// Where a key typed now would go, as Qt itself sends it: a menu that shows,
// before any window; the box in front; else the widget with the focus, if it
// shows (not a button of a box just closed); else (an X server with no
// window manager gives no window the focus back when a box closes; Qt's
// focus may be on none yet) the window it was typed to, or the main window,
// made active so that its access keys answer.
QWidget* KeyCatcher::Receiver(QWindow* typedTo) const {
    if (QWidget* menu = QApplication::activePopupWidget(); menu != nullptr) {
        return menu->focusWidget() != nullptr ? menu->focusWidget() : menu;
    }
    if (BoxInFront()) return box_->focusWidget() != nullptr ? box_->focusWidget() : box_.data();
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus->isVisible()) return focus;
    QWidget* window = main_;
    for (QWidget* each : QApplication::topLevelWidgets()) {
        if (typedTo != nullptr && each->windowHandle() == typedTo && each->isVisible()) window = each;
    }
    if (window == nullptr || !window->isVisible()) return nullptr;
    MakeActiveWindow(window);
    return window->focusWidget() != nullptr ? window->focusWidget() : window;
}

// A key given again is first tried as a shortcut, as the window system's
// key was, by the key it was: its code on the keyboard, from which Qt takes
// the letter of each layout (Alt+A typed as Alt+ф while a Russian layout is
// active). A key sent to a widget is tried only by its symbol, which is no
// access key's.
bool KeyCatcher::ActsAsShortcut(QWidget* receiver, const QKeyEvent& key) {
    if (key.type() != QEvent::KeyPress) return false;
    QWindow* window = receiver->window()->windowHandle();
    if (window == nullptr) return false;
    // Everything the window system said of the key.
    const ulong time = key.timestamp();
    const int code = key.key();
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    const quint32 scanCode = key.nativeScanCode();
    const quint32 virtualKey = key.nativeVirtualKey();
    const quint32 native = key.nativeModifiers();
    const auto count = static_cast<ushort>(key.count());
    using Qpa = QWindowSystemInterface;
    return Qpa::handleShortcutEvent(window, time, code, modifiers, scanCode, virtualKey, native, key.text(),
                                    key.isAutoRepeat(), count);
}

void KeyCatcher::Replay(std::unique_ptr<HeldKey> held) {
    auto& key = static_cast<QtHeldKey&>(*held);
    QWidget* receiver = Receiver(key.Window());
    if (receiver == nullptr) return;
    const QKeyEvent* outer = std::exchange(actingKey_, &key.Event());
    if (!ActsAsShortcut(receiver, key.Event())) QCoreApplication::sendEvent(receiver, &key.Event());
    actingKey_ = outer;
}

}  // namespace quarvel::platform::qt
