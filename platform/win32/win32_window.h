#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/line_breaks.h"

namespace platform::win32 {

class Win32Desktop;

// A top-level window of USER controls, built from a WindowSpec.
class Win32Window : public Window {
public:
    Win32Window(Win32Desktop& desktop, const WindowSpec& spec, Handlers handlers);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void Show() override;
    void Hide() override;
    std::string Text(std::string_view control) const override;
    void SetText(std::string_view control, std::string_view text) override;
    std::size_t TextLength(std::string_view control) const override;
    void SetSelection(std::string_view control, std::size_t start, std::size_t length) override;
    std::string SelectedText(std::string_view control) const override;
    bool ClosedBySystem() const override { return closedBySystem_; }

    HWND Handle() const { return hwnd_; }
    void MakeMain() { isMain_ = true; }

    static constexpr const wchar_t* kClassName = L"QuarvelForm";
    // Once, before the first window.
    static void RegisterFormClass();

private:
    struct Control {
        std::string name;
        ControlKind kind = ControlKind::Label;
        HWND hwnd = nullptr;
        COLORREF foreColor = 0;
        HBRUSH backBrush = nullptr;  // its own background, if it has one
        // Text box: the exact text last set, returned while unedited, and its line-break style.
        std::string given;
        LineBreak style = LineBreak::CrLf;
    };

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void MakeControl(const ControlSpec& spec, int id);
    const Control& Find(std::string_view name) const;
    Control& Find(std::string_view name);
    const Control& TextBoxNamed(std::string_view name) const;
    std::string TextBoxText(const Control& box) const;
    HFONT MakeFont(const FontSpec& spec);
    void FitFontToEntries(const Control& list, const FontSpec& spec);
    void Click(const Control& control);

    Win32Desktop& desktop_;
    Handlers handlers_;
    HWND hwnd_ = nullptr;
    HBRUSH backBrush_ = nullptr;
    HICON bigIcon_ = nullptr, smallIcon_ = nullptr;
    std::vector<HFONT> fonts_;
    std::vector<HBITMAP> bitmaps_;
    std::vector<Control> controls_;
    bool isMain_ = false;
    bool closedBySystem_ = false;
    bool shown_ = false;
};

}  // namespace platform::win32
