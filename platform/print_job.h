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

#include "errors/runtime_error.h"

namespace quarvel::platform {

// A print job that takes longer than this shows its progress, with Cancel.
inline constexpr int kShowProgressAfterMs = 500;

// How often the progress is brought up to date, and the job asked whether it
// has ended, while it runs.
inline constexpr int kProgressTickMs = 30;

// How long the program, ending, waits for the job it has cancelled to stop.
// A job the system holds in a call that does not return (Windows' spooler,
// waiting for a print server that does not answer) is left to it then.
inline constexpr int kEndingJobWaitMs = 3000;

// The name every print job is given, as a print queue lists it.
inline constexpr char kPrintDocumentName[] = "Quarvel routine";

using quarvel::FailPrinting;

class PrintProgress {
public:
    // Reported by the job.
    void LayingOut(int pagesDone, int pages);
    void Sending(std::size_t bytesSent, std::size_t bytes);
    // The printer has kept the job waiting this many seconds for an answer;
    // 0 once it answers.
    void WaitingForServer(int seconds) { waiting_ = seconds; }

    // Asked by the job between pieces of work; set from the window.
    bool Cancelled() const { return cancelled_; }
    void Cancel() { cancelled_ = true; }

    // What the window says of it: "Laying out page 3 of 12", "Sending to the
    // printer: 40%", "Cancelling"; with ", waiting for the print server (5 s)"
    // while the printer keeps it waiting a second or more.
    std::string Describe() const;
    // How far along, from 0 to 1000.
    int Permille() const;

private:
    std::atomic<int> phase_{0};  // 0 starting, 1 laying out, 2 sending
    std::atomic<int> pagesDone_{0}, pages_{0};
    std::atomic<std::size_t> sent_{0}, bytes_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> waiting_{0};
};

// What shows a print job's progress, each backend's own: it keeps the
// windows answering while the job runs (they repaint and can be closed, but
// take no other input, so that no second action starts) and, once the job
// has run for kShowProgressAfterMs, shows its progress with a Cancel button
// that cancels it.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // Returns once `ended` says the job has ended, or early when the program
    // is ending.
    virtual void WaitFor(PrintProgress& progress, const std::function<bool()>& ended) = 0;

    // The program is ending, and the job it cancelled has not stopped within
    // kEndingJobWaitMs: the program ends now, leaving the job, where the
    // backend can end it with nothing lost. Returning, the job is waited for.
    virtual void EndWithoutJob() {}
};

// Runs print jobs off the user-interface thread, reporting to a progress
// window. The desktop owns one; its printers run their work through it.
class PrintJob {
public:
    explicit PrintJob(ProgressWindow& window) : window_(window) {}

    // Runs the work on a thread of its own with a fresh progress, which the
    // work reports to and asks between pieces whether to go on, while the
    // progress window waits. Returns when the work's thread has ended: at once
    // when the program is ending, the work then cancelled (or the program
    // ended without it, ProgressWindow::EndWithoutJob). An error the work
    // raised is raised again here, on the caller's thread.
    void Run(const std::function<void(PrintProgress&)>& work);

    // Cancels the work under way, if any, as the program ends: on the
    // caller's thread, while Run waits, so that the work stops at its next
    // piece even if the wait takes a while to return.
    void CancelRunning() {
        if (running_ != nullptr) running_->Cancel();
    }

private:
    ProgressWindow& window_;
    PrintProgress* running_ = nullptr;
};

}  // namespace quarvel::platform
