#pragma once

// What every backend's window shares, written once: its controls by name,
// each registered as it is made; the clicks routed to the handlers; and what
// closing a window through the window system means.

#include <map>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quarvel::platform {

class FormWindow : public Window {
public:
    bool WasClosedBySystem() const override { return closedBySystem_; }

    // The main window: closing it ends the program.
    void MakeMain() { isMain_ = true; }

protected:
    FormWindow(Desktop& desktop, Handlers handlers) : desktop_(desktop), handlers_(std::move(handlers)) {}

    // Controls are owned by the backend and registered here once made.
    void AddControl(const std::string& name, ControlRef control);
    ControlRef Find(std::string_view name) const override;
    // Once every control is made: each handler must belong to a kind that
    // clicks, or it would never be called. std::logic_error names it.
    void CheckHandlers() const;
    // The named control clicked: its handler runs, and an error it raises is
    // reported; once the program is ending, nothing runs.
    void OnClick(std::string_view control);

    // The window system closes the window (its close button, say). Closing
    // the main window ends the program, with every other window; any other
    // window is then gone and has to be made afresh. Returns true when the
    // window goes, false when the program ends instead.
    bool OnClosedBySystem();

    Desktop& desktop_;

private:
    Handlers handlers_;
    std::map<std::string, ControlRef, std::less<>> controls_;
    bool isMain_ = false;
    bool closedBySystem_ = false;
};

}  // namespace quarvel::platform
