#pragma once

#include <memory>

#include "platform/desktop.h"

namespace quarvel {

// The About window: a strip of the banner, the credits and "Close".
class Form2 {
public:
    explicit Form2(platform::Desktop& desktop);

    // The window's layout: controls in tab order, positions in twips.
    static const platform::WindowSpec& Layout();

    void Show() { window_->Show(); }
    bool WasClosedBySystem() const { return window_->WasClosedBySystem(); }

private:
    void Command1_Click();

    std::unique_ptr<platform::Window> window_;
};

}  // namespace quarvel
