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

namespace platform::qt {
namespace {

constexpr int kSettleMs = 100;  // after a copy, before asking who holds the clipboard

std::string& LastToken() {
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

}  // namespace

xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

const std::string& CopyToken() { return LastToken(); }

void SetClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!OnWayland()) {
        clipboard->setText(text, QClipboard::Clipboard);
        return;
    }
    LastToken() = NewToken();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromStdString(keeper::CopyMarkType(LastToken())), QByteArray());
    clipboard->setMimeData(data, QClipboard::Clipboard);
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
        const std::string keeperPath = KeeperPath();
        if (keeperPath.empty() || AskKeeperWhetherHeld(keeperPath, CopyToken()) != keeper::kExitNotHeld) return {};
        return "the Wayland compositor did not make the text the clipboard's (it takes a copy only as the answer to "
               "a key or click), or another program took the clipboard back at once";
    }
    if (x11::ConnectionOwnsClipboard(x)) return {};
    return "another program took the clipboard back at once";
}

}  // namespace platform::qt
