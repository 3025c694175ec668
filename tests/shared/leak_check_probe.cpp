// The sanitizer build's leak check at the end of a program whose threads
// keep pointers in the thread-local storage of a library loaded at run time,
// as the program's do in the libraries Qt loads. The check must run to its
// end (the tests' options, cmake/desktop_test.cmake), take what that storage
// points to as reachable, and still find a leak.
// Usage: leak_check_probe LIBRARY [leak]
//   leak: a block is lost as well, which the check must report.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace {
// Enough threads that some of their blocks fall where the leak checker's
// guess about old C libraries goes wrong, whatever the allocator's layout.
constexpr int kThreads = 64;
}  // namespace

void* lost = nullptr;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: leak_check_probe LIBRARY [leak]\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "leak_check_probe: %s\n", dlerror());
        return 2;
    }
    auto keep = reinterpret_cast<void (*)()>(dlsym(library, "KeepInThread"));
    if (keep == nullptr) {
        std::fprintf(stderr, "leak_check_probe: no KeepInThread in %s\n", argv[1]);
        return 2;
    }

    // The threads live on to the end, where the check reads their storage.
    std::latch kept(kThreads);
    std::latch end(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            keep();
            kept.count_down();
            end.wait();
        });
    kept.wait();
    keep();

    if (argc > 2 && std::strcmp(argv[2], "leak") == 0) {
        lost = std::malloc(77);
        lost = nullptr;
    }
    std::printf("%d threads keep blocks in thread-local storage\n", kThreads);
    std::fflush(stdout);
    // The leak check runs at exit, with every thread still there.
    std::exit(0);
}
