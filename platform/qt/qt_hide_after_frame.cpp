#include "platform/qt/qt_hide_after_frame.h"
#include "platform/qt/qt_window_system.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVersionNumber>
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

// Qt sends a window the update it asks for once the compositor has answered
// for a frame of the window's. Qt 6.4.2 may send it for the answer to an
// earlier frame while the answer for the last one is still being taken on
// its own thread. So the first update asks for one more, with the window
// painting nothing in between (HideAfterLastFrame): that one comes only once
// no frame of the window's waits for its answer, and the window is hidden
// right there.
class HideOnUpdate final : public QObject {
public:
    HideOnUpdate(QWindow& window, const std::function<void()>& hide, QEventLoop& loop)
        : window_(window), hide_(hide), loop_(loop) {}

    bool Hidden() const { return hidden_; }

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return false;
        if (!askedAgain_) {
            askedAgain_ = true;
            window_.requestUpdate();
        } else if (!hidden_) {
            hidden_ = true;
            hide_();
            loop_.quit();
        }
        return true;
    }

private:
    QWindow& window_;
    const std::function<void()>& hide_;
    QEventLoop& loop_;
    bool askedAgain_ = false;
    bool hidden_ = false;
};

// Whether the Wayland plugin of the Qt the program runs with may free a
// frame's answer twice. Measured with the boxes test on sway (six runs at
// once, beside a full test run or stress-ng): with the wait taken away, Qt
// 6.4.2 (Debian 12) ended the program in 3 to 8 runs of 30, in either
// build; Qt 6.8.2 (Debian 13, sway 1.10) in none of 30 in the sanitizer
// build and none of 30 in the normal one. The versions between were not
// measured, and keep the wait.
bool FreesAnswersTwice() {
    static const bool frees = CurrentWindowSystem() == WindowSystem::Wayland &&
                              QVersionNumber::fromString(QLatin1String(qVersion())) < QVersionNumber(6, 8);
    return frees;
}

}  // namespace

void HideAfterLastFrame(QWidget& window, const std::function<void()>& hide) {
    QWindow* handle = window.windowHandle();
    if (!FreesAnswersTwice() || handle == nullptr || !window.isVisible()) {
        hide();
        return;
    }
    Hiding().insert(&window);
    // Nothing of the window is painted while it waits: each frame would have
    // an answer of its own to wait for (Qt paints a window at once, for one,
    // when the compositor has just changed its size or state).
    window.setUpdatesEnabled(false);
    QEventLoop loop;
    HideOnUpdate catcher(*handle, hide, loop);
    handle->installEventFilter(&catcher);
    QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
    handle->requestUpdate();
    // Ends at the update, at the time limit, or early when the program ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    handle->removeEventFilter(&catcher);
    if (!catcher.Hidden()) hide();
    window.setUpdatesEnabled(true);
    Hiding().remove(&window);
}

void Retire(std::unique_ptr<QWidget> window) {
    if (!FreesAnswersTwice()) return;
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
