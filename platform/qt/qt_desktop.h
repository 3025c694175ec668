#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/desktop.h"
#include "platform/print_job.h"
#include "platform/qt/qt_key_catcher.h"
#include "platform/qt/qt_progress_window.h"

namespace quarvel::platform::qt {

// The desktop services on Qt Widgets. A QApplication must exist first.
class QtDesktop : public Desktop {
public:
    QtDesktop();

    // The screen's dots per inch, and the user's font against the one the
    // windows were drawn for: twips are scaled with both.
    double DotsPerInch() const;
    double FontScale() const;

    // The main window: boxes open over it, and keys typed to a window that
    // has gone go to it. Running the event loop sets it; so does a test of
    // the window that runs none.
    void SetMainWidget(QWidget* main);

protected:
    std::unique_ptr<Window> NewWindowImpl(const WindowSpec& spec, Handlers handlers) override;
    void ShowMessageImpl(std::string_view prompt, std::string_view title) override;
    void SetClipboardTextImpl(std::string_view text) override;
    std::unique_ptr<Printer> DefaultPrinterImpl() override;
    int RunImpl(Window& mainWindow) override;
    void EndProgramImpl() override;

private:
    QPointer<QWidget> mainWidget_;
    KeyCatcher keys_{[this] { return Acting(); }};
    QtProgressWindow progressWindow_{keys_};
    PrintJob printJob_{progressWindow_};
};

}  // namespace quarvel::platform::qt
