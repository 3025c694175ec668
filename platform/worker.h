#pragma once

// A thread running a function, joined at the end of its scope: the print
// job's. Each system has its own (worker_thread.cpp, and the Win32 backend's
// win32_worker.cpp), chosen by CMake.

#include <functional>
#include <memory>

namespace platform {

class Worker {
public:
    // Starts the function on a thread of its own; error 482 when no thread
    // can be started.
    explicit Worker(std::function<void()> run);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Waits until the function has returned.
    void Join();

private:
    struct Thread;
    std::function<void()> run_;
    std::unique_ptr<Thread> thread_;
};

}  // namespace platform
