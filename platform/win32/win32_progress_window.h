#pragma once

#include <windows.h>

#include <functional>

#include "platform/print_job.h"

namespace platform::win32 {

class Win32Desktop;
class HeldKeys;

// The progress of a print job in a small window of its own, owned by the
// active window; the program's windows are disabled meanwhile, as under a
// modal dialog, and keys typed to them are held (HeldKeys). The program
// ending (a WM_QUIT) ends the wait, and the WM_QUIT is posted again for the
// main loop.
class Win32ProgressWindow final : public ProgressWindow {
public:
    Win32ProgressWindow(const Win32Desktop& desktop, HeldKeys& heldKeys) : desktop_(desktop), heldKeys_(heldKeys) {}
    void WaitFor(PrintProgress& progress, const std::function<bool()>& ended) override;

private:
    const Win32Desktop& desktop_;
    HeldKeys& heldKeys_;
};

}  // namespace platform::win32
