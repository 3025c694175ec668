#pragma once

#include "platform/print_job.h"

namespace platform::qt {

// The progress of a print job, in a dialog over the active window; the other
// windows take no input meanwhile.
class QtProgressWindow final : public ProgressWindow {
public:
    void WaitFor(PrintProgress& progress, const std::function<bool()>& ended) override;
};

}  // namespace platform::qt
