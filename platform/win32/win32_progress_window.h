#pragma once

#include <windows.h>

#include <functional>

#include "platform/print_job.h"

namespace quarvel::platform::win32 {

class Win32Desktop;
class KeyCatcher;

// The progress of a print job in a small window of its own, owned by the
// active window; the program's windows are disabled meanwhile, as under a
// modal dialog, and keys typed to them are held (KeyCatcher). The program
// ending (a WM_QUIT) ends the wait, and the WM_QUIT is posted again for the
// main loop.
class Win32ProgressWindow final : public ProgressWindow {
public:
    Win32ProgressWindow(const Win32Desktop& desktop, KeyCatcher& keys) : desktop_(desktop), keys_(keys) {}
    void WaitFor(PrintProgress& progress, const std::function<bool()>& ended) override;
    // The spooler holds the job: the process ends with the code the program
    // was ending with, as nothing of it is left to keep (the clipboard's
    // text is the system's).
    void EndWithoutJob() override;

private:
    const Win32Desktop& desktop_;
    KeyCatcher& keys_;
    UINT endingCode_ = 0;  // the code of the WM_QUIT that ended the last wait
};

}  // namespace quarvel::platform::win32
