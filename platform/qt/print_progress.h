#pragma once

#include <functional>

#include "platform/print_job.h"

namespace platform::qt {

// Keeps the windows answering while a print job runs: they repaint and can be
// closed, but take no other input, so that no second action starts. After
// half a second a dialog shows the job's progress with a Cancel button.
// Returns when the job has ended, or when the program is ending.
void WaitWithProgress(PrintProgress& progress, const std::function<bool()>& ended);

}  // namespace platform::qt
