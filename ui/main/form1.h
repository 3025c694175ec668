#pragma once

#include <memory>

#include "platform/desktop.h"
#include "ui/about/form2.h"

namespace quarvel {

// The main window: the banner, the routine text box, the list of routines and
// the four buttons. The window, its controls and their handlers keep the
// names they were first given (Form1, rouTxt, Command1_Click): each control
// is found by its name in the window table, by the handlers and the tests
// alike, and the Qt widgets carry them as object names.
class Form1 {
public:
    explicit Form1(platform::Desktop& desktop);

    // The window's layout: controls in tab order, positions in twips.
    static const platform::WindowSpec& Layout();

    platform::Window& Window() { return *window_; }

private:
    void Routines_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Print_Click();

    platform::Desktop& desktop_;
    std::unique_ptr<platform::Window> window_;
    // The controls the handlers use, taken once the window is built.
    platform::TextBox& rouTxt;
    platform::ListBox& Routines;
    std::unique_ptr<Form2> form2_;  // made on the first "About"
};

}  // namespace quarvel
