// The desktop services on Qt Widgets, for Linux (X11 and Wayland).
//
// Where this backend departs from what desktop.h promises, and why; the Win32
// backend (win32_desktop.cpp) answers the same rows in the same order:
// - Text box, control characters: nothing of the program's; the toolkit's
//   text box draws them its own way.
// - Text box, Tab: moves the focus on, as everywhere else; it types no tab
//   character.
// - Picture box and label, focus: they cannot take the keyboard focus (a Qt
//   label never does), so Tab passes them by.
// - List box: moving the focus in selects nothing; Down or Home then picks
//   the first entry. Clicking the selected entry again is a pick too.
// - List font and label height: the list's font shrinks, in quarter points,
//   until every entry shows whole; a label whose stand-in face is taller
//   than its box grows downwards.
// - SystemColor::ActiveTitleBarText: Linux desktops do not tell Qt their
//   title-bar text colour; it is white, its classic value, which reads on
//   the list's dark grey.
// - Screen DPI and the desktop's font: controls are placed by twips at the
//   screen's DPI, scaled with the user's font against the 9 points the
//   windows were drawn for (FontScale), as the font sizes the tables name
//   are; the picture is shown at its own size, scaled with the user's font.
//   A window grows only as far as its screen's work area lets it, frame
//   included (FittedScale); at a smaller scale its controls' font is as much
//   smaller. It fits again as it moves to another screen, or the work area
//   changes.
// - Clipboard: the window system cannot say whether it took the text, so it
//   is read back, and asked a moment later; error 521 when it did not. On
//   X11 a program's clipboard ends with it: at the end the text goes to a
//   clipboard manager, or to a keeper process of the program's own
//   (qt_clipboard_handover.h). On Wayland that keeper serves each copy from the
//   moment it is made (qt_clipboard.h). A text over 4 MiB, more than the
//   keeper takes, is refused with error 521.
// - Printing: the page every backend prints (page_layout.h), drawn as PDF
//   with Qt (qt_printer.cpp) and sent through CUPS itself (the module
//   platform/cups/cups_destination.cpp): a monospaced face, long lines
//   wrapped, the page number at the foot of each page.

#include "platform/qt/qt_desktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "errors/runtime_error.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_clipboard_handover.h"
#include "platform/qt/qt_end_signals.h"
#include "platform/qt/qt_hide_after_frame.h"
#include "platform/qt/qt_input_blocker.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/qt_window_system.h"

// The leak checker's, in a sanitizer build; none otherwise.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace quarvel::platform::qt {
namespace {

// Ends the process at once, without the toolkit's teardown; in a sanitizer
// build, after the leak check that a normal end would make.
[[noreturn]] void EndProcess(int code) {
    if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0) code = 23;
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

QtDesktop::QtDesktop() {
    // The program ends only by "Quit" or by closing the main window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    InstallFormAccessibility();
    keys_.CatchFor(HoldKeysWith(keys_));
}

double QtDesktop::FontScale() const {
    const QFont font = QApplication::font();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / DotsPerInch();
    return platform::FontScale(points);
}

double QtDesktop::DotsPerInch() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

std::unique_ptr<Window> QtDesktop::NewWindowImpl(const WindowSpec& spec, Handlers handlers) {
    return std::make_unique<QtWindow>(*this, spec, std::move(handlers));
}

void QtDesktop::ShowMessageImpl(std::string_view prompt, std::string_view title) {
    QWidget* parent = WorkingWindow();
    if (parent == nullptr) parent = mainWidget_;
    auto box = std::make_unique<HidesAfterLastFrame<QMessageBox>>(parent);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    box->setWindowRole(QStringLiteral("message"));  // as the forms do (qt_window.cpp)
    box->setText(QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())));
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setIcon(QIcon());  // some styles decorate it
    // Modal as a Windows message box is, by the blocker: the other windows
    // take no input, and the keys typed to them are held and given to the
    // box in order (qt_key_catcher.h). Qt's own modality would drop them.
    box->setWindowModality(Qt::NonModal);
    {
        const InputBlocker blocker(box.get());
        keys_.SetBox(box.get());
        QEventLoop loop;
        QObject::connect(box.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        box->show();
        TakeKeyboard(box.get());
        // Ends when the box is dismissed, or early when the program ends.
        loop.exec();
        keys_.SetBox(nullptr);
        GiveKeyboardBack(parent, mainWidget_);
    }
    Retire(std::move(box));
}

void QtDesktop::SetClipboardTextImpl(std::string_view text) {
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (const std::string why = SetClipboard(wanted); !why.empty()) {
        quarvel::Fail(quarvel::kCantOpenClipboard, why);
    }
}

std::unique_ptr<Printer> QtDesktop::DefaultPrinterImpl() { return DefaultQtPrinter(printJob_); }

void QtDesktop::EndProgramImpl() {
    printJob_.CancelRunning();
    QCoreApplication::exit(0);
}

void QtDesktop::SetMainWidget(QWidget* main) {
    mainWidget_ = main;
    keys_.SetMain(main);
}

int QtDesktop::RunImpl(Window& mainWindow) {
    auto& window = static_cast<QtWindow&>(mainWindow);
    window.MakeMain();
    SetMainWidget(window.Widget());
    window.Show();
    // A signal asking the program to end ends it as Quit does, and then as
    // the signal would have.
    const EndSignals endSignals([this] { EndProgram(); });
    const int code = QApplication::exec();
    KeepClipboardAtEnd();
    if (endSignals.Caught() != 0) endSignals.EndAsSignalled();
    // Qt's Wayland connection can hang as it is torn down (its event thread
    // waits for a read that no other thread finishes; seen on a busy
    // machine): on Wayland the program ends here, its work all done, the
    // copy with its keeper.
    if (CurrentWindowSystem() == WindowSystem::Wayland) EndProcess(code);
    return code;
}

}  // namespace quarvel::platform::qt
