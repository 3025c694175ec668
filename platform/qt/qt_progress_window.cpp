#include "platform/qt/qt_progress_window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <limits>
#include <memory>

#include "platform/desktop.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_hide_after_frame.h"
#include "platform/qt/qt_input_blocker.h"

namespace quarvel::platform::qt {

void QtProgressWindow::WaitFor(PrintProgress& progress, const std::function<bool()>& ended) {
    if (ended()) return;
    QWidget* const before = WorkingWindow();
    auto owned = std::make_unique<HidesAfterLastFrame<QProgressDialog>>(before);
    auto& dialog = *owned;
    dialog.setWindowTitle(ToQString(kProgramTitle));
    dialog.setWindowRole(QStringLiteral("progress"));  // as the forms do (qt_window.cpp)
    // Not modal: the blocker below keeps input from the other windows, and
    // they can still be closed, which ends the program and the job.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setRange(0, 1000);
    // Shown here, once the job is long, rather than when Qt guesses it will
    // be. Qt also shows the dialog of its own accord 4 s after it is made,
    // unless its value is at the minimum when the duration is set: a dialog
    // of a quick job, never shown, would show then (on Wayland, where a
    // hidden window is kept a while, Qt 6.4) and take the keyboard.
    dialog.setValue(0);
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setLabelText(QString::fromStdString(progress.Describe()));
    // Cancel, closing the dialog and Escape (which rejects it) all cancel.
    const QMetaObject::Connection cancels[] = {
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress] { progress.Cancel(); }),
        QObject::connect(&dialog, &QDialog::rejected, &dialog, [&progress] { progress.Cancel(); }),
    };
    // Only the dialog takes input meanwhile; the keys typed to the other
    // windows are held, and act once the action that prints has ended.
    const InputBlocker blocker(&dialog);
    keys_.SetProgress(&dialog);

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kProgressTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (ended()) {
            loop.quit();
            return;
        }
        dialog.setLabelText(QString::fromStdString(progress.Describe()));
        if (dialog.wasCanceled()) return;
        dialog.setValue(progress.Permille());
        if (!dialog.isVisible() && clock.elapsed() >= kShowProgressAfterMs) {
            dialog.show();
            TakeKeyboard(&dialog);
        }
    });
    tick.start();
    // Ends at the job's end, or early when the program ends (QCoreApplication::exit).
    loop.exec();
    keys_.SetProgress(nullptr);
    dialog.hide();
    GiveKeyboardBack(before, keys_.Main());
    // From the job's progress, which ends with this call. Only these: a
    // dialog disconnected from everything would be from Qt's accessibility
    // too, which then keeps its interface past the dialog's end, for the
    // next window made at the same address (Qt 6.8 asks for it as a window's
    // title is set, and crashed so).
    for (const QMetaObject::Connection& cancel : cancels) QObject::disconnect(cancel);
    Retire(std::move(owned));
}

}  // namespace quarvel::platform::qt
