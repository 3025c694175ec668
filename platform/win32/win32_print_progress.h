#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/print_job.h"

namespace platform::win32 {

// Keeps the program's windows answering while a print job runs: they repaint
// but take no input (they are disabled, as under a modal dialog), so that no
// second action starts. After half a second a small window shows the job's
// progress with a Cancel button. Returns when the job has ended, or when the
// program is ending (a WM_QUIT, which is posted again for the main loop).
void WaitWithProgress(PrintProgress& progress, const std::function<bool()>& ended, const std::vector<HWND>& windows,
                      HWND owner, double dpi);

}  // namespace platform::win32
