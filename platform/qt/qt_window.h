#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace platform::qt {

class QtDesktop;
class TextBox;

// The top-level widget of a window. Closing the main window ends the program.
class FormWidget : public QWidget {
public:
    explicit FormWidget(QtDesktop& desktop) : desktop_(desktop) {}
    bool isMain = false;
    bool closedBySystem = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QtDesktop& desktop_;
};

class QtWindow : public Window {
public:
    QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers);
    ~QtWindow() override;

    void Show() override;
    void Hide() override;
    std::string Text(std::string_view control) const override;
    void SetText(std::string_view control, std::string_view text) override;
    std::size_t TextLength(std::string_view control) const override;
    void SetSelection(std::string_view control, std::size_t start, std::size_t length) override;
    std::string SelectedText(std::string_view control) const override;
    bool ClosedBySystem() const override { return form_->closedBySystem; }

    FormWidget* Widget() const { return form_.get(); }

private:
    QWidget* Control(std::string_view name) const;
    TextBox& TextBoxNamed(std::string_view name) const;
    QWidget* MakeControl(const ControlSpec& spec, double dpi);

    QtDesktop& desktop_;
    Handlers handlers_;
    std::unique_ptr<FormWidget> form_;
    std::map<std::string, QWidget*, std::less<>> controls_;
};

}  // namespace platform::qt
