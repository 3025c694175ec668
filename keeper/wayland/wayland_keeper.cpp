#include "keeper/wayland/wayland_keeper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <vector>

#include "keeper/protocol.h"
#include "keeper/wayland/data_control.h"

namespace quarvel::keeper {
namespace {

using keeper::CopyMarkType;
using wayland::DataControl;

// A reader costs one descriptor (its pipe) and nothing more: no copy of the
// text, and no time while it takes nothing. The readers served at once are
// bounded by the descriptors the keeper may open, less a reserve for its own
// (the compositor's connection, a descriptor that arrives with a request):
// past the bound a new reader is refused at once, and so is handed an empty
// paste, rather than any reader already served being dropped.
constexpr rlim_t kReservedDescriptors = 32;

// The most readers served at once. The keeper first raises its own limit on
// descriptors as far as the system lets it.
std::size_t MaxReaders() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 64;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536) return 65536;
    return limit.rlim_cur > 2 * kReservedDescriptors ? static_cast<std::size_t>(limit.rlim_cur - kReservedDescriptors)
                                                     : kReservedDescriptors;
}

// How long the copy's own request may take to reach the compositor: on a
// busy machine, where the compositor and the program wait their turns, a
// second has been too little.
constexpr int kMarkTries = 150;
constexpr int kMarkTryMs = 20;

// One reader being served: where it has got to in the text it asked for.
struct Transfer {
    int fd;
    const std::string* data;
    std::size_t sent;
};

// The readers being served, each written to as much as it takes, never more:
// the descriptors are non-blocking, so that no reader can stall the keeper.
// A reader is served until it has the whole text or has gone, however long it
// takes: on Wayland a pipe that closes is the end of the text, so a reader
// cut off would take what it had for the whole.
class Readers {
public:
    ~Readers() {
        for (const Transfer& transfer : transfers_) close(transfer.fd);
    }

    bool Empty() const { return transfers_.empty(); }

    void Add(int fd, const std::string* data) {
        if (transfers_.size() >= maxReaders_) {
            close(fd);  // refused: an empty paste, never a cut one
            return;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        transfers_.push_back({fd, data, 0});
    }

    // What to wait for: each reader's room to take more, after `first`.
    std::vector<pollfd> Waits(std::vector<pollfd> first) const {
        for (const Transfer& transfer : transfers_) first.push_back({transfer.fd, POLLOUT, 0});
        return first;
    }

    // Serves the readers whose waits (from `offset` on, in Waits' order) say
    // they can take more, and drops those that are done or gone.
    void Serve(const std::vector<pollfd>& waits, std::size_t offset) {
        for (std::size_t i = transfers_.size(); i-- > 0;) {
            const short happened = waits[offset + i].revents;
            if (happened == 0) continue;
            // A reader that has gone is dropped whatever a write would say.
            const bool gone = (happened & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            if (!gone && (happened & POLLOUT) != 0 && Write(transfers_[i])) continue;
            Drop(i);
        }
    }

private:
    // Writes what the reader takes now; false once it is done or gone.
    static bool Write(Transfer& transfer) {
        while (transfer.sent < transfer.data->size()) {
            const ssize_t n =
                write(transfer.fd, transfer.data->data() + transfer.sent, transfer.data->size() - transfer.sent);
            if (n > 0) {
                transfer.sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);  // full: wait; else gone
        }
        return false;
    }

    void Drop(std::size_t index) {
        close(transfers_[index].fd);
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    const std::size_t maxReaders_ = MaxReaders();
    std::deque<Transfer> transfers_;
};

// No data-control protocol where a compositor runs; no compositor at all.
int NoDataControl() {
    return std::getenv("WAYLAND_DISPLAY") != nullptr ? keeper::kExitNoDataControl : keeper::kExitFailed;
}

bool Holds(DataControl& control, const std::string& mark) {
    const std::vector<std::string> types = control.ClipboardTypes();
    return std::find(types.begin(), types.end(), mark) != types.end();
}

// Whether the clipboard comes to hold the marked copy; the copy's request
// may still be on its way to the compositor.
bool WaitForMark(DataControl& control, const std::string& mark) {
    for (int tries = 0; tries < kMarkTries; ++tries) {
        if (Holds(control, mark)) return true;
        usleep(kMarkTryMs * 1000);
    }
    return false;
}

// Serves the readers and the compositor's requests until another copy
// replaces the keeper's, or the compositor goes.
void ServeWhileHeld(DataControl& control, Readers& readers) {
    while (!control.Replaced()) {
        if (!control.Flush()) return;
        std::vector<pollfd> waits = readers.Waits({{control.Fd(), POLLIN, 0}});
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Readers first: the events below may add new ones.
        readers.Serve(waits, 1);
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) return;
        if ((waits[0].revents & POLLIN) != 0 && !control.Dispatch()) return;
    }
}

// Runs the transfers already started to their end: each until its reader
// has the whole text or has gone.
void FinishTransfers(Readers& readers) {
    while (!readers.Empty()) {
        std::vector<pollfd> waits = readers.Waits({});
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        readers.Serve(waits, 0);
    }
}

}  // namespace

int ProbeWayland() { return DataControl::Connect() ? keeper::kExitDone : NoDataControl(); }

int KeepOnWayland(const std::string& token, const std::string& text, const std::string& latin1, void (*sayKept)()) {
    std::unique_ptr<DataControl> control = DataControl::Connect();
    if (!control) return NoDataControl();
    const std::string mark = CopyMarkType(token);
    // The compositor refused the copy (it takes one only as the answer to
    // input), or another program's came first: nothing to keep.
    if (!WaitForMark(*control, mark)) return keeper::kExitNotHeld;

    Readers readers;
    // The text's targets (the X names for X clients asking through
    // XWayland), and the mark, which says that this is still Quarvel's copy.
    std::vector<std::string> offered;
    for (const keeper::TextTarget& target : keeper::kTextTargets) offered.emplace_back(target.name);
    offered.push_back(mark);
    const bool taken = control->TakeClipboard(offered, [&](const std::string& type, int fd) {
        bool narrow = false;
        for (const keeper::TextTarget& target : keeper::kTextTargets) {
            if (type == target.name) narrow = target.encoding == keeper::Encoding::Latin1;
        }
        readers.Add(fd, narrow ? &latin1 : &text);
    });
    if (!taken || control->Replaced() || !Holds(*control, mark)) return keeper::kExitNotHeld;
    sayKept();

    ServeWhileHeld(*control, readers);
    control.reset();
    FinishTransfers(readers);
    return keeper::kExitDone;
}

}  // namespace quarvel::keeper
