#include "platform/qt/qt_hide_after_frame.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <deque>

namespace quarvel::platform::qt {
namespace {

constexpr int kLongestWaitMs = 2000;
constexpr std::size_t kWindowsKept = 16;

QSet<const QWidget*>& Hiding() {
    static QSet<const QWidget*> hiding;
    return hiding;
}

// Qt sends a window the update it asks for only once no frame of the
// window's waits for the compositor's answer: the window is hidden right
// there, before anything can paint a new frame.
class HideOnUpdate final : public QObject {
public:
    HideOnUpdate(const std::function<void()>& hide, QEventLoop& loop) : hide_(hide), loop_(loop) {}

    bool Hidden() const { return hidden_; }

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return false;
        if (!hidden_) {
            hidden_ = true;
            hide_();
            loop_.quit();
        }
        return true;
    }

private:
    const std::function<void()>& hide_;
    QEventLoop& loop_;
    bool hidden_ = false;
};

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

void HideAfterLastFrame(QWidget& window, const std::function<void()>& hide) {
    QWindow* handle = window.windowHandle();
    if (!OnWayland() || handle == nullptr || !window.isVisible()) {
        hide();
        return;
    }
    Hiding().insert(&window);
    QEventLoop loop;
    HideOnUpdate catcher(hide, loop);
    handle->installEventFilter(&catcher);
    QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
    handle->requestUpdate();
    // Ends at the update, at the time limit, or early when the program ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    handle->removeEventFilter(&catcher);
    if (!catcher.Hidden()) hide();
    Hiding().remove(&window);
}

void Retire(std::unique_ptr<QWidget> window) {
    if (!OnWayland()) return;
    // The last few, the oldest destroyed as each comes: that thread is long
    // done with a window a dozen windows have hidden after. A window its
    // parent destroys meanwhile is forgotten.
    static std::deque<QPointer<QWidget>> retired;
    retired.emplace_back(window.release());
    if (retired.size() > kWindowsKept) {
        delete retired.front().data();
        retired.pop_front();
    }
}

bool IsHiding(const QWidget& window) { return Hiding().contains(&window); }

QWidget* WorkingWindow() {
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr || !active->isVisible() || IsHiding(*active)) return nullptr;
    return active;
}

}  // namespace quarvel::platform::qt
