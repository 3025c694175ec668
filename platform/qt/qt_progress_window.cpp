#include "platform/qt/qt_progress_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <limits>

namespace platform::qt {
namespace {

// Takes the user's input away from every window but the dialog. Input from
// the window system reaches a window's QWindow before its widgets: the
// dialog's own QWindow is let through too, or nobody could press Cancel.
// Keys typed to the other windows are held meanwhile (HeldKeys), to act once
// the action that prints has ended.
class InputBlocker : public QObject {
public:
    InputBlocker(QWidget* allowed, HeldKeys& held) : allowed_(allowed), held_(held) {
        qApp->installEventFilter(this);
        held_.StartHolding(allowed);
    }
    ~InputBlocker() override {
        held_.StopHolding();
        qApp->removeEventFilter(this);
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                if (qobject_cast<QWindow*>(receiver) != nullptr) return false;  // the held keys' way
                return !AllowedTo(receiver);
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                return !AllowedTo(receiver);
            default:
                return false;
        }
    }

private:
    // The dialog's window, a widget in it, or something of one (the dialog's
    // shortcut for Escape is an object of the dialog's).
    bool AllowedTo(const QObject* receiver) const {
        if (const auto* window = qobject_cast<const QWindow*>(receiver)) return window == allowed_->windowHandle();
        for (const QObject* object = receiver; object != nullptr; object = object->parent()) {
            if (const auto* widget = qobject_cast<const QWidget*>(object)) return widget->window() == allowed_;
        }
        return false;
    }

    QWidget* allowed_;
    HeldKeys& held_;
};

}  // namespace

void QtProgressWindow::WaitFor(PrintProgress& progress, const std::function<bool()>& ended) {
    if (ended()) return;
    QProgressDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Quarvel"));
    // Not modal: the blocker below keeps input from the other windows, and
    // they can still be closed, which ends the program and the job.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setRange(0, 1000);
    // Shown here, once the job is long, rather than when Qt guesses it will be.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setLabelText(QString::fromStdString(progress.Describe()));
    // Cancel, closing the dialog and Escape (which rejects it) all cancel.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress] { progress.Cancel(); });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&progress] { progress.Cancel(); });
    const InputBlocker blocker(&dialog, held_);

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(30);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (ended()) {
            loop.quit();
            return;
        }
        dialog.setLabelText(QString::fromStdString(progress.Describe()));
        if (dialog.wasCanceled()) return;
        dialog.setValue(progress.Permille());
        if (!dialog.isVisible() && clock.elapsed() >= kShowProgressAfterMs) dialog.show();
    });
    tick.start();
    // Ends at the job's end, or early when the program ends (QCoreApplication::exit).
    loop.exec();
}

}  // namespace platform::qt
