#pragma once

#include "platform/print_job.h"
#include "platform/qt/held_keys.h"

namespace platform::qt {

// The progress of a print job, in a dialog over the active window; the other
// windows take no input meanwhile, and the keys typed to them are held.
class QtProgressWindow final : public ProgressWindow {
public:
    explicit QtProgressWindow(HeldKeys& held) : held_(held) {}

    void WaitFor(PrintProgress& progress, const std::function<bool()>& ended) override;

private:
    HeldKeys& held_;  // the keys typed to the other windows meanwhile
};

}  // namespace platform::qt
