#include "platform/qt/clipboard_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/qt/x11/xcb_util.h"

extern char** environ;

namespace platform::qt {
namespace {

constexpr const char* kKeeperFile = "quarvel-clipboard-keeper";
constexpr int kWaitMs = 2000;  // for the keeper to say it holds the clipboard
constexpr int kManagerWaitMs = 1000;  // for the clipboard manager to say it saved it
constexpr int kSettleMs = 100;  // after a copy, before asking who holds the clipboard

using x11::InternAtom;

// The program's own connection to the X server; none off X11 (Wayland, or
// Qt's offscreen platform, which may offer the interface with no server).
xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t SelectionOwner(xcb_connection_t* x, const char* name) {
    return x11::SelectionOwner(x, InternAtom(x, name, true));
}

// Beside the program (as built), or where it is installed, relative to it.
std::string KeeperPath() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("."), QStringLiteral(QUARVEL_LIBEXEC_DIR_FROM_BIN)}) {
        const QString path = QDir::cleanPath(programFolder.filePath(folder + "/" + kKeeperFile));
        if (access(path.toLocal8Bit().constData(), X_OK) == 0) return path.toStdString();
    }
    return {};
}

// Starts the keeper in a session of its own, hands it the text and waits,
// briefly, for it to say it holds the clipboard.
void HandOver(const std::string& keeper, xcb_window_t owner, const std::string& text) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char window[16];
    std::snprintf(window, sizeof window, "%x", static_cast<unsigned>(owner));
    char* argv[] = {const_cast<char*>(keeper.c_str()), window, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, keeper.c_str(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    if (spawned == 0) {
        // A keeper that ends early is no reason to stop the program ending.
        const auto previous = signal(SIGPIPE, SIG_IGN);
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t n = write(in[1], text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        signal(SIGPIPE, previous);
    }
    close(in[1]);
    if (spawned == 0) {
        pollfd said{out[0], POLLIN, 0};
        char answer[8] = {};
        if (poll(&said, 1, kWaitMs) > 0) (void)!read(out[0], answer, sizeof answer - 1);
        // It goes on without us; its exit is reaped by the system.
    }
    close(out[0]);
}

}  // namespace

// Asks the clipboard manager to save the clipboard now (SAVE_TARGETS), and
// answers its requests while it does, for a moment at most. True once it
// says it has.
bool SavedByManager() {
    // A window of a connection of our own hears the manager's answer; the
    // manager asks the owner, which Qt answers as its events are processed.
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        return false;
    }
    const xcb_window_t window = x11::HiddenWindow(x);
    xcb_convert_selection(x, window, InternAtom(x, "CLIPBOARD_MANAGER"), InternAtom(x, "SAVE_TARGETS"),
                          InternAtom(x, "_QUARVEL_SAVED"), XCB_CURRENT_TIME);
    xcb_flush(x);
    bool saved = false;
    QElapsedTimer clock;
    clock.start();
    while (!saved && clock.elapsed() < kManagerWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) saved = true;
            std::free(event);
        }
        if (!saved) usleep(5000);
    }
    xcb_disconnect(x);
    return saved;
}

bool StillHoldsClipboard() {
    xcb_connection_t* x = XConnection();
    if (x == nullptr) return true;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSettleMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        usleep(5000);
    }
    // A window of this program's connection: its ids share the connection's base.
    const xcb_setup_t* setup = xcb_get_setup(x);
    const xcb_window_t owner = SelectionOwner(x, "CLIPBOARD");
    return owner != XCB_WINDOW_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

void KeepClipboardAtEnd() {
    xcb_connection_t* x = XConnection();
    if (x == nullptr) return;
    // Heard first: another program that took the clipboard a moment ago.
    QCoreApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) return;
    // A clipboard manager that says it saved the clipboard keeps it (and Qt
    // asks it once more as the application ends, which it answers at once).
    // One that does not answer in a moment (some keep only a history) is
    // not relied on.
    if (SelectionOwner(x, "CLIPBOARD_MANAGER") != XCB_WINDOW_NONE && SavedByManager()) return;
    const std::string keeper = KeeperPath();
    const xcb_window_t owner = SelectionOwner(x, "CLIPBOARD");
    if (keeper.empty() || owner == XCB_WINDOW_NONE) return;
    HandOver(keeper, owner, clipboard->text(QClipboard::Clipboard).toStdString());
    // Qt hears that the keeper has the clipboard now (the server tells it),
    // and so asks no manager to save it as the application ends.
    QElapsedTimer clock;
    clock.start();
    while (clipboard->ownsClipboard() && clock.elapsed() < kWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (clipboard->ownsClipboard()) usleep(5000);
    }
}

}  // namespace platform::qt
