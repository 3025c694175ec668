/*
 * Runs a nested event loop on the calling thread until a print job ends. A 30 ms timer drives it:
 * a tick asks `ended`, then copies the job's description and progress into the dialog, and shows
 * it once enough time has passed. Cancelling only calls progress.Cancel(); the loop goes on until
 * `ended` is true or the program quits.
 */
#include "platform/qt/print_progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <limits>

namespace platform::qt {
namespace {

// Takes the user's input away from every window but the dialog.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* allowed) : allowed_(allowed) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    // Installed on the application, this sees an event before its receiver does, and returning
    // true drops it. Kinds not listed, such as paint and close events, go through.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
            case QEvent::ContextMenu: {
                const auto* widget = qobject_cast<const QWidget*>(receiver);
                return widget == nullptr || widget->window() != allowed_;
            }
            default:
                return false;
        }
    }

private:
    QWidget* allowed_;
};

}  // namespace

void QtProgressWindow::WaitFor(PrintProgress& progress, const std::function<bool()>& ended) {
    if (ended()) return;
    QProgressDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Quarvel"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Reaching 1000 would otherwise reset and hide the dialog while the job may still be
    // finishing; `ended` alone decides.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setRange(0, 1000);
    // Shown here, once the job is long, rather than when Qt guesses it will be.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setLabelText(QString::fromStdString(progress.Describe()));
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress] { progress.Cancel(); });
    // Declared after the dialog, so it is destroyed first and the filter never outlives the widget
    // it compares with.
    const InputBlocker blocker(&dialog);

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
        // Cancelling hides the dialog; going on would show it again while the job winds down.
        if (dialog.wasCanceled()) return;
        dialog.setValue(progress.Permille());
        if (!dialog.isVisible() && clock.elapsed() >= kShowProgressAfterMs) dialog.show();
    });
    tick.start();
    // Ends at the job's end, or early when the program ends (QCoreApplication::exit).
    loop.exec();
}

}  // namespace platform::qt
