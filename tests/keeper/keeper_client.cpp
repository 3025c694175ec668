// Another X client, as the keeper's tests need one:
//   keeper_client owner        prints the window that owns CLIPBOARD (hex)
//   keeper_client steal        takes the clipboard back, within milliseconds,
//                              whenever another program takes it (until killed)
//   keeper_client abandon N    N times: a new window asks for the clipboard
//                              as UTF8_STRING, gets the start of a transfer in
//                              pieces, and goes without reading it
//   keeper_client slow MS      asks for the clipboard as UTF8_STRING and reads
//                              a transfer in pieces, MS ms before each piece;
//                              writes the text to standard output, and
//                              "started" to standard error after the first
//                              piece; exits 0 once its empty last piece came,
//                              3 when nothing came for 10 s
//   keeper_client stall MS     as slow, but once it has taken the first
//                              piece it says "stalled" and takes nothing
//                              more, its window kept, until killed
//   keeper_client type TARGET  asks for the clipboard as TARGET and prints
//                              the type the answer is given in ("STRING"),
//                              or "none" when there is no answer
// Exits 0 when it did so.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "xcb_helpers/xcb_util.h"

namespace {

using quarvel::xcb_helpers::InternAtom;
using quarvel::xcb_helpers::XcbReply;

// Waits for the SelectionNotify that answers the request; false on none.
bool Answered(xcb_connection_t* x) {
    for (;;) {
        const XcbReply<xcb_generic_event_t> event(xcb_wait_for_event(x), &std::free);
        if (!event) return false;
        if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
            return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property != XCB_ATOM_NONE;
        }
    }
}

// Waits up to 10 s for a new value of the window's property.
bool NewValue(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property) {
    for (;;) {
        xcb_flush(x);
        const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(x), &std::free);
        if (!event) {
            pollfd events{xcb_get_file_descriptor(x), POLLIN, 0};
            if (xcb_connection_has_error(x) || poll(&events, 1, 10000) <= 0) return false;
            continue;
        }
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
        const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (change.window == window && change.atom == property && change.state == XCB_PROPERTY_NEW_VALUE) return true;
    }
}

// The property's value, deleted as it is read: the owner's cue for its next piece.
std::string TakeProperty(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property, xcb_atom_t* type) {
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 28),
                               nullptr),
        &std::free);
    if (!reply) return {};
    *type = reply->type;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Reads a transfer in pieces slowly (the "slow" command), or its first
// piece alone (stall: the "stall" command).
int ReadSlowly(xcb_connection_t* x, xcb_atom_t clipboard, int pieceMs, bool stall = false) {
    const xcb_atom_t utf8 = InternAtom(x, "UTF8_STRING"), into = InternAtom(x, "_KEEPER_CLIENT"),
                     incr = InternAtom(x, "INCR");
    const xcb_window_t window = quarvel::xcb_helpers::HiddenWindow(x, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_convert_selection(x, window, clipboard, utf8, into, XCB_CURRENT_TIME);
    xcb_flush(x);
    if (!Answered(x)) return 1;
    xcb_atom_t type = XCB_ATOM_NONE;
    TakeProperty(x, window, into, &type);  // its size; deleting it asks for the first piece
    if (type != incr) return 1;
    for (bool first = true;; first = false) {
        if (!NewValue(x, window, into)) return 3;
        if (stall && !first) {
            std::fprintf(stderr, "stalled\n");
            for (;;) pause();
        }
        usleep(static_cast<useconds_t>(pieceMs) * 1000);
        const std::string piece = TakeProperty(x, window, into, &type);
        if (piece.empty()) return 0;
        std::fwrite(piece.data(), 1, piece.size(), stdout);
        if (first) std::fprintf(stderr, "started\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                  &xcb_disconnect);
    xcb_connection_t* x = connection.get();
    if (xcb_connection_has_error(x)) return 1;
    const std::string command = argc > 1 ? argv[1] : "";
    const xcb_atom_t clipboard = InternAtom(x, "CLIPBOARD");
    if (command == "owner") {
        std::printf("%x\n", quarvel::xcb_helpers::SelectionOwner(x, clipboard));
        return 0;
    }
    if (command == "steal") {
        const xcb_window_t window = quarvel::xcb_helpers::HiddenWindow(x);
        std::printf("stealing\n");
        std::fflush(stdout);
        for (;;) {
            if (quarvel::xcb_helpers::SelectionOwner(x, clipboard) != window) {
                xcb_set_selection_owner(x, window, clipboard, XCB_CURRENT_TIME);
                xcb_flush(x);
            }
            // Requests for the clipboard get no answer: a thief holds nothing.
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) std::free(event);
            if (xcb_connection_has_error(x)) return 0;
            usleep(2000);
        }
    }
    if (command == "abandon" && argc == 3) {
        const int times = std::atoi(argv[2]);
        const xcb_atom_t utf8 = InternAtom(x, "UTF8_STRING"), into = InternAtom(x, "_KEEPER_CLIENT");
        for (int i = 0; i < times; ++i) {
            const xcb_window_t window = quarvel::xcb_helpers::HiddenWindow(x, XCB_EVENT_MASK_PROPERTY_CHANGE);
            xcb_convert_selection(x, window, clipboard, utf8, into, XCB_CURRENT_TIME);
            xcb_flush(x);
            if (!Answered(x)) return 1;
            xcb_destroy_window(x, window);  // gone before the transfer is read
            xcb_flush(x);
        }
        return 0;
    }
    if (command == "type" && argc == 3) {
        const xcb_atom_t into = InternAtom(x, "_KEEPER_CLIENT");
        const xcb_window_t window = quarvel::xcb_helpers::HiddenWindow(x, XCB_EVENT_MASK_PROPERTY_CHANGE);
        xcb_convert_selection(x, window, clipboard, InternAtom(x, argv[2]), into, XCB_CURRENT_TIME);
        xcb_flush(x);
        if (!Answered(x)) {
            std::printf("none\n");
            return 0;
        }
        xcb_atom_t type = XCB_ATOM_NONE;
        TakeProperty(x, window, into, &type);
        const XcbReply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(x, xcb_get_atom_name(x, type), nullptr),
                                                       &std::free);
        if (!name) return 1;
        std::printf("%.*s\n", xcb_get_atom_name_name_length(name.get()), xcb_get_atom_name_name(name.get()));
        return 0;
    }
    if (command == "slow" && argc == 3) return ReadSlowly(x, clipboard, std::atoi(argv[2]));
    if (command == "stall" && argc == 3) return ReadSlowly(x, clipboard, std::atoi(argv[2]), true);
    std::fprintf(stderr, "usage: keeper_client owner | steal | abandon N | slow MS | stall MS | type TARGET\n");
    return 2;
}
