#include "platform/win32/win32_held_keys.h"

#include <utility>

namespace platform::win32 {
namespace {

// How soon a held key is tried again while an action is busy and has no
// message box open yet.
constexpr UINT kRetryMs = 10;

// The thread's hook reaches the HeldKeys that set it through this.
HeldKeys* current = nullptr;

bool IsKey(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// Where a key typed now would go: the window with the focus, else the
// active window (which then takes keys as system keys), else (an X server
// with no window manager may leave no window active when a box closes) the
// window it was typed to.
HWND Receiver(HWND typedTo) {
    if (HWND focus = GetFocus()) return focus;
    if (HWND active = GetActiveWindow()) return active;
    return IsWindow(typedTo) ? GetAncestor(typedTo, GA_ROOT) : nullptr;
}

}  // namespace

HeldKeys::HeldKeys(std::function<bool()> acting, std::function<bool(HWND)> ours)
    : acting_(std::move(acting)), ours_(std::move(ours)) {}

HeldKeys::~HeldKeys() {
    held_.clear();
    holding_ = keyPosted_ = false;
    UnhookWhenIdle();
}

// The hook is set only while there are keys to hold or held keys to act:
// ordinary typing does not pass through it.
void HeldKeys::Hook() {
    if (hook_ != nullptr) return;
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &HeldKeys::OnMessage, nullptr, GetCurrentThreadId());
    if (hook_ != nullptr) current = this;
}

void HeldKeys::UnhookWhenIdle() {
    if (hook_ == nullptr || holding_ || keyPosted_ || !held_.empty()) return;
    if (stepDue_ != 0) {  // nothing left to act
        KillTimer(nullptr, stepDue_);
        stepDue_ = 0;
    }
    UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    current = nullptr;
}

void HeldKeys::StartHolding(HWND progress) {
    holding_ = true;
    progress_ = progress;
    Hook();
}

void HeldKeys::StopHolding() {
    holding_ = false;
    progress_ = nullptr;
    UnhookWhenIdle();
}

void HeldKeys::Release() {
    if (held_.empty() || stepDue_ != 0) return;
    releasing_ = true;
    ActNextIn(0);
}

// Whether a key the window system gives this window now is held.
bool HeldKeys::Holds(HWND window) const {
    if (releasing_ || keyPosted_) return true;  // behind the held ones
    return holding_ && (progress_ == nullptr || GetAncestor(window, GA_ROOT) != progress_);
}

LRESULT CALLBACK HeldKeys::OnMessage(int code, WPARAM removed, LPARAM message) {
    if (code == HC_ACTION && removed == PM_REMOVE && current != nullptr)
        current->Take(*reinterpret_cast<MSG*>(message));
    return CallNextHookEx(nullptr, code, removed, message);
}

// Sees every message a loop of the thread takes from the queue. A key to be
// held is kept, and the loop is given nothing in its place.
void HeldKeys::Take(MSG& message) {
    if (!IsKey(message.message)) return;
    if (keyPosted_ && message.message == postedKey_.message.message && message.wParam == postedKey_.message.wParam &&
        message.lParam == postedKey_.message.lParam) {
        // The held key acting now: with the keyboard as it was typed, so that
        // Ctrl and Shift and the characters it makes are as they were.
        keyPosted_ = false;
        SetKeyboardState(postedKey_.state.data());
        UnhookWhenIdle();
        return;
    }
    if (!Holds(message.hwnd)) return;
    Key key{message, {}};
    GetKeyboardState(key.state.data());
    held_.push_back(key);
    message.message = WM_NULL;
    if (!holding_) Release();  // typed behind held keys that are acting: its turn comes
}

void HeldKeys::ActNextIn(UINT ms) {
    // A thread timer: any loop of the thread runs it, a message box's too.
    // Its message comes only when no posted message or input is waiting, so
    // the key posted before it has been taken and has acted.
    stepDue_ = SetTimer(nullptr, 0, ms, &HeldKeys::OnTimer);
}

void CALLBACK HeldKeys::OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (current == nullptr || current->stepDue_ != timer) return;
    current->stepDue_ = 0;
    current->ActNext();
}

void HeldKeys::ActNext() {
    if (holding_) return;  // a held key started a print job: the rest wait for its end
    if (held_.empty()) {
        UnhookWhenIdle();
        return;
    }
    if (keyPosted_) {
        ActNextIn(kRetryMs);  // the last one has not been taken yet
        return;
    }
    const HWND active = GetActiveWindow();
    if (acting_() && (active == nullptr || ours_(active))) {
        // A held key started an action that is still busy: the next waits
        // for its end, or for its message box.
        ActNextIn(kRetryMs);
        return;
    }
    postedKey_ = held_.front();
    held_.pop_front();
    // Behind the last held key, keys go their own way again.
    if (held_.empty()) releasing_ = false;
    const HWND receiver = Receiver(postedKey_.message.hwnd);
    if (receiver == nullptr) {
        Release();
        UnhookWhenIdle();
        return;
    }
    postedKey_.message.hwnd = receiver;
    keyPosted_ = PostMessageW(receiver, postedKey_.message.message, postedKey_.message.wParam,
                              postedKey_.message.lParam) != FALSE;
    Release();
}

}  // namespace platform::win32
