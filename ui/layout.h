#pragma once

#include <string>
#include <utility>

#include "platform/desktop.h"

// Appends a control to a window's table (tab order is table order) and
// returns it for the settings that only some kinds have.
inline platform::ControlSpec* AddControl(platform::WindowSpec& form, std::string name, platform::ControlKind kind,
                                         platform::TwipsRect bounds, std::string text = {}) {
    platform::ControlSpec& control = form.controls.emplace_back();
    control.name = std::move(name);
    control.kind = kind;
    control.bounds = bounds;
    control.text = std::move(text);
    return &control;
}
