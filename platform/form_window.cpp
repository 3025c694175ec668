/*
 * Keeps the table of controls by name that lookups, handler checks and clicks depend on, so a
 * backend registers its controls before it calls CheckHandlers.
 */
#include "platform/form_window.h"

#include <stdexcept>

namespace quarvel::platform {

void FormWindow::AddControl(const std::string& name, ControlRef control) {
    // emplace leaves an existing entry alone and reports false, so on a duplicate name the first
    // control stays registered.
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
    const auto handler = handlers_.find(control);
    // A control without a handler is no error here: its click does nothing.
    if (handler != handlers_.end()) desktop_.Act(handler->second);
}

bool FormWindow::OnClosedBySystem() {
    if (isMain_) {
        desktop_.EndProgram();
        // closedBySystem_ stays false on this path.
        return false;
    }
    closedBySystem_ = true;
    return true;
}

}  // namespace quarvel::platform
