#include "platform/print_job.h"

#include <cerrno>
#include <exception>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <process.h>

#include <windows.h>
#else
#include <thread>
#endif

namespace platform {
namespace {

// A thread running a function, joined at the end of its scope. (This
// compiler's Windows threads have no std::thread; the C runtime's do.)
class Worker {
public:
    explicit Worker(std::function<void()> run) : run_(std::move(run)) {
#ifdef _WIN32
        handle_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Worker::Start, this, 0, nullptr));
        if (handle_ == nullptr) throw std::system_error(errno, std::generic_category(), "cannot start the print job");
#else
        thread_ = std::thread(run_);
#endif
    }
    ~Worker() { Join(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Join() {
#ifdef _WIN32
        if (handle_ != nullptr) {
            WaitForSingleObject(handle_, INFINITE);
            CloseHandle(handle_);
            handle_ = nullptr;
        }
#else
        if (thread_.joinable()) thread_.join();
#endif
    }

private:
#ifdef _WIN32
    static unsigned __stdcall Start(void* self) {
        static_cast<Worker*>(self)->run_();
        return 0;
    }
    HANDLE handle_ = nullptr;
#else
    std::thread thread_;
#endif
    std::function<void()> run_;
};

}  // namespace

void PrintProgress::LayingOut(int pagesDone, int pages) {
    pagesDone_ = pagesDone;
    pages_ = pages;
    phase_ = 1;
}

void PrintProgress::Sending(std::size_t bytesSent, std::size_t bytes) {
    sent_ = bytesSent;
    bytes_ = bytes;
    phase_ = 2;
}

std::string PrintProgress::Describe() const {
    if (cancelled_) return "Cancelling";
    switch (phase_) {
        case 1:
            if (pages_ == 0) return "Laying out the pages";
            return "Laying out page " + std::to_string(pagesDone_.load()) + " of " + std::to_string(pages_.load());
        case 2: return "Sending to the printer: " + std::to_string(Permille() / 10) + "%";
        default: return "Preparing the document";
    }
}

int PrintProgress::Permille() const {
    // Laying out takes the first half, sending the second.
    switch (phase_) {
        case 1: return pages_ > 0 ? 500 * pagesDone_ / pages_ : 0;
        case 2: return bytes_ > 0 ? 500 + static_cast<int>(500 * sent_ / bytes_) : 500;
        default: return 0;
    }
}

void RunPrintJob(PrintProgress& progress, const std::function<void()>& job,
                 const std::function<void(const std::function<bool()>& ended)>& wait) {
    std::atomic<bool> ended{false};
    std::exception_ptr error;
    Worker worker([&] {
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        ended = true;
    });
    try {
        wait([&] { return ended.load(); });
    } catch (...) {
        progress.Cancel();
        worker.Join();
        throw;
    }
    // Returned early: the program is ending; the job stops at its next piece.
    if (!ended) progress.Cancel();
    worker.Join();
    if (error) std::rethrow_exception(error);
}

}  // namespace platform
