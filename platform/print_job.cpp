/*
 * Runs a print job's work on a thread of its own while the caller waits in the progress window,
 * and turns the job's counts into text and a fraction. Both threads share one PrintProgress in
 * Run's frame: the work stores counts there, the waiting side reads them and may set the cancel
 * flag. So Run joins the thread before it returns or throws.
 */
#include "platform/print_job.h"

#include <exception>

#include "platform/print_job_thread.h"

namespace quarvel::platform {

void PrintProgress::LayingOut(int pagesDone, int pages) {
    pagesDone_ = pagesDone;
    pages_ = pages;
    // Set last, so that a reader who sees phase 1 finds its counts already stored.
    phase_ = 1;
}

void PrintProgress::Sending(std::size_t bytesSent, std::size_t bytes) {
    sent_ = bytesSent;
    bytes_ = bytes;
    phase_ = 2;
}

std::string PrintProgress::Describe() const {
    if (cancelled_) return "Cancelling";
    std::string said;
    switch (phase_) {
        case 1:
            said = pages_ == 0 ? "Laying out the pages"
                               : "Laying out page " + std::to_string(pagesDone_.load()) + " of " +
                                     std::to_string(pages_.load());
            break;
        case 2:
            said = "Sending to the printer: " + std::to_string(Permille() / 10) + "%";
            break;
        default:
            said = "Preparing the document";
            break;
    }
    if (const int waiting = waiting_; waiting >= 1) {
        said += ", waiting for the print server (" + std::to_string(waiting) + " s)";
    }
    return said;
}

int PrintProgress::Permille() const {
    // Laying out takes the first half, sending the second.
    switch (phase_) {
        case 1:
            return pages_ > 0 ? 500 * pagesDone_ / pages_ : 0;
        case 2:
            // With 200 of 500 bytes sent this gives 500 + 200 = 700, which Describe shows as 70%.
            return bytes_ > 0 ? 500 + static_cast<int>(500 * sent_ / bytes_) : 500;
        default:
            return 0;
    }
}

void PrintJob::Run(const std::function<void(PrintProgress&)>& work) {
    PrintProgress progress;
    running_ = &progress;
    // Clears running_ on a throw too, or CancelRunning would reach a destroyed progress.
    struct Done {
        PrintProgress*& running;
        ~Done() { running = nullptr; }
    } done{running_};
    std::atomic<bool> ended{false};
    std::exception_ptr error;
    PrintJobThread thread([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        ended = true;
    });
    try {
        window_.WaitFor(progress, [&] { return ended.load(); });
    } catch (...) {
        // The work still uses this frame's locals, so it must end before the exception unwinds
        // them.
        progress.Cancel();
        thread.Join();
        throw;
    }
    // Returned early: the program is ending; the work stops at its next piece,
    // unless a call of the system's holds it.
    if (!ended) {
        progress.Cancel();
        if (!thread.JoinWithin(kEndingJobWaitMs)) window_.EndWithoutJob();
    }
    thread.Join();
    if (error) std::rethrow_exception(error);
}

}  // namespace quarvel::platform
