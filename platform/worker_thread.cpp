/*
 * Runs the function on a std::thread, turning a failed start into a printer error.
 */
#include <system_error>
#include <thread>

#include "errors/runtime_error.h"
#include "platform/worker.h"

namespace platform {

struct Worker::Thread {
    std::thread thread;
};

Worker::Worker(std::function<void()> run) : run_(std::move(run)), thread_(std::make_unique<Thread>()) {
    try {
        thread_->thread = std::thread(run_);
    } catch (const std::system_error& e) {
        throw quarvel::RuntimeError(quarvel::kPrinterError,
                                    "Printer error: the print job cannot start (" + e.code().message() + ")");
    }
}

Worker::~Worker() { Join(); }

void Worker::Join() {
    // A joined thread is no longer joinable, so the destructor may follow an explicit Join.
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
}

}  // namespace platform
