#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_window_system.h"

#include <unistd.h>

#include <QtGui/qguiapplication_platform.h>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <cstring>

#include "keeper/client.h"
#include "keeper/protocol.h"
#include "platform/x11/x11_clipboard.h"

namespace quarvel::platform::qt {
namespace {

using keeper::HandOver;
using keeper::KeeperStart;
using keeper::StillRunning;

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
// waiting: the keys typed meanwhile reach the key catcher once the copy's box
// is open, and go to it in order (qt_key_catcher.h).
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

std::string SetOnWayland(const QString& text, const std::string& utf8, bool keeperServes) {
    const std::string token = NewToken();
    const std::string keeperPath = KeeperPath();
    if (keeperServes) {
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

std::string KeeperPath() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("."), QStringLiteral(QUARVEL_LIBEXEC_DIR_FROM_BIN)}) {
        const QString path = QDir::cleanPath(programFolder.filePath(folder + "/" + keeper::kProgramFile));
        if (access(path.toLocal8Bit().constData(), X_OK) == 0) return path.toStdString();
    }
    return {};
}

xcb_connection_t* XConnection() {
    if (CurrentWindowSystem() != WindowSystem::X11) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

ClipboardKeeping CopiesKeptBy() {
    static const ClipboardKeeping keeping = [] {
        if (XConnection() != nullptr) return ClipboardKeeping::X11AtEnd;
        if (CurrentWindowSystem() != WindowSystem::Wayland) return ClipboardKeeping::Nothing;
        // Asked of the keeper: whether the compositor offers a data-control
        // protocol. Without the keeper, Qt serves the copies all the same.
        const std::string keeperPath = KeeperPath();
        if (keeperPath.empty()) return ClipboardKeeping::WaylandCompositor;
        const int probe = HandOver(keeperPath, keeper::kWaylandProbe, {}, {}).exitCode;
        return probe == keeper::kExitNoDataControl ? ClipboardKeeping::WaylandCompositor
                                                   : ClipboardKeeping::WaylandKeeper;
    }();
    return keeping;
}

std::string SetClipboard(const QString& text) {
    const ClipboardKeeping keeping = CopiesKeptBy();
    if (keeping == ClipboardKeeping::Nothing) {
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
    if (keeping == ClipboardKeeping::X11AtEnd) return SetOnX11(XConnection(), text);
    return SetOnWayland(text, utf8, keeping == ClipboardKeeping::WaylandKeeper);
}

}  // namespace quarvel::platform::qt
