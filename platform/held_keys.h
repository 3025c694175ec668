#pragma once

// Keys act in the order typed, one thing at a time, at any pace, as they do
// through the Windows message queue. While an action runs (a click's
// handler, with the waits it makes: the clipboard's check with the window
// system, a print job, a message box), the keys typed to the program's
// windows are held in one queue and handed on in order, one at a time, each
// once the keys before it have acted and the actions they started have
// opened a message box or ended: to the message box in front, as if the
// action had run at once and its box had been there when the key was typed
// (Alt+A then Return, however fast, copies and closes the confirmation);
// with no box in front, once no action runs, to the control that has the
// focus.
// A print job is an action that takes long, and shows it: the keys typed
// while an action that prints runs are the main window's, and act once that
// action has ended, its error message included (Alt+P then Alt+A prints,
// then copies); of the keys that reach its box meanwhile, those a box does
// not answer are held too (Alt+A, come to a print's error box, copies once
// the box is closed). Keys typed to the box in front act there at once,
// unless held keys come before them. Keys typed to a print job's progress
// window, once it shows with the keyboard, are its own and act there at once,
// as a modal dialog's are: Escape, or Space or Return on Cancel, cancels the
// job; Tab stays in it. Those typed before it showed went to the main window,
// and are held as above. A key that closes the window it is typed to, typed
// to the main window, is never held: it closes the program at once, as the
// window's frame does, a print job under way cancelled (held behind a job
// its print server keeps waiting, it would let the job print first).
//
// The rule is written here once, and the desktop holds it, telling it when
// an action starts, when it prints and when it ends (platform/desktop.h).
// Each backend hands in how it catches a key, where it was typed, what is in
// front, how a held key is given to where a key typed now would go, and how
// time is kept (HeldKeys::Backend).

#include <cstddef>
#include <deque>
#include <memory>

namespace quarvel::platform {

// What the rule needs to know of a key.
enum class Key {
    Escape,  // closes a box
    BoxKey,  // Return, Enter, Space, Tab: what a message box answers besides
    Other,   // a letter, an access key, an arrow, a modifier: the main window's
    Close,   // closes the window it is typed to (Alt+F4 on Windows)
};

// Where the window system gave a key.
enum class TypedTo {
    Program,   // one of the program's windows
    Box,       // the message box in front
    Progress,  // a print job's progress window
};

// A key held, as the backend caught it: whatever the backend needs to give
// it again, and, from the rule, the action it waits for.
class HeldKey {
public:
    HeldKey() = default;
    virtual ~HeldKey() = default;
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    friend class HeldKeys;
    unsigned waitsFor_ = 0;  // the action that prints, typed while it ran; 0: none
};

class HeldKeys {
public:
    // What a backend does for the rule.
    class Backend {
    public:
        virtual ~Backend() = default;
        // An action runs (Desktop::Acting).
        virtual bool Acting() const = 0;
        // A message box is in front.
        virtual bool BoxInFront() const = 0;
        // A key given again has not yet been taken by its window.
        virtual bool Replaying() const = 0;
        // Gives the key to where a key typed now would go: the box in front,
        // else the control that has the focus.
        virtual void Replay(std::unique_ptr<HeldKey> key) = 0;
        // Calls Step() after `ms` milliseconds, through the event loop that
        // runs then, a message box's too; a call replaces one still due.
        virtual void StepIn(int ms) = 0;
        // An action has started; it has ended, and the held keys go on: a
        // backend that watches the keys only while it must starts or stops.
        virtual void OnActionStart() {}
        virtual void OnActionEnd() {}
    };

    // How soon a held key that has to wait is tried again.
    static constexpr int kRetryMs = 10;

    explicit HeldKeys(Backend& backend) : backend_(backend) {}

    // The desktop tells (Desktop::Act, Desktop::DefaultPrinter): an action
    // starts; it prints (it asks for the printer, before any job or error);
    // it has ended, and the held keys go on.
    void ActionStarts();
    void PrintStarts();
    void ActionEnded();

    // Whether a key the window system gives now, where it was typed, is to
    // be held rather than let through.
    bool Holds(TypedTo to, Key key) const;
    // Holds the key, at the end of the queue.
    void Hold(std::unique_ptr<HeldKey> key);
    // The backend's timer: the next held key goes on, or waits.
    void Step();

    std::size_t Count() const { return held_.size(); }

private:
    bool WaitsForItsAction(const HeldKey& key) const;
    bool Printing() const;
    void GoOn();
    void StepLater(int ms);

    Backend& backend_;
    std::deque<std::unique_ptr<HeldKey>> held_;
    unsigned action_ = 0;    // the number of the action that runs, or ran last
    unsigned printing_ = 0;  // the number of the last action that printed
    bool stepDue_ = false;
};

}  // namespace quarvel::platform
