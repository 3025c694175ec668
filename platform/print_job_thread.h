#pragma once

// A thread running a function, joined at the end of its scope: the print
// job's. Each system has its own (print_job_thread.cpp, and
// print_job_thread_win32.cpp), chosen by CMake.

#include <functional>
#include <memory>

namespace quarvel::platform {

class PrintJobThread {
public:
    // Starts the function on a thread of its own; error 482 when no thread
    // can be started.
    explicit PrintJobThread(std::function<void()> run);
    ~PrintJobThread();
    PrintJobThread(const PrintJobThread&) = delete;
    PrintJobThread& operator=(const PrintJobThread&) = delete;

    // Waits until the function has returned.
    void Join();
    // Waits until it has returned, or for `ms` milliseconds at most: whether
    // it has.
    bool JoinWithin(int ms);

private:
    struct Thread;
    std::function<void()> run_;
    std::unique_ptr<Thread> thread_;
};

}  // namespace quarvel::platform
