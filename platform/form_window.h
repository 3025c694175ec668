#pragma once

// What every backend's window shares, written once: its controls by name,
// with the Window calls passed on to them; the clicks routed to the handlers;
// and what closing a window through the window system means.

#include <map>
#include <string>
#include <string_view>

#include "platform/control.h"
#include "platform/desktop.h"

namespace platform {

class FormWindow : public Window {
public:
    std::string Text(std::string_view control) const override { return Named(control).Text(); }
    void SetText(std::string_view control, std::string_view text) override { Named(control).SetText(text); }
    std::size_t TextLength(std::string_view control) const override { return Named(control).TextLength(); }
    void SetSelection(std::string_view control, std::size_t start, std::size_t length) override {
        Named(control).SetSelection(start, length);
    }
    std::string SelectedText(std::string_view control) const override { return Named(control).SelectedText(); }
    bool ClosedBySystem() const override { return closedBySystem_; }

    // The main window: closing it ends the program.
    void MakeMain() { isMain_ = true; }
    bool IsMain() const { return isMain_; }

protected:
    FormWindow(Desktop& desktop, Handlers handlers) : desktop_(desktop), handlers_(std::move(handlers)) {}

    // Controls are owned by the backend and registered here once made.
    void AddControl(Control& control);
    // The control with this name; std::logic_error when there is none.
    Control& Named(std::string_view name) const;
    // Once every control is made: each handler must belong to a control that
    // clicks, or it would never be called. std::logic_error names it.
    void CheckHandlers() const;
    // The named control clicked: its handler runs, and an error it raises is
    // reported.
    void Clicked(std::string_view control);

    // The window system closes the window (its close button, say). Closing
    // the main window ends the program, with every other window; any other
    // window is then gone and has to be made afresh. Returns true when the
    // window goes, false when the program ends instead.
    bool ClosedByWindowSystem();

    Desktop& desktop_;

private:
    Handlers handlers_;
    std::map<std::string, Control*, std::less<>> controls_;
    bool isMain_ = false;
    bool closedBySystem_ = false;
};

}  // namespace platform
