/*
 * Runs the function on a std::thread, which the destructor joins, since destroying one that is
 * still joinable would end the program.
 */
#include <system_error>
#include <thread>

#include "errors/runtime_error.h"
#include "platform/print_job_thread.h"

namespace quarvel::platform {

struct PrintJobThread::Thread {
    std::thread thread;
};

PrintJobThread::PrintJobThread(std::function<void()> run) : run_(std::move(run)), thread_(std::make_unique<Thread>()) {
    try {
        thread_->thread = std::thread(run_);
    } catch (const std::system_error& e) {
        quarvel::FailPrinting("the print job cannot start (" + e.code().message() + ")");
    }
}

PrintJobThread::~PrintJobThread() { Join(); }

void PrintJobThread::Join() {
    // Once joined, the thread is no longer joinable, so the destructor's call after an explicit
    // Join does nothing.
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
}

}  // namespace quarvel::platform
