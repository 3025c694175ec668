#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/desktop.h"
#include "platform/print_job.h"
#include "platform/qt/key_catcher.h"
#include "platform/qt/qt_progress_window.h"

namespace platform::qt {

// The desktop services on Qt Widgets. A QApplication must exist first.
class QtDesktop : public Desktop {
public:
    QtDesktop();

    std::unique_ptr<Window> NewWindow(const WindowSpec& spec, Handlers handlers) override;
    void ShowMessage(std::string_view prompt, std::string_view title) override;
    void SetClipboardText(std::string_view text) override;
    std::unique_ptr<Printer> DefaultPrinter() override;
    int Run(Window& mainWindow) override;

    // The screen's dots per inch, and the user's font against the one the
    // windows were drawn for: twips are scaled with both.
    double DotsPerInch() const;
    double FontScale() const;

protected:
    void EndEventLoop() override;
    void ActionStarts() override { keys_.ActionStarts(); }
    void Acted() override { keys_.ActionEnded(); }

private:
    QPointer<QWidget> mainWidget_;
    KeyCatcher keys_{[this] { return Acting(); }};
    QtProgressWindow progressWindow_{keys_};
    PrintJob printJob_{progressWindow_};
};

}  // namespace platform::qt
