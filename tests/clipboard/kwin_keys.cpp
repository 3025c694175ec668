// kwin_keys: types keys into a KWin Wayland session, as a user at the
// keyboard would, through KWin's fake-input interface (KWin has no
// virtual-keyboard interface, so wtype cannot type there).
//   kwin_keys [-d MS] KEY...   each KEY a name (Tab, Home, Return, Down, a)
//                              or a chord (alt+a); -d sets the gap before
//                              each key that follows it (default 20 ms)
// Needs WAYLAND_DISPLAY, and a KWin that lets this client use fake input
// (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in KWin's environment).
#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

struct KeyName {
    std::string_view name;
    uint32_t code;
};

constexpr KeyName kKeys[] = {
    {"Tab", KEY_TAB},
    {"Home", KEY_HOME},
    {"Return", KEY_ENTER},
    {"Escape", KEY_ESC},
    {"Down", KEY_DOWN},
    {"Up", KEY_UP},
    {"space", KEY_SPACE},
    {"Delete", KEY_DELETE},
    {"alt", KEY_LEFTALT},
    {"ctrl", KEY_LEFTCTRL},
    {"shift", KEY_LEFTSHIFT},
    {"a", KEY_A},
    {"p", KEY_P},
    {"q", KEY_Q},
    {"v", KEY_V},
};

bool CodeOf(std::string_view name, uint32_t& code) {
    for (const KeyName& key : kKeys) {
        if (key.name == name) {
            code = key.code;
            return true;
        }
    }
    return false;
}

struct Globals {
    org_kde_kwin_fake_input* fakeInput = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        globals->fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kwin_keys: no Wayland display\n");
        return 2;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.fakeInput == nullptr) {
        std::fprintf(stderr, "kwin_keys: the compositor offers no fake input (version 4)\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(globals.fakeInput, "Quarvel's tests", "typing keys");

    auto send = [&](uint32_t code, uint32_t state) {
        org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, code, state);
        wl_display_roundtrip(display);
    };
    std::chrono::milliseconds gap{20};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-d" && i + 1 < argc) {
            gap = std::chrono::milliseconds{std::atoi(argv[++i])};
            continue;
        }
        std::vector<uint32_t> chord;
        size_t start = 0;
        while (start <= arg.size()) {
            size_t plus = arg.find('+', start);
            if (plus == std::string_view::npos) plus = arg.size();
            uint32_t code = 0;
            if (!CodeOf(arg.substr(start, plus - start), code)) {
                std::fprintf(stderr, "kwin_keys: unknown key in %s\n", argv[i]);
                return 2;
            }
            chord.push_back(code);
            start = plus + 1;
        }
        std::this_thread::sleep_for(gap);
        for (uint32_t code : chord) send(code, WL_KEYBOARD_KEY_STATE_PRESSED);
        for (auto code = chord.rbegin(); code != chord.rend(); ++code) send(*code, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    wl_display_disconnect(display);
    return 0;
}
