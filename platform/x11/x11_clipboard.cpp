/*
 * Answers clipboard questions by looking up who owns an X selection, and asks the clipboard
 * manager to save the contents. The save uses a separate connection and polls it in turn with
 * `pump`, until an answer comes or the time is up.
 */
#include "platform/x11/x11_clipboard.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

#include "xcb_helpers/xcb_util.h"

namespace quarvel::platform::x11 {
namespace {

using xcb_helpers::InternAtom;

xcb_window_t SelectionOwner(xcb_connection_t* x, const char* name) {
    return xcb_helpers::SelectionOwner(x, InternAtom(x, name, true));
}

}  // namespace

bool ConnectionOwnsClipboard(xcb_connection_t* x) {
    const xcb_setup_t* setup = xcb_get_setup(x);
    const xcb_window_t owner = SelectionOwner(x, "CLIPBOARD");
    // The server gives each connection a range of ids: with base 0x4000000 and mask 0x1FFFFF,
    // owner 0x4000007 loses its low bits and equals the base, so it is ours.
    return owner != XCB_WINDOW_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

std::uint32_t ClipboardOwner(xcb_connection_t* x) { return SelectionOwner(x, "CLIPBOARD"); }

bool ClipboardManagerRuns(xcb_connection_t* x) { return SelectionOwner(x, "CLIPBOARD_MANAGER") != XCB_WINDOW_NONE; }

bool SavedByClipboardManager(int waitMs, const std::function<void()>& pump) {
    // A window of a connection of our own hears the manager's answer; the
    // manager asks the owner, which the toolkit answers as `pump` runs.
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and it must still be disconnected.
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        return false;
    }
    const xcb_window_t window = xcb_helpers::HiddenWindow(x);
    xcb_convert_selection(x, window, InternAtom(x, "CLIPBOARD_MANAGER"), InternAtom(x, "SAVE_TARGETS"),
                          InternAtom(x, "_QUARVEL_SAVED"), XCB_CURRENT_TIME);
    // Requests wait in a buffer until flushed; without this the manager might not be asked before
    // the polling starts.
    xcb_flush(x);
    bool saved = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!saved && std::chrono::steady_clock::now() < deadline) {
        pump();
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            // The top bit marks an event sent by another client, as this answer is, so it is
            // masked off before comparing.
            if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) saved = true;
            std::free(event);
        }
        if (!saved) usleep(5000);
    }
    xcb_disconnect(x);
    return saved;
}

}  // namespace quarvel::platform::x11
