#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <functional>

namespace platform::win32 {

// Keys act in the order typed, one thing at a time. A key typed while an
// action runs a print job, to any window but the job's progress, is held,
// and acts once that action has ended, its error message included: Alt+P
// then Alt+A prints, then copies. Keys typed while held ones remain join the
// end of the line. Held keys act one at a time, each where a key typed then
// would go, so that one that opens a message box has it open before the
// next, which can close it.
//
// While keys are held, every message loop of the thread (the program's, the
// print job's, a message box's) takes its keys through a hook, which holds
// them; a held key acts again as a message posted to the window with the
// focus, with the keyboard state it was typed with.
class HeldKeys final {
public:
    // `acting` says whether an action runs (Desktop::Acting): a held key
    // that starts one has the next wait for its end or its message box.
    // `ours` says whether a window is one of the program's own (not a
    // message box).
    HeldKeys(std::function<bool()> acting, std::function<bool(HWND)> ours);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // While a print job runs, keys typed to any window but its progress are
    // held, and none of the held keys acts.
    void StartHolding(HWND progress);
    void StopHolding();
    // The action has ended: the held keys act, through the message loop.
    void Release();

private:
    struct Key {
        MSG message;
        std::array<BYTE, 256> state;  // the keyboard as it was when the key was typed
    };

    static LRESULT CALLBACK OnMessage(int code, WPARAM removed, LPARAM message);
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);
    void Hook();
    void UnhookWhenIdle();
    void Take(MSG& message);
    bool Holds(HWND window) const;
    void ActNext();
    void ActNextIn(UINT ms);

    std::function<bool()> acting_;
    std::function<bool(HWND)> ours_;
    HHOOK hook_ = nullptr;
    std::deque<Key> held_;
    bool keyPosted_ = false;  // a held key posted, not yet taken from the queue
    Key postedKey_{};
    bool holding_ = false;
    HWND progress_ = nullptr;
    bool releasing_ = false;
    UINT_PTR stepDue_ = 0;
};

}  // namespace platform::win32
