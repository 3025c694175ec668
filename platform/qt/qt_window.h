#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/form_window.h"

namespace platform::qt {

class QtDesktop;

// The top-level widget of a window; tells its window when the window system
// closes it.
class FormWidget : public QWidget {
public:
    explicit FormWidget(std::function<void()> closed) : closed_(std::move(closed)) {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> closed_;
};

// Makes windows frames to screen readers; once, before the first window.
void InstallFormAccessibility();

// A window built from a WindowSpec: a FormWidget holding one widget per row.
class QtWindow : public FormWindow {
public:
    QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers);
    ~QtWindow() override;

    void Show() override;
    void Hide() override;

    FormWidget* Widget() const { return form_.get(); }

private:
    std::unique_ptr<FormWidget> form_;
};

}  // namespace platform::qt
