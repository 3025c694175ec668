#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/held_keys.h"

class QKeyEvent;

namespace quarvel::platform::qt {

// Makes `window` Qt's active window at once, the one whose access keys
// answer, whatever the window system has said so far.
void MakeActiveWindow(QWidget* window);

// How Qt catches, gives again and times the keys held while an action runs
// (platform/held_keys.h, the rule). Keys are caught where the window system
// delivers them, at a window's QWindow, before any widget sees them or Qt
// itself drops them; on X11, one for a window already gone is first made
// the main window's. The message boxes of this backend are not modal to Qt
// (a modal box would have Qt drop the keys typed to the window it blocks,
// before anything sees them): an input blocker keeps the other windows from
// taking input, and the keys typed to them meanwhile are held here and given
// to the box in order.
class KeyCatcher final : public QObject, public HeldKeys::Backend {
public:
    // `acting` says whether an action runs (Desktop::Acting).
    explicit KeyCatcher(std::function<bool()> acting);
    ~KeyCatcher() override;
    KeyCatcher(const KeyCatcher&) = delete;
    KeyCatcher& operator=(const KeyCatcher&) = delete;

    // The main window: held keys go there when the window they were typed
    // to has gone.
    void SetMain(QWidget* main) { main_ = main; }
    QWidget* Main() const { return main_; }
    // The message box in front, while it is open; none when it closes.
    void SetBox(QWidget* box) { box_ = box; }
    // The print job's progress window, while the job runs.
    void SetProgress(QWidget* progress) { progress_ = progress; }
    // Catches keys from now on, held by the rule (the desktop's).
    void CatchFor(HeldKeys& rule);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool Acting() const override { return acting_(); }
    bool BoxInFront() const override;
    bool Replaying() const override { return false; }  // a key given again acts at once
    void Replay(std::unique_ptr<HeldKey> key) override;
    void StepIn(int ms) override { step_.start(ms); }

    // An X key event for a window the program has destroyed since the X
    // server sent it.
    class KeysToGoneWindows final : public QAbstractNativeEventFilter {
    public:
        explicit KeysToGoneWindows(const KeyCatcher& catcher) : catcher_(catcher) {}
        bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    private:
        const KeyCatcher& catcher_;
    };

    bool Stray() const;
    TypedTo Where(const QWindow* window) const;
    QWidget* Receiver(QWindow* typedTo) const;
    static bool ActsAsShortcut(QWidget* receiver, const QKeyEvent& key);

    std::function<bool()> acting_;
    HeldKeys* rule_ = nullptr;
    QTimer step_;
    KeysToGoneWindows keysToGoneWindows_{*this};
    QPointer<QWidget> main_, box_, progress_;
    const QKeyEvent* actingKey_ = nullptr;  // the held key acting now
};

}  // namespace quarvel::platform::qt
