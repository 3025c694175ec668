#include "platform/qt/clipboard_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QDateTime>
#include <QMimeData>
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
#include <vector>

#include "platform/qt/wayland/copy_mark.h"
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

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// An X server that a Wayland compositor runs (XWayland): its clients are
// started with WAYLAND_DISPLAY set, or in a Wayland session.
bool XUnderWayland() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return std::getenv("WAYLAND_DISPLAY") != nullptr || (session != nullptr && std::strcmp(session, "wayland") == 0);
}

// The mark of the program's last copy on Wayland.
std::string& CopyToken() {
    static std::string token;
    return token;
}

std::string NewToken() {
    unsigned char bytes[16];
    std::string token;
    if (getentropy(bytes, sizeof bytes) != 0) {
        const auto now = static_cast<unsigned long long>(QDateTime::currentMSecsSinceEpoch());
        std::memcpy(bytes, &now, sizeof now);
        const auto pid = static_cast<unsigned long long>(getpid());
        std::memcpy(bytes + 8, &pid, sizeof pid);
    }
    char hex[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

// Starts the keeper in a session of its own with these arguments, hands it
// the text and waits, briefly, for it to say it holds the clipboard.
void HandOver(const std::string& keeper, const std::string& argument, const std::string& token, const std::string& text) {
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
    std::vector<char*> argv{const_cast<char*>(keeper.c_str()), const_cast<char*>(argument.c_str())};
    if (!token.empty()) argv.push_back(const_cast<char*>(token.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, keeper.c_str(), &files, &attributes, argv.data(), environ);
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

// The keeper asked whether the clipboard holds the program's last copy
// (quarvel-clipboard-keeper --wayland-holds): its exit code, or -1 when it
// could not be run or did not answer in time.
int AskKeeperWhetherHeld(const std::string& keeper, const std::string& token) {
    char* argv[] = {const_cast<char*>(keeper.c_str()), const_cast<char*>("--wayland-holds"),
                    const_cast<char*>(token.c_str()), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, keeper.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > kWaitMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(5000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void SetClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!OnWayland()) {
        clipboard->setText(text, QClipboard::Clipboard);
        return;
    }
    CopyToken() = NewToken();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromStdString(wayland::CopyMarkType(CopyToken())), QByteArray());
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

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

std::string WhyClipboardNotHeld() {
    xcb_connection_t* x = XConnection();
    const bool wayland = OnWayland();
    if (x == nullptr && !wayland) return {};
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSettleMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        usleep(5000);
    }
    if (wayland) {
        // The compositor takes a copy only as the answer to the user's input
        // (a copy with none, through the accessibility bus, say, it refuses),
        // and tells no one; its data-control protocol shows what it holds.
        const std::string keeper = KeeperPath();
        if (keeper.empty() || AskKeeperWhetherHeld(keeper, CopyToken()) != 4) return {};
        return "the Wayland compositor did not make the text the clipboard's (it takes a copy only as the answer to "
               "a key or click), or another program took the clipboard back at once";
    }
    // A window of this program's connection: its ids share the connection's base.
    const xcb_setup_t* setup = xcb_get_setup(x);
    const xcb_window_t owner = SelectionOwner(x, "CLIPBOARD");
    if (owner != XCB_WINDOW_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base) return {};
    return "another program took the clipboard back at once";
}

void KeepClipboardAtEnd() {
    xcb_connection_t* x = XConnection();
    const bool wayland = OnWayland();
    if (x == nullptr && !wayland) return;
    // Heard first: another program that took the clipboard a moment ago.
    QCoreApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard()) return;
    const std::string keeper = KeeperPath();
    if (keeper.empty()) return;
    const std::string text = clipboard->text(QClipboard::Clipboard).toStdString();
    if (wayland) {
        // The keeper takes it over only while the compositor still shows this
        // copy; with no data-control protocol it ends at once.
        if (!CopyToken().empty()) HandOver(keeper, "--wayland", CopyToken(), text);
        return;
    }
    // A clipboard manager that says it saved the clipboard keeps it (and Qt
    // asks it once more as the application ends, which it answers at once).
    // One that does not answer in a moment (some keep only a history) is
    // not relied on, nor one under a Wayland compositor, whose X window
    // manager answers "saved" at once and keeps nothing.
    if (!XUnderWayland() && SelectionOwner(x, "CLIPBOARD_MANAGER") != XCB_WINDOW_NONE && SavedByManager()) return;
    const xcb_window_t owner = SelectionOwner(x, "CLIPBOARD");
    if (owner == XCB_WINDOW_NONE) return;
    char window[16];
    std::snprintf(window, sizeof window, "%x", static_cast<unsigned>(owner));
    HandOver(keeper, window, "", text);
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
