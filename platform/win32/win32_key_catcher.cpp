#include "platform/win32/win32_key_catcher.h"

#include <utility>

namespace quarvel::platform::win32 {

// A key as a loop took it from the queue, with the keyboard as it was when
// the key was typed.
struct KeyCatcher::Key {
    MSG message;
    std::array<BYTE, 256> state;
};

class KeyCatcher::Win32HeldKey final : public HeldKey {
public:
    explicit Win32HeldKey(const Key& key) : key_(key) {}
    Key& Get() { return key_; }

private:
    Key key_;
};

namespace {

// The thread's hook and timer reach the catcher through this.
KeyCatcher* current = nullptr;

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

KeyCatcher::KeyCatcher(std::function<bool()> acting, std::function<bool(HWND)> ours)
    : acting_(std::move(acting)), ours_(std::move(ours)) {
    current = this;
}

KeyCatcher::~KeyCatcher() {
    if (stepDue_ != 0) KillTimer(nullptr, stepDue_);
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    if (current == this) current = nullptr;
}

// The hook is set only while an action runs or held keys remain: ordinary
// typing does not pass through it.
void KeyCatcher::Hook() {
    if (hook_ == nullptr)
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &KeyCatcher::OnMessage, nullptr, GetCurrentThreadId());
}

void KeyCatcher::UnhookWhenIdle() {
    if (hook_ == nullptr || acting_() || posted_ != nullptr || rule_->Count() > 0) return;
    UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
}

void KeyCatcher::OnActionStart() { Hook(); }

void KeyCatcher::OnActionEnd() { UnhookWhenIdle(); }

// A message box in front: the active window is none of the program's own,
// nor the progress window.
bool KeyCatcher::BoxInFront() const {
    const HWND active = GetActiveWindow();
    return active != nullptr && active != progress_ && !ours_(active);
}

// A key posted to a window that has gone meanwhile will never be taken.
bool KeyCatcher::Replaying() const {
    return posted_ != nullptr && IsWindow(static_cast<Win32HeldKey&>(*posted_).Get().message.hwnd);
}

TypedTo KeyCatcher::Where(HWND window) const {
    const HWND root = GetAncestor(window, GA_ROOT);
    if (root != nullptr && root == progress_) return TypedTo::Progress;
    if (ours_(root)) return TypedTo::Program;
    return TypedTo::Box;
}

LRESULT CALLBACK KeyCatcher::OnMessage(int code, WPARAM removed, LPARAM message) {
    if (code == HC_ACTION && removed == PM_REMOVE && current != nullptr)
        current->Take(*reinterpret_cast<MSG*>(message));
    return CallNextHookEx(nullptr, code, removed, message);
}

// Sees every message a loop of the thread takes from the queue. A key to be
// held is kept, and the loop is given nothing in its place.
void KeyCatcher::Take(MSG& message) {
    if (!IsKey(message.message)) return;
    if (posted_ != nullptr) {
        const MSG& given = static_cast<Win32HeldKey&>(*posted_).Get().message;
        if (message.message == given.message && message.wParam == given.wParam && message.lParam == given.lParam) {
            // The held key acting now: with the keyboard as it was typed, so
            // that Ctrl and Shift and the characters it makes are as they were.
            SetKeyboardState(static_cast<Win32HeldKey&>(*posted_).Get().state.data());
            posted_.reset();
            UnhookWhenIdle();
            return;
        }
    }
    platform::Key key = platform::Key::Other;
    if (message.wParam == VK_ESCAPE) key = platform::Key::Escape;
    if (message.wParam == VK_RETURN || message.wParam == VK_SPACE || message.wParam == VK_TAB)
        key = platform::Key::BoxKey;
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) key = platform::Key::Close;
    if (!rule_->Holds(Where(message.hwnd), key)) return;
    Key held{message, {}};
    GetKeyboardState(held.state.data());
    rule_->Hold(std::make_unique<Win32HeldKey>(held));
    message.message = WM_NULL;
}

void KeyCatcher::Replay(std::unique_ptr<HeldKey> held) {
    Key& key = static_cast<Win32HeldKey&>(*held).Get();
    const HWND receiver = Receiver(key.message.hwnd);
    if (receiver == nullptr) {
        UnhookWhenIdle();
        return;
    }
    key.message.hwnd = receiver;
    if (PostMessageW(receiver, key.message.message, key.message.wParam, key.message.lParam) != FALSE) {
        posted_ = std::move(held);
    }
}

void KeyCatcher::StepIn(int ms) {
    // A thread timer: any loop of the thread runs it, a message box's too.
    // Its message comes only when no posted message or input is waiting, so
    // the key posted before it has been taken and has acted.
    if (stepDue_ != 0) KillTimer(nullptr, stepDue_);
    stepDue_ = SetTimer(nullptr, 0, static_cast<UINT>(ms), &KeyCatcher::OnTimer);
}

void CALLBACK KeyCatcher::OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (current == nullptr || current->stepDue_ != timer) return;
    current->stepDue_ = 0;
    current->rule_->Step();
    current->UnhookWhenIdle();
}

}  // namespace quarvel::platform::win32
