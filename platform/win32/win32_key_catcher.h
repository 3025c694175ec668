#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/held_keys.h"

namespace quarvel::platform::win32 {

// How Win32 catches, gives again and times the keys held while an action
// runs (platform/held_keys.h, the rule). While an action runs, and while
// held keys remain, every message loop of the thread (the program's, the
// print job's, a message box's) takes its keys through a hook, which holds
// those the rule holds; a held key acts again as a message posted to the
// window with the focus, with the keyboard state it was typed with, and the
// next waits until that message has been taken.
class KeyCatcher final : public HeldKeys::Backend {
public:
    // `acting` says whether an action runs (Desktop::Acting); `ours` whether
    // a window is one of the program's own (not a message box, nor the
    // print job's progress window).
    KeyCatcher(std::function<bool()> acting, std::function<bool(HWND)> ours);
    ~KeyCatcher() override;
    KeyCatcher(const KeyCatcher&) = delete;
    KeyCatcher& operator=(const KeyCatcher&) = delete;

    // Catches keys for the rule (the desktop's) from now on.
    void CatchFor(HeldKeys& rule) { rule_ = &rule; }
    // The print job's progress window, while it shows; none once it has gone.
    void SetProgress(HWND progress) { progress_ = progress; }

private:
    struct Key;
    class Win32HeldKey;

    bool Acting() const override { return acting_(); }
    bool BoxInFront() const override;
    bool Replaying() const override;
    void Replay(std::unique_ptr<HeldKey> key) override;
    void StepIn(int ms) override;
    void OnActionStart() override;
    void OnActionEnd() override;

    static LRESULT CALLBACK OnMessage(int code, WPARAM removed, LPARAM message);
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);
    void Hook();
    void UnhookWhenIdle();
    void Take(MSG& message);
    TypedTo Where(HWND window) const;

    std::function<bool()> acting_;
    std::function<bool(HWND)> ours_;
    HeldKeys* rule_ = nullptr;
    HHOOK hook_ = nullptr;
    std::unique_ptr<HeldKey> posted_;  // the key given again, not yet taken
    HWND progress_ = nullptr;
    UINT_PTR stepDue_ = 0;
};

}  // namespace quarvel::platform::win32
