/*
 * Runs a function on a std::thread and lets the owner wait for it with or without a time limit. As
 * std::thread has no timed join, the thread sets a flag under a mutex once the function returns,
 * and JoinWithin waits for that flag before joining.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "errors/runtime_error.h"
#include "platform/print_job_thread.h"

namespace quarvel::platform {

struct PrintJobThread::Thread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
};

PrintJobThread::PrintJobThread(std::function<void()> run) : run_(std::move(run)), thread_(std::make_unique<Thread>()) {
    try {
        thread_->thread = std::thread([this] {
            run_();
            const std::lock_guard<std::mutex> lock(thread_->mutex);
            thread_->done = true;
            thread_->returned.notify_all();
        });
    } catch (const std::system_error& e) {
        quarvel::FailPrinting("the print job cannot start (" + e.code().message() + ")");
    }
}

// The thread reaches run_ and thread_ through this object, so it must end before they are
// destroyed.
PrintJobThread::~PrintJobThread() { Join(); }

void PrintJobThread::Join() {
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
}

bool PrintJobThread::JoinWithin(int ms) {
    if (!thread_ || !thread_->thread.joinable()) return true;
    {
        std::unique_lock<std::mutex> lock(thread_->mutex);
        // The predicate covers a function that returned before the wait began, and spurious
        // wakeups.
        if (!thread_->returned.wait_for(lock, std::chrono::milliseconds(ms), [this] { return thread_->done; }))
            return false;
    }
    thread_->thread.join();
    return true;
}

}  // namespace quarvel::platform
