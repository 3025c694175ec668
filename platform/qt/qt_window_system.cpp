/*
 * Sorts Qt's platform plugin, by its name, into a WindowSystem.
 */
#include "platform/qt/qt_window_system.h"

#include <QGuiApplication>
#include <QString>

namespace quarvel::platform::qt {

WindowSystem CurrentWindowSystem() {
    // The first call fixes the answer; before the application exists, that would be Other for
    // good.
    static const WindowSystem system = [] {
        const QString plugin = QGuiApplication::platformName();
        if (plugin == QLatin1String("xcb")) return WindowSystem::X11;
        // By prefix, so "wayland-egl" matches too.
        if (plugin.startsWith(QLatin1String("wayland"))) return WindowSystem::Wayland;
        return WindowSystem::Other;
    }();
    return system;
}

}  // namespace quarvel::platform::qt
