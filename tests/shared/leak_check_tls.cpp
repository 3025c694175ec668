// A library with a little thread-local storage of its own, loaded at run
// time as Qt loads its plugins: each thread's block of it is allocated only
// when the thread first touches it, and is small.
#include <cstdlib>

namespace {
thread_local void* kept = nullptr;
}

// Keeps a block of the heap that only this thread's storage points to.
extern "C" __attribute__((visibility("default"))) void KeepInThread() { kept = std::malloc(100); }
