/*
 * Filters events for the whole application, dropping clicks and keys whose receiver does not lead
 * up to the one allowed window. Other events pass untouched. Two functions move the keyboard as
 * windows come and go, acting only on one that shows and is not waiting to hide.
 */
#include "platform/qt/qt_input_blocker.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include "platform/qt/qt_hide_after_frame.h"
#include "platform/qt/qt_window_system.h"

namespace quarvel::platform::qt {

InputBlocker::InputBlocker(QWidget* allowed) : allowed_(allowed) { qApp->installEventFilter(this); }

InputBlocker::~InputBlocker() { qApp->removeEventFilter(this); }

bool InputBlocker::eventFilter(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            // True would end the event here, before a filter installed earlier on the application
            // saw it.
            if (qobject_cast<QWindow*>(receiver) != nullptr) return false;  // the key catcher's
            return !AllowedTo(receiver);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return !AllowedTo(receiver);
        default:
            return false;
    }
}

// The allowed window, a widget in it, or something of one (a dialog's
// shortcut for Escape is an object of the dialog's).
bool InputBlocker::AllowedTo(const QObject* receiver) const {
    // Null once the allowed window is destroyed: from then on no receiver is allowed.
    if (allowed_ == nullptr) return false;
    if (const auto* window = qobject_cast<const QWindow*>(receiver)) return window == allowed_->windowHandle();
    for (const QObject* object = receiver; object != nullptr; object = object->parent()) {
        // The nearest widget decides: a child that is a window of its own yields itself, and is
        // blocked.
        if (const auto* widget = qobject_cast<const QWidget*>(object)) return widget->window() == allowed_;
    }
    return false;
}

namespace {

bool Shows(const QWidget* window) { return window != nullptr && window->isVisible() && !IsHiding(*window); }

}  // namespace

void TakeKeyboard(QWidget* window) {
    if (!Shows(window) || CurrentWindowSystem() == WindowSystem::Wayland) return;
    window->activateWindow();
}

// TakeKeyboard checks again, so a main window that is null or hidden is left alone.
void GiveKeyboardBack(QWidget* window, QWidget* main) { TakeKeyboard(Shows(window) ? window : main); }

}  // namespace quarvel::platform::qt
