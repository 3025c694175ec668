#pragma once

// The window system Qt runs the program on, as every rule of the backend
// that differs by it asks: asked of Qt once, once the application is made.

namespace quarvel::platform::qt {

enum class WindowSystem {
    X11,      // Qt's xcb plugin, on an X server or XWayland
    Wayland,  // Qt's Wayland plugin
    Other,    // offscreen, and any other plugin
};

WindowSystem CurrentWindowSystem();

}  // namespace quarvel::platform::qt
