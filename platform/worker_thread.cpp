#include <thread>

#include "platform/worker.h"

namespace platform {

struct Worker::Thread {
    std::thread thread;
};

Worker::Worker(std::function<void()> run) : run_(std::move(run)), thread_(std::make_unique<Thread>()) {
    thread_->thread = std::thread(run_);
}

Worker::~Worker() { Join(); }

void Worker::Join() {
    if (thread_ && thread_->thread.joinable()) thread_->thread.join();
}

}  // namespace platform
