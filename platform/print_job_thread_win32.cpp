// The print job's thread on Windows: the C runtime's, since this compiler's
// Windows threads have no std::thread.

#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "errors/runtime_error.h"

#include "platform/print_job_thread.h"

namespace quarvel::platform {

// The handle is null again once the thread is joined, so a later Join, the destructor's included,
// neither waits on it nor closes it twice.
struct PrintJobThread::Thread {
    HANDLE handle = nullptr;

    static unsigned __stdcall Start(void* thread) {
        static_cast<PrintJobThread*>(thread)->run_();
        return 0;
    }
};

PrintJobThread::PrintJobThread(std::function<void()> run) : run_(std::move(run)), thread_(std::make_unique<Thread>()) {
    // _beginthreadex returns 0 on failure, with the reason in errno; on success the caller owns
    // the handle and must close it.
    thread_->handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Thread::Start, this, 0, nullptr));
    if (thread_->handle == nullptr) {
        quarvel::FailPrinting("the print job cannot start (" + std::string(std::strerror(errno)) + ")");
    }
}

PrintJobThread::~PrintJobThread() { Join(); }

void PrintJobThread::Join() {
    if (thread_ && thread_->handle != nullptr) {
        WaitForSingleObject(thread_->handle, INFINITE);
        CloseHandle(thread_->handle);
        thread_->handle = nullptr;
    }
}

bool PrintJobThread::JoinWithin(int ms) {
    if (!thread_ || thread_->handle == nullptr) return true;
    // A thread's handle is signalled when the thread ends, so no flag is needed; after a timeout
    // it stays open for a later Join.
    if (WaitForSingleObject(thread_->handle, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
    CloseHandle(thread_->handle);
    thread_->handle = nullptr;
    return true;
}

}  // namespace quarvel::platform
