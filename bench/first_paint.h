#pragma once

// Shared by the two start-up programs the benchmark compares: when the
// watched window is first painted, prints the monotonic clock then, the
// resident memory and its peak (KiB), and ends the process at once.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // Once the paint is done.
            QTimer::singleShot(0, [] { Report(); });
        }
        return false;
    }

private:
    static void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long size = 0, resident = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
            std::fclose(statm);
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.3f %ld %ld\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6, resident * (sysconf(_SC_PAGESIZE) / 1024),
                    usage.ru_maxrss);
        std::fflush(stdout);
        _exit(0);
    }

    bool painted_ = false;
};
