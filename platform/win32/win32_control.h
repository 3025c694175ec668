#pragma once

// What the Win32 backend's controls share: a child window of a known class,
// made from its row of the window table and placed by its twips; its font;
// its own colours; and, for the kinds that need it, its own window procedure
// in front of the system's, kept with the control. Each kind of control has a
// file of its own in controls/, defining its maker.

#include <windows.h>

#include <memory>
#include <string>

#include "platform/control.h"
#include "platform/desktop.h"
#include "platform/win32/win32_handles.h"

namespace platform::win32 {

class AccessibleNames;

// What a control is made in.
struct ControlContext {
    HWND form = nullptr;
    AccessibleNames* names = nullptr;  // where its accessible name is given
    int id = 0;                      // the child window's id
    double dpi = 96.0;               // what twips are scaled with
    COLORREF formBack = RGB(192, 192, 192);  // the window's background
};

class Win32Control {
public:
    virtual ~Win32Control();
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    HWND Handle() const { return hwnd_.get(); }

    // Places the control by its twips at the DPI and gives it its font for
    // that DPI. Kinds that show more than text do their part after this.
    virtual void Place(double dpi);

    // Whether a notification the control sent its window is a click.
    virtual bool IsClick(WORD /*notification*/) const { return false; }

    // The brush to paint the control with, its text and background colours
    // set on the device context; null for the window's own.
    HBRUSH Colors(HDC dc) const;

    // The window system destroyed the child window (with its parent): the
    // handle is no longer the control's to destroy.
    void Forget();

protected:
    // How a screen reader finds the control's name, besides the
    // accessibility property service (which not every Windows honours).
    enum class Naming {
        Caption,  // its own caption is its name
        Label,    // a label of no size just before it in the window's order
    };

    // Makes the child window; RuntimeError 7 when it cannot be made.
    Win32Control(const ControlSpec& spec, const ControlContext& context, const wchar_t* windowClass, DWORD style,
                 DWORD exStyle = 0, const std::wstring& caption = {}, Naming naming = Naming::Caption);

    // From then on the control's messages reach Procedure first.
    void Subclass();
    virtual LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallSystem(UINT message, WPARAM wParam, LPARAM lParam);

    // The control's place and size in device pixels at the DPI.
    RECT Bounds(double dpi) const;
    HFONT Font() const { return font_.get(); }
    void SetFont(OwnedFont font);

    std::string Caption() const;
    void SetCaption(std::string_view text);

    const ControlSpec spec_;

private:
    static LRESULT CALLBACK Thunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    AccessibleNames* names_;
    OwnedWindow nameLabel_;  // Naming::Label only
    OwnedFont font_;
    OwnedBrush backBrush_;  // its own background, if it has one
    COLORREF foreColor_ = 0;
    OwnedWindow hwnd_;      // destroyed before its font
    WNDPROC system_ = nullptr;
};

// A control as made: the native object, owned by the window, and the
// control the window reaches it by (the same object).
struct MadeControl {
    std::unique_ptr<Win32Control> native;
    Control* control = nullptr;
};

// One maker per kind: MakePictureBox, MakeTextBox, ... Each makes the
// control and places it at the context's DPI.
#define QUARVEL_WIN32_DECLARE_MAKER(kind) MadeControl Make##kind(const ControlSpec& spec, const ControlContext& context);
QUARVEL_CONTROL_KINDS(QUARVEL_WIN32_DECLARE_MAKER)
#undef QUARVEL_WIN32_DECLARE_MAKER

// Builds the made pair for a control class derived from both Win32Control
// and Control, placed at the context's DPI.
template <typename Kind>
MadeControl Made(std::unique_ptr<Kind> made, double dpi) {
    Kind& control = *made;
    made->Place(dpi);
    return {std::move(made), &control};
}

// A colour of the table as Windows draws it.
COLORREF ToColorRef(const Color& color);

// The text of a window, whole.
std::wstring WindowTextOf(HWND hwnd);

}  // namespace platform::win32
