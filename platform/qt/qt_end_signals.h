#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <vector>

namespace quarvel::platform::qt {

// The signals that ask a program to end (SIGTERM from `kill` or a session's
// end, SIGHUP from the terminal that started it closing, SIGINT from its
// Ctrl+C) end it as Quit does: the copy handed to its keeper, a print job
// under way cancelled. The signal is taken on the event loop, not inside
// the handler, where next to nothing may be done; `end` is called there.
// Once the program has done all it does at its end, EndAsSignalled ends it as
// the signal would have (the status 128 + its number a shell reports). A
// signal the program was started with ignored stays ignored.
class EndSignals final : public QObject {
public:
    explicit EndSignals(std::function<void()> end);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The signal that asked the program to end, or 0.
    int Caught() const { return caught_; }
    // Ends the process by the signal caught, with its default action.
    [[noreturn]] void EndAsSignalled() const;

private:
    std::function<void()> end_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<int> taken_;  // the signals given to the handler
    int caught_ = 0;
};

}  // namespace quarvel::platform::qt
