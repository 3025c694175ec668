#include "keeper/x11/x11_keeper.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "keeper/protocol.h"
#include "xcb_helpers/xcb_util.h"

namespace quarvel::keeper {
namespace {

using xcb_helpers::InternAtom;
using xcb_helpers::SelectionOwner;
using xcb_helpers::XcbReply;
using Clock = std::chrono::steady_clock;

constexpr auto kStalledReader = std::chrono::seconds(keeper::kStalledReaderSeconds);

class SelectionKeeper {
public:
    SelectionKeeper(xcb_connection_t* x, const std::string& text, const std::string& latin1)
        : x_(x), text_(text), latin1_(latin1), window_(xcb_helpers::HiddenWindow(x, XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        for (const keeper::TextTarget& target : keeper::kTextTargets) {
            targetsServed_.push_back({Atom(target.name), Atom(target.x11Type), &target});
        }
        // Pieces of at most 256 KiB, or what the server takes in one request.
        piece_ =
            std::min<std::size_t>(256 * 1024, static_cast<std::size_t>(xcb_get_maximum_request_length(x)) * 4 - 1024);
    }

    // Takes the clipboard from the window it was handed from, and from no
    // other: the server is held meanwhile, so that nothing else changes
    // hands. False when that window no longer holds it.
    bool TakeOver(xcb_window_t handedFrom) {
        time_ = ServerTime();
        if (time_ == XCB_CURRENT_TIME) return false;
        xcb_grab_server(x_);
        const bool handed = SelectionOwner(x_, clipboard_) == handedFrom;
        if (handed) xcb_set_selection_owner(x_, window_, clipboard_, time_);
        xcb_ungrab_server(x_);
        return handed && SelectionOwner(x_, clipboard_) == window_;
    }

    // Serves the clipboard until another program takes it or the X session
    // ends; the transfers in pieces already started then run to their end,
    // a requestor that takes nothing for kStalledReader given up.
    void Serve() {
        bool replaced = false;
        for (;;) {
            xcb_flush(x_);
            const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(x_), &std::free);
            if (event) {
                replaced = Handle(*event, replaced) || replaced;
                continue;
            }
            if (xcb_connection_has_error(x_)) return;  // the X session has ended
            int wait = -1;
            if (replaced) {
                wait = static_cast<int>(DropStalled().count());
                if (transfers_.empty()) {
                    // The server may drop what a client sent just before it
                    // went: a round trip, so that the last piece is taken.
                    std::free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
                    return;
                }
            }
            pollfd events{xcb_get_file_descriptor(x_), POLLIN, 0};
            if (poll(&events, 1, wait) < 0 && errno != EINTR) return;
        }
    }

private:
    // A transfer in pieces (the INCR protocol): what is left to send to a
    // requestor's property, a piece each time the requestor deletes it. It
    // points into the text, which it outlives never.
    struct Transfer {
        xcb_atom_t type;
        const std::string* data;
        std::size_t sent = 0;
        Clock::time_point lastTaken = Clock::now();
    };

    // One event; true when it says another program took the clipboard.
    bool Handle(const xcb_generic_event_t& event, bool replaced) {
        switch (event.response_type & 0x7F) {
            case XCB_SELECTION_CLEAR:
                return true;
            case XCB_SELECTION_REQUEST:
                Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event), !replaced);
                break;
            case XCB_PROPERTY_NOTIFY:
                NextPiece(reinterpret_cast<const xcb_property_notify_event_t&>(event));
                break;
            case XCB_DESTROY_NOTIFY:
                Forget(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
                break;
            default:
                break;
        }
        return false;
    }

    xcb_atom_t Atom(const char* name) const { return InternAtom(x_, name); }

    // A time from the server: the time of a property change of our own.
    xcb_timestamp_t ServerTime() {
        const xcb_atom_t stamp = Atom("_QUARVEL_TIMESTAMP");
        xcb_change_property(x_, XCB_PROP_MODE_APPEND, window_, stamp, XCB_ATOM_STRING, 8, 0, "");
        xcb_flush(x_);
        for (;;) {
            const XcbReply<xcb_generic_event_t> event(xcb_wait_for_event(x_), &std::free);
            if (!event) return XCB_CURRENT_TIME;
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
                return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
        }
    }

    // A request for the clipboard: refused once another program holds it.
    void Answer(const xcb_selection_request_event_t& request, bool holding) {
        xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        const bool inTime = request.time == XCB_CURRENT_TIME || request.time >= time_;
        const xcb_atom_t target = request.target;
        if (!holding || !inTime || request.selection != clipboard_) {
            property = XCB_ATOM_NONE;
        } else if (target == targets_) {
            std::vector<xcb_atom_t> offered = {targets_, timestamp_};
            for (const Served& served : targetsServed_) offered.push_back(served.target);
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(offered.size()), offered.data());
        } else if (target == timestamp_) {
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &time_);
        } else if (const Served* served = ServedAs(target)) {
            // As the table says, which is how Quarvel's toolkit serves them.
            const bool narrow = served->entry->encoding == keeper::Encoding::Latin1;
            Send(request.requestor, property, served->type, narrow ? latin1_ : text_);
        } else {
            property = XCB_ATOM_NONE;  // a form not offered
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(x_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    }

    void Send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, const std::string& data) {
        if (data.size() <= piece_) {
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                                static_cast<std::uint32_t>(data.size()), data.data());
            return;
        }
        // In pieces: the size first, then a piece at each deletion; a
        // requestor that goes before the end is forgotten.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_, requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(data.size());
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
        transfers_[{requestor, property}] = Transfer{type, &data, 0};
    }

    void NextPiece(const xcb_property_notify_event_t& change) {
        if (change.state != XCB_PROPERTY_DELETE) return;
        const auto found = transfers_.find({change.window, change.atom});
        if (found == transfers_.end()) return;
        Transfer& transfer = found->second;
        const std::size_t length = std::min(piece_, transfer.data->size() - transfer.sent);
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, change.window, change.atom, transfer.type, 8,
                            static_cast<std::uint32_t>(length), transfer.data->data() + transfer.sent);
        transfer.sent += length;
        transfer.lastTaken = Clock::now();
        if (length == 0) transfers_.erase(found);  // the empty piece ends it
    }

    // Drops the transfers whose requestors took nothing for kStalledReader;
    // returns the time until the next of the others would be.
    std::chrono::milliseconds DropStalled() {
        const Clock::time_point now = Clock::now();
        std::erase_if(transfers_, [now](const auto& entry) { return now - entry.second.lastTaken >= kStalledReader; });
        Clock::duration next = kStalledReader;
        for (const auto& [requestor, transfer] : transfers_)
            next = std::min(next, kStalledReader - (now - transfer.lastTaken));
        return std::chrono::ceil<std::chrono::milliseconds>(next);
    }

    // A requestor's window has gone: its transfers with it.
    void Forget(xcb_window_t requestor) {
        std::erase_if(transfers_, [requestor](const auto& entry) { return entry.first.first == requestor; });
    }

    // A target of the table (keeper::kTextTargets), as its atoms.
    struct Served {
        xcb_atom_t target;
        xcb_atom_t type;
        const keeper::TextTarget* entry;
    };

    const Served* ServedAs(xcb_atom_t target) const {
        for (const Served& served : targetsServed_) {
            if (served.target == target) return &served;
        }
        return nullptr;
    }

    xcb_connection_t* x_;
    const std::string& text_;
    const std::string& latin1_;
    const xcb_window_t window_;
    std::size_t piece_ = 0;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
    std::vector<Served> targetsServed_;
    const xcb_atom_t clipboard_ = Atom("CLIPBOARD"), targets_ = Atom("TARGETS"), timestamp_ = Atom("TIMESTAMP"),
                     incr_ = Atom("INCR");
};

}  // namespace

int KeepOnX11(std::uint32_t owner, const std::string& text, const std::string& latin1, void (*sayKept)()) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                  &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) return keeper::kExitFailed;
    SelectionKeeper selection(connection.get(), text, latin1);
    if (!selection.TakeOver(owner)) return keeper::kExitDone;
    sayKept();
    selection.Serve();
    return keeper::kExitDone;
}

}  // namespace quarvel::keeper
