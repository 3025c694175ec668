#pragma once

#include "platform/print_job.h"
#include "platform/qt/qt_key_catcher.h"

namespace quarvel::platform::qt {

// The progress of a print job, in a dialog over the active window; the other
// windows take no input meanwhile, and the keys typed to them are held.
class QtProgressWindow final : public ProgressWindow {
public:
    explicit QtProgressWindow(KeyCatcher& keys) : keys_(keys) {}

    void WaitFor(PrintProgress& progress, const std::function<bool()>& ended) override;

private:
    KeyCatcher& keys_;  // holds the keys typed to the other windows meanwhile
};

}  // namespace quarvel::platform::qt
