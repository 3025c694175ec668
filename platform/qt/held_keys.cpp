#include "platform/qt/held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <utility>

namespace platform::qt {
namespace {

// How soon a held key is tried again while an action is busy (the clipboard
// waiting for the window system, say) and has no message box open yet.
constexpr int kRetryMs = 10;

// Where a held key goes now: where a key typed now would go. An open message
// box takes it; else the widget with the focus; else (an X server with no
// window manager gives no window the focus back when a dialog closes) the
// window it was typed to, made active so that its access keys answer.
QWidget* Receiver(QWindow* typedTo) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (typedTo == nullptr || window->windowHandle() != typedTo || !window->isVisible()) continue;
        QApplication::setActiveWindow(window);
        return window->focusWidget() ? window->focusWidget() : window;
    }
    return nullptr;
}

}  // namespace

HeldKeys::HeldKeys(std::function<bool()> acting) : acting_(std::move(acting)) { qApp->installEventFilter(this); }

HeldKeys::~HeldKeys() { qApp->removeEventFilter(this); }

void HeldKeys::StartHolding(QWidget* progress) {
    holding_ = true;
    progress_ = progress;
}

void HeldKeys::StopHolding() {
    holding_ = false;
    progress_ = nullptr;
}

void HeldKeys::Release() {
    if (held_.empty() || stepDue_) return;
    releasing_ = true;
    ActNextIn(0);
}

// Whether a key the window system sends to this window now is held.
bool HeldKeys::Holds(const QWindow* window) const {
    if (releasing_) return true;  // behind the held ones
    return holding_ && (progress_ == nullptr || window != progress_->windowHandle());
}

// From the window system, Qt first asks the window whether a key overrides
// a shortcut, then sends it the key. A key to be held is answered "yes", so
// that it does not act as a shortcut now, and taken when it comes.
bool HeldKeys::eventFilter(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* window = qobject_cast<QWindow*>(receiver);
    if (window == nullptr) return false;  // on its way from its window to a widget
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride && actingKey_ != nullptr && key->timestamp() == actingKey_->timestamp() &&
        key->key() == actingKey_->key()) {
        return false;  // asked for the held key acting now: it may act as a shortcut
    }
    if (!Holds(window)) return false;
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    Hold(window, *key);
    return true;
}

void HeldKeys::Hold(QWindow* window, const QKeyEvent& key) {
    // A new event, not a copy: a copy would be spontaneous, and Qt tries a key
    // sent to a widget as a shortcut only when it is not.
    auto held = std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                            key.nativeVirtualKey(), key.nativeModifiers(), key.text(),
                                            key.isAutoRepeat(), key.count(), key.device());
    held->setTimestamp(key.timestamp());
    held_.push_back({window, std::move(held)});
}

void HeldKeys::ActNextIn(int ms) {
    stepDue_ = true;
    QTimer::singleShot(ms, this, [this] {
        stepDue_ = false;
        ActNext();
    });
}

void HeldKeys::ActNext() {
    if (holding_ || held_.empty()) return;  // a held key started a print job: the rest wait for its end
    if (acting_() && QApplication::activeModalWidget() == nullptr) {
        // A held key started an action that is still busy: the next waits
        // for its end, or for its message box.
        ActNextIn(kRetryMs);
        return;
    }
    const Key key = std::move(held_.front());
    held_.pop_front();
    // The next one through the event loop, after this one; behind the last,
    // keys go their own way again.
    if (held_.empty()) releasing_ = false;
    Release();
    QWidget* receiver = Receiver(key.window);
    if (receiver == nullptr) return;
    const QKeyEvent* outer = std::exchange(actingKey_, key.event.get());
    QCoreApplication::sendEvent(receiver, key.event.get());
    actingKey_ = outer;
}

}  // namespace platform::qt
