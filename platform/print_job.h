#pragma once

// A print job runs off the user-interface thread, so that the window goes
// on answering however long the document takes: it is laid out page by page,
// then sent. The job reports its progress here and asks here, between pieces
// of work, whether the user has cancelled it; the window that shows the
// progress reads it and cancels through it. Written once for every backend.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "routines/runtime_error.h"

namespace platform {

// A print job that takes longer than this shows its progress, with Cancel.
inline constexpr int kShowProgressAfterMs = 500;

// Printing failed: error 482, with what went wrong in the printer's words.
[[noreturn]] inline void FailPrinting(const std::string& what) {
    throw quarvel::RuntimeError(quarvel::kPrinterError, "Printer error: " + what);
}

class PrintProgress {
public:
    // Reported by the job.
    void LayingOut(int pagesDone, int pages);
    void Sending(std::size_t bytesSent, std::size_t bytes);

    // Asked by the job between pieces of work; set from the window.
    bool Cancelled() const { return cancelled_; }
    void Cancel() { cancelled_ = true; }

    // What the window says of it: "Laying out page 3 of 12", "Sending to the
    // printer: 40%", "Cancelling".
    std::string Describe() const;
    // How far along, from 0 to 1000.
    int Permille() const;

private:
    std::atomic<int> phase_{0};  // 0 starting, 1 laying out, 2 sending
    std::atomic<int> pagesDone_{0}, pages_{0};
    std::atomic<std::size_t> sent_{0}, bytes_{0};
    std::atomic<bool> cancelled_{false};
};

// Runs the job on a thread of its own while `wait` keeps the window alive:
// `wait` is given a test that says when the job has ended, and returns once
// it has, or early when the program is ending (the job is then cancelled).
// Returns when the job's thread has ended. An error the job raised is raised
// again here, on the caller's thread.
void RunPrintJob(PrintProgress& progress, const std::function<void()>& job,
                 const std::function<void(const std::function<bool()>& ended)>& wait);

}  // namespace platform
