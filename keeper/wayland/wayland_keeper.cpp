#include "keeper/wayland/wayland_keeper.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <vector>

#include "keeper/protocol.h"
#include "keeper/wayland/data_control.h"

namespace {

using keeper::CopyMarkType;
using wayland::DataControl;

// One reader being served: where it has got to in the text it asked for.
struct Transfer {
    int fd;
    const std::string* data;
    std::size_t sent;
};

// Readers served at once at the most; past it the oldest is dropped, so that
// readers that never read cannot make the keeper hold descriptors without end.
constexpr std::size_t kMaxTransfers = 64;

// Writes what the reader takes now; false once it is done or gone.
bool Serve(Transfer& transfer) {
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

// No data-control protocol where a compositor runs; no compositor at all.
int NoDataControl() {
    return std::getenv("WAYLAND_DISPLAY") != nullptr ? keeper::kExitNoDataControl : keeper::kExitFailed;
}

}  // namespace

int ClipboardHolds(const std::string& token) {
    const std::unique_ptr<DataControl> control = DataControl::Connect();
    if (!control) return NoDataControl();
    const std::string mark = CopyMarkType(token);
    // The copy's request may still be on its way to the compositor.
    for (int tries = 0; tries < 50; ++tries) {
        const std::vector<std::string> types = control->ClipboardTypes();
        if (std::find(types.begin(), types.end(), mark) != types.end()) return keeper::kExitDone;
        usleep(20000);
    }
    return keeper::kExitNotHeld;
}

int KeepOnWayland(const std::string& token, const std::string& text, const std::string& latin1, void (*sayKept)()) {
    const std::unique_ptr<DataControl> control = DataControl::Connect();
    if (!control) return NoDataControl();
    const std::string mark = CopyMarkType(token);
    const auto holdsMark = [&](const std::vector<std::string>& types) {
        return std::find(types.begin(), types.end(), mark) != types.end();
    };
    // Another program's copy since Quarvel's: nothing to keep.
    if (!holdsMark(control->ClipboardTypes())) return keeper::kExitDone;

    std::deque<Transfer> transfers;
    const bool taken = control->TakeClipboard(
        // The X names are for X clients asking through XWayland; the mark
        // says that this is still Quarvel's copy.
        {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING", mark},
        [&](const std::string& type, int fd) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            if (transfers.size() == kMaxTransfers) {
                close(transfers.front().fd);
                transfers.pop_front();
            }
            transfers.push_back({fd, type == "STRING" ? &latin1 : &text, 0});
        });
    if (!taken || control->Replaced() || !holdsMark(control->ClipboardTypes())) return keeper::kExitDone;
    sayKept();

    while (!control->Replaced()) {
        if (!control->Flush()) break;
        std::vector<pollfd> waits{{control->Fd(), POLLIN, 0}};
        for (const Transfer& transfer : transfers) waits.push_back({transfer.fd, POLLOUT, 0});
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Readers first: the events below may add new ones.
        for (std::size_t i = waits.size() - 1; i >= 1; --i) {
            if (waits[i].revents == 0) continue;
            Transfer& transfer = transfers[i - 1];
            if ((waits[i].revents & POLLOUT) != 0 && Serve(transfer)) continue;
            close(transfer.fd);
            transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) break;
        if ((waits[0].revents & POLLIN) != 0 && !control->Dispatch()) break;
    }
    for (const Transfer& transfer : transfers) close(transfer.fd);
    return keeper::kExitDone;
}
