#pragma once

// What the program and its clipboard keeper both ask the X server, each on a
// connection of its own: written once here, where neither side's folder
// owns it.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quarvel::xcb_helpers {

// A reply from the server, freed with it.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The atom of a name; with onlyIfExists, none for a name nobody has used.
inline xcb_atom_t InternAtom(xcb_connection_t* x, const char* name, bool onlyIfExists = false) {
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, onlyIfExists, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window that owns the selection; none when nobody does.
inline xcb_window_t SelectionOwner(xcb_connection_t* x, xcb_atom_t selection) {
    if (selection == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr), &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// A window of no size that takes no input, for the selections' messages.
inline xcb_window_t HiddenWindow(xcb_connection_t* x, std::uint32_t eventMask = 0) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, eventMask != 0 ? std::uint32_t{XCB_CW_EVENT_MASK} : 0u, &eventMask);
    return window;
}

}  // namespace quarvel::xcb_helpers
