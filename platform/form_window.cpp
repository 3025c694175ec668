#include "platform/form_window.h"

#include <stdexcept>

namespace platform {

void FormWindow::AddControl(const std::string& name, ControlRef control) {
    if (!controls_.emplace(name, control).second) throw std::logic_error("two controls are named " + name);
}

ControlRef FormWindow::Find(std::string_view name) const {
    const auto found = controls_.find(name);
    if (found == controls_.end()) throw std::logic_error("no control named " + std::string(name));
    return found->second;
}

void FormWindow::CheckHandlers() const {
    for (const auto& [name, handler] : handlers_) {
        const auto found = controls_.find(name);
        if (found == controls_.end())
            throw std::logic_error("a handler is given for " + name + ", which no control is named");
        if (!Clicks(found->second)) throw std::logic_error("a handler is given for " + name + ", which never clicks");
    }
}

void FormWindow::OnClick(std::string_view control) {
    // Quit is the last thing that acts: a key or click still queued behind
    // it starts nothing. And one thing at a time: a click that comes while
    // another runs (inside its message box or print job) starts nothing.
    if (desktop_.Ending() || desktop_.Acting()) return;
    const auto handler = handlers_.find(control);
    if (handler == handlers_.end()) return;
    desktop_.acting_ = true;
    desktop_.ActionStarts();
    RunHandler(desktop_, handler->second);
    desktop_.acting_ = false;
    desktop_.Acted();
}

bool FormWindow::OnClosedBySystem() {
    if (isMain_) {
        desktop_.EndProgram();
        return false;
    }
    closedBySystem_ = true;
    return true;
}

}  // namespace platform
