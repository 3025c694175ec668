#include "platform/qt/qt_clipboard.h"

#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QtGui/qguiapplication_platform.h>
#include <cstdio>
#include <cstring>

#include "keeper/protocol.h"
#include "platform/qt/keeper_process.h"
#include "platform/x11/x11_clipboard.h"
#include "routines/loader.h"

namespace platform::qt {
namespace {

// A routine file at its largest, each byte four bytes of UTF-8, is a copy
// the keeper takes.
static_assert(keeper::kMaxText >= 4 * quarvel::kMaxRoutineFileBytes);

constexpr int kWindowSystemWaitMs = 100;  // after a copy, before asking who holds the clipboard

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

// Lets the window system's events in for a moment, the user's input left
// waiting.
void WaitForWindowSystem() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWindowSystemWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        usleep(5000);
    }
}

// Qt holds the text, as the clipboard's owner; "" when it reads back as given.
std::string SetThroughQt(QMimeData* data, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // Setting never reports failure; read it back (from our own copy while we
    // own the clipboard) to know that the window system took it.
    return clipboard->text(QClipboard::Clipboard) == text ? std::string() : "the window system did not take the text";
}

QMimeData* Marked(const std::string& token) {
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(keeper::CopyMarkType(token)), QByteArray());
    return data;
}

std::string SetOnX11(xcb_connection_t* x, const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    if (std::string why = SetThroughQt(data, text); !why.empty()) return why;
    // A program may take the clipboard back the moment it changes hands.
    WaitForWindowSystem();
    return x11::ConnectionOwnsClipboard(x) ? std::string() : "another program took the clipboard back at once";
}

// Whether the keeper can serve the copies: whether the compositor offers a
// data-control protocol. Asked of the keeper once, before the first copy, as
// the compositor stays the same while the program runs. The copy's offer is
// made once only: a compositor may ignore a second offer made as the answer
// to the same key (GNOME's does), and then the clipboard would lose the copy
// while the program confirmed it.
bool KeeperServesCopies(const std::string& keeperPath) {
    static const bool serves =
        HandOver(keeperPath, keeper::kWaylandProbe, {}, {}).exitCode != keeper::kExitNoDataControl;
    return serves;
}

std::string SetOnWayland(const QString& text, const std::string& utf8) {
    const std::string token = NewToken();
    const std::string keeperPath = KeeperPath();
    if (!keeperPath.empty() && KeeperServesCopies(keeperPath)) {
        QGuiApplication::clipboard()->setMimeData(Marked(token), QClipboard::Clipboard);
        // Qt sends the request as its events are processed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const KeeperStart keeper = HandOver(keeperPath, keeper::kWaylandKeep, token, utf8);
        if (keeper.kept) {
            WaitForWindowSystem();
            if (StillRunning(keeper.pid)) return {};
            return "another program took the clipboard back at once";
        }
        if (keeper.exitCode == keeper::kExitNotHeld) {
            return "the Wayland compositor did not make the text the clipboard's (it takes a copy only as the "
                   "answer to a key or click), or another program took the clipboard back at once";
        }
    }
    // No data-control protocol to keep it with: Qt serves the copy.
    QMimeData* data = Marked(token);
    data->setText(text);
    return SetThroughQt(data, text);
}

}  // namespace

xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

std::string SetClipboard(const QString& text) {
    xcb_connection_t* x = XConnection();
    const bool wayland = OnWayland();
    if (x == nullptr && !wayland) {
        auto* data = new QMimeData;
        data->setText(text);
        return SetThroughQt(data, text);
    }
    const std::string utf8 = text.toStdString();
    if (utf8.size() > keeper::kMaxText) {
        return "the text is " + std::to_string(utf8.size()) + " bytes long; Quarvel keeps at most " +
               std::to_string(keeper::kMaxText) + " bytes (" + std::to_string(keeper::kMaxText >> 20) +
               " MiB) on the clipboard after it ends";
    }
    return wayland ? SetOnWayland(text, utf8) : SetOnX11(x, text);
}

}  // namespace platform::qt
