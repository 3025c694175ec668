#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <functional>
#include <memory>

class QKeyEvent;

namespace platform::qt {

// Keys act in the order typed, one thing at a time. A key typed while an
// action runs a print job, to any window but the job's progress, is held,
// and acts once that action has ended, its error message included: Alt+P
// then Alt+A prints, then copies. (The other waits of an action, the
// clipboard's, leave the user's input queued in Qt until they end.) Keys typed while held ones
// remain join the end of the line. Held keys act one at a time, each where a
// key typed then would go, so that one that opens a message box has it open
// before the next, which can close it.
//
// What Qt drops before any of this sees it, Quarvel cannot hold: a key that
// reaches a window a message box already blocks, in the moment before the
// window system hands the box the keyboard.
class HeldKeys final : public QObject {
public:
    // `acting` says whether an action runs (Desktop::Acting): a held key
    // that starts one has the next wait for its end or its message box.
    explicit HeldKeys(std::function<bool()> acting);
    ~HeldKeys() override;
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // While a print job runs, keys typed to any window but its progress are
    // held, and none of the held keys acts.
    void StartHolding(QWidget* progress);
    void StopHolding();
    // The action has ended: the held keys act, through the event loop.
    void Release();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Key {
        QPointer<QWindow> window;
        std::unique_ptr<QKeyEvent> event;
    };

    bool Holds(const QWindow* window) const;
    void Hold(QWindow* window, const QKeyEvent& key);
    void ActNext();
    void ActNextIn(int ms);

    std::function<bool()> acting_;
    std::deque<Key> held_;
    const QKeyEvent* actingKey_ = nullptr;  // the held key acting now
    bool holding_ = false;
    QPointer<QWidget> progress_;
    bool releasing_ = false;
    bool stepDue_ = false;
};

}  // namespace platform::qt
