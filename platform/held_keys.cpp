#include "platform/held_keys.h"

#include <utility>

namespace quarvel::platform {

void HeldKeys::ActionStarts() {
    ++action_;
    backend_.OnActionStart();
}

void HeldKeys::PrintStarts() { printing_ = action_; }

void HeldKeys::ActionEnded() {
    GoOn();
    backend_.OnActionEnd();
}

bool HeldKeys::Holds(TypedTo to, Key key) const {
    // Typed to the print's progress window, once it shows with the keyboard:
    // its own, as a modal dialog's are (Escape, or Space or Return on
    // Cancel, cancels; Tab stays in it), at once, even behind held keys.
    if (to == TypedTo::Progress) return false;
    // Closing the program: at once, whatever runs.
    if (to == TypedTo::Program && key == Key::Close) return false;
    const bool queued = !held_.empty() || backend_.Replaying();
    if (to == TypedTo::Box) {
        // Behind held keys, unless the first one waits for the action whose
        // box this is: the box's own keys go to it meanwhile, or it would
        // never close.
        if (queued && !WaitsForItsAction(*held_.front())) return true;
        // While an action that prints runs, what a box does not answer is the
        // main window's, wherever the window system gave it.
        return Printing() && key == Key::Other;
    }
    return queued || backend_.Acting();
}

bool HeldKeys::Printing() const { return backend_.Acting() && printing_ == action_; }

void HeldKeys::Hold(std::unique_ptr<HeldKey> key) {
    if (Printing()) key->waitsFor_ = action_;
    held_.push_back(std::move(key));
    GoOn();
}

// Typed while an action that prints ran, which runs still.
bool HeldKeys::WaitsForItsAction(const HeldKey& key) const {
    return key.waitsFor_ != 0 && key.waitsFor_ == action_ && backend_.Acting();
}

void HeldKeys::GoOn() {
    if (!held_.empty() && !stepDue_) StepLater(0);
}

void HeldKeys::StepLater(int ms) {
    stepDue_ = true;
    backend_.StepIn(ms);
}

void HeldKeys::Step() {
    stepDue_ = false;
    if (held_.empty()) return;
    // The key given last has not acted yet; or the first one waits for the
    // action it was typed in to end; or, with no box in front, for the
    // action under way to open one or end.
    if (backend_.Replaying() || WaitsForItsAction(*held_.front()) || (!backend_.BoxInFront() && backend_.Acting())) {
        StepLater(kRetryMs);
        return;
    }
    std::unique_ptr<HeldKey> key = std::move(held_.front());
    held_.pop_front();
    // The next key's step is due before this one acts: the action it starts
    // may run an event loop of its own (its message box's), in which the
    // next key's turn comes.
    GoOn();
    backend_.Replay(std::move(key));
    GoOn();
}

}  // namespace quarvel::platform
