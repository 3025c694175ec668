#include "platform/qt/qt_clipboard_handover.h"

#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>

#include "keeper/client.h"
#include "keeper/protocol.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/x11/x11_clipboard.h"

namespace quarvel::platform::qt {
namespace {

constexpr int kKeptWaitMs = 2000;     // for Qt to hear that the keeper has the clipboard
constexpr int kManagerWaitMs = 1000;  // for the clipboard manager to say it saved it

// An X server that a Wayland compositor runs (XWayland): its clients are
// started with WAYLAND_DISPLAY set, or in a Wayland session.
bool XUnderWayland() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return std::getenv("WAYLAND_DISPLAY") != nullptr || (session != nullptr && std::strcmp(session, "wayland") == 0);
}

// A clipboard manager that says it saved the clipboard keeps it (and Qt
// asks it once more as the application ends, which it answers at once).
// One that does not answer in a moment (some keep only a history) is not
// relied on, nor one under a Wayland compositor, whose X window manager
// answers "saved" at once and keeps nothing.
bool KeptByClipboardManager(xcb_connection_t* x) {
    if (XUnderWayland() || !x11::ClipboardManagerRuns(x)) return false;
    return x11::SavedByClipboardManager(
        kManagerWaitMs, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10); });
}

// Hands the X clipboard to the keeper, then waits until Qt hears that the
// keeper has it (the server tells it), so that Qt asks no manager to save it
// as the application ends.
void HandOverOnX11(xcb_connection_t* x, const std::string& keeperPath, const std::string& text) {
    const std::uint32_t owner = x11::ClipboardOwner(x);
    if (owner == 0) return;
    keeper::HandOver(keeperPath, keeper::kX11Keep, keeper::OwnerWindowArgument(owner), text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QElapsedTimer clock;
    clock.start();
    while (clipboard->ownsClipboard() && clock.elapsed() < kKeptWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (clipboard->ownsClipboard()) usleep(5000);
    }
}

}  // namespace

void KeepClipboardAtEnd() {
    // On Wayland the keeper has held each copy since it was made, or the
    // compositor keeps it itself.
    if (CopiesKeptBy() != ClipboardKeeping::X11AtEnd) return;
    xcb_connection_t* x = XConnection();
    // Heard first: another program that took the clipboard a moment ago.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) return;
    const std::string keeperPath = KeeperPath();
    if (keeperPath.empty()) return;
    const std::string text = clipboard->text(QClipboard::Clipboard).toStdString();
    if (KeptByClipboardManager(x)) return;
    HandOverOnX11(x, keeperPath, text);
}

}  // namespace quarvel::platform::qt
