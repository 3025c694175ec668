#pragma once

#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/form_window.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_hide_after_frame.h"

namespace quarvel::platform::qt {

class QtDesktop;

// The top-level widget of a window; tells its window when the window system
// closes it, and when it shows or moves (its frame or screen may then be
// another).
class FormWidget : public HidesAfterLastFrame<QWidget> {
public:
    FormWidget(WindowRole role, std::function<void()> closed, std::function<void()> placed)
        : role_(role), closed_(std::move(closed)), placed_(std::move(placed)) {}

    WindowRole Role() const { return role_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    WindowRole role_;
    std::function<void()> closed_;
    std::function<void()> placed_;
};

// Makes windows frames to screen readers; once, before the first window.
void InstallFormAccessibility();

// A window built from a WindowSpec: a FormWidget holding one control per row.
// It owns the controls it makes, and they go before its widget.
class QtWindow final : public FormWindow, private ControlKeeper {
public:
    QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers);
    ~QtWindow() override;

    void Show() override;
    void Hide() override;

    FormWidget* Widget() const { return form_.get(); }

private:
    // A control its maker made: kept, and registered by its name.
    void Keep(std::unique_ptr<QtControl> control) override;
    void Clicked(const QtControl& control) override;

    // The scale the window fits its screen at now (FittedScale).
    double Fitted() const;
    // Lays the window and its controls out again if that scale has changed.
    void Fit();
    // The window's size and its controls' font at the scale.
    void SizeForm();
    // Fits again as the screen the window is on changes, or its work area.
    void FollowScreen();

    QtDesktop& desktop_;
    PixelSize clientTwips_;
    FrameStyle frame_;
    double scale_ = 0;
    QMetaObject::Connection screenChanged_;
    QMetaObject::Connection workAreaChanged_;
    std::unique_ptr<FormWidget> form_;
    std::vector<std::unique_ptr<QtControl>> controls_;  // children of form_, destroyed first
};

}  // namespace quarvel::platform::qt
