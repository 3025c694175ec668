// quarvel-clipboard-keeper: keeps the text Quarvel copied on the X clipboard
// once Quarvel has ended, where no clipboard manager runs to take it over.
//
//   quarvel-clipboard-keeper OWNER < TEXT
//
// OWNER is the window (hexadecimal) that holds the clipboard as Quarvel
// hands it over; TEXT, on standard input, what it holds, as UTF-8. The
// keeper takes the clipboard from that window only (if anything else holds
// it by then, it ends at once), says "kept" on standard output, and serves
// the text to whoever asks until another program takes the clipboard or the
// X session ends; then it ends. It reads nothing else, writes no file and
// shows no window. Quarvel starts it in a session of its own.

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* x = nullptr;

xcb_atom_t Atom(const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t SelectionOwner(xcb_atom_t selection) {
    const Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr), &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// A transfer in pieces (the INCR protocol): what is left to send to a
// requestor's property, a piece each time the requestor deletes it.
struct Transfer {
    xcb_atom_t type;
    std::string data;
    std::size_t sent = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarvel-clipboard-keeper OWNER < TEXT\n");
        return 2;
    }
    const auto handedFrom = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 16));
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    // Latin-1 for the clients that ask for STRING; what it cannot hold is "?".
    std::string latin1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else if ((c & 0xC0) != 0x80) {
            latin1 += '?';
        }
    }

    x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = Atom("CLIPBOARD"), targets = Atom("TARGETS"), timestampAtom = Atom("TIMESTAMP"),
                     utf8 = Atom("UTF8_STRING"), textAtom = Atom("TEXT"), plainUtf8 = Atom("text/plain;charset=utf-8"),
                     plain = Atom("text/plain"), incr = Atom("INCR"), stamp = Atom("_QUARVEL_TIMESTAMP");

    // A time from the server: the time of a property change of our own.
    xcb_change_property(x, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(x);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (time == XCB_CURRENT_TIME) {
        const Owned<xcb_generic_event_t> event(xcb_wait_for_event(x), &std::free);
        if (!event) return 1;
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }

    // Taken from the window it was handed from, and from no other: the
    // server is held meanwhile, so that nothing else changes hands.
    xcb_grab_server(x);
    const bool handed = SelectionOwner(clipboard) == handedFrom;
    if (handed) xcb_set_selection_owner(x, window, clipboard, time);
    xcb_ungrab_server(x);
    if (!handed || SelectionOwner(clipboard) != window) return 0;
    std::printf("kept\n");
    std::fflush(stdout);
    std::fclose(stdout);

    // Pieces of at most 256 KiB, or what the server takes in one request.
    const std::size_t piece =
        std::min<std::size_t>(256 * 1024, static_cast<std::size_t>(xcb_get_maximum_request_length(x)) * 4 - 1024);
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    const std::vector<xcb_atom_t> offered = {targets, timestampAtom, utf8, plainUtf8, textAtom, XCB_ATOM_STRING, plain};

    for (;;) {
        const Owned<xcb_generic_event_t> event(xcb_wait_for_event(x), &std::free);
        if (!event) return 0;  // the X session has ended
        switch (event->response_type & 0x7F) {
            case XCB_SELECTION_CLEAR:
                return 0;  // another program took the clipboard
            case XCB_SELECTION_REQUEST: {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event.get());
                xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
                const bool inTime = request->time == XCB_CURRENT_TIME || request->time >= time;
                if (!inTime || request->selection != clipboard) {
                    property = XCB_ATOM_NONE;
                } else if (request->target == targets) {
                    xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                        static_cast<std::uint32_t>(offered.size()), offered.data());
                } else if (request->target == timestampAtom) {
                    xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 32,
                                        1, &time);
                } else if (request->target == utf8 || request->target == plainUtf8 || request->target == textAtom ||
                           request->target == XCB_ATOM_STRING || request->target == plain) {
                    const bool narrow = request->target == XCB_ATOM_STRING || request->target == plain;
                    const std::string& data = narrow ? latin1 : text;
                    const xcb_atom_t type = request->target == textAtom ? utf8 : request->target;
                    if (data.size() <= piece) {
                        xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, type, 8,
                                            static_cast<std::uint32_t>(data.size()), data.data());
                    } else {
                        // In pieces: the size first, then a piece at each deletion.
                        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                        xcb_change_window_attributes(x, request->requestor, XCB_CW_EVENT_MASK, &events);
                        const auto size = static_cast<std::uint32_t>(data.size());
                        xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1,
                                            &size);
                        transfers[{request->requestor, property}] = Transfer{type, data, 0};
                    }
                } else {
                    property = XCB_ATOM_NONE;  // a form not offered
                }
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = property;
                xcb_send_event(x, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
                xcb_flush(x);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                if (change->state != XCB_PROPERTY_DELETE) break;
                const auto found = transfers.find({change->window, change->atom});
                if (found == transfers.end()) break;
                Transfer& transfer = found->second;
                const std::size_t length = std::min(piece, transfer.data.size() - transfer.sent);
                xcb_change_property(x, XCB_PROP_MODE_REPLACE, change->window, change->atom, transfer.type, 8,
                                    static_cast<std::uint32_t>(length), transfer.data.data() + transfer.sent);
                transfer.sent += length;
                if (length == 0) transfers.erase(found);  // the empty piece ends it
                xcb_flush(x);
                break;
            }
            default:
                break;
        }
    }
}
