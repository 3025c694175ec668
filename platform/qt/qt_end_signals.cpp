#include "platform/qt/qt_end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

namespace quarvel::platform::qt {
namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes each signal's number into, for the event loop.
int signalPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> end) : end_(std::move(end)) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (read(signalPipe[0], &byte, 1) == 1) {
            if (caught_ != 0) continue;  // ending already
            caught_ = byte;
            end_();
        }
    });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kEndSignals) {
        // A signal ignored from the start stays ignored (a program started
        // by nohup, or in the background of a shell script, is not to end by
        // it).
        struct sigaction before = {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
        taken_.push_back(number);
    }
}

EndSignals::~EndSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : taken_) sigaction(number, &action, nullptr);
    notifier_.reset();
    for (int& end : signalPipe) {
        if (end >= 0) close(end);
        end = -1;
    }
}

void EndSignals::EndAsSignalled() const {
    std::signal(caught_, SIG_DFL);
    std::raise(caught_);
    std::_Exit(128 + caught_);  // were the signal blocked
}

}  // namespace quarvel::platform::qt
