#pragma once

// What the Win32 backend's controls share: a child window of a known class,
// made from its row of the window table and placed by its twips; its font;
// its own colours; and its own window procedure in front of the system's,
// kept with the control. Each kind of control has a file of its own in
// controls/, defining its maker (declared at the end of this file) and a
// class derived from Win32Control and from its kind's interface, nothing
// else.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/win32/win32_handles.h"

namespace quarvel::platform::win32 {

class AccessibleNames;

class Win32Control;

// What takes the controls a window's makers make: the window being built.
class ControlKeeper {
public:
    virtual void Keep(std::unique_ptr<Win32Control> control) = 0;

protected:
    ~ControlKeeper() = default;
};

// Where the Win32 backend makes a control: a child of its window, with the
// next child id, placed at the window's DPI. A maker (controls/) makes its
// control and hands it over with Add.
class Win32ControlSite {
public:
    Win32ControlSite(HWND form, AccessibleNames* names, double dpi, double fontScale, COLORREF formBack,
                     ControlKeeper& keeper)
        : form_(form), names_(names), dpi_(dpi), fontScale_(fontScale), formBack_(formBack), keeper_(keeper) {}

    HWND Form() const { return form_; }
    AccessibleNames* Names() const { return names_; }
    int NextId() { return nextId_++; }
    // The window's DPI for twips: its monitor's, scaled with the user's font
    // (FontScale), which the controls' own font already is.
    double Dpi() const { return dpi_; }
    double FontScale() const { return fontScale_; }
    COLORREF FormBack() const { return formBack_; }  // the window's background

    // Places the control at the window's DPI; from then on the window owns it.
    void Add(std::unique_ptr<Win32Control> control);

private:
    HWND form_;
    AccessibleNames* names_;
    double dpi_;
    double fontScale_;
    COLORREF formBack_;
    ControlKeeper& keeper_;
    int nextId_ = 100;
};

// The makers, one per kind, each in a file of its own (controls/): each
// builds the control of its row into the window being built.
void Make(const ControlSpec& row, const TextBoxKind& kind, Win32ControlSite& site);
void Make(const ControlSpec& row, const ListBoxKind& kind, Win32ControlSite& site);
void Make(const ControlSpec& row, const PushButtonKind& kind, Win32ControlSite& site);
void Make(const ControlSpec& row, const LabelKind& kind, Win32ControlSite& site);
void Make(const ControlSpec& row, const PictureBoxKind& kind, Win32ControlSite& site);

class Win32Control {
public:
    virtual ~Win32Control();
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    HWND Hwnd() const { return hwnd_.get(); }
    const std::string& Name() const { return spec_.name; }

    // The control as its kind's interface gives it to the window's code.
    virtual ControlRef Ref() = 0;

    // The notification the control sends its window when it clicks; none for
    // a kind that never clicks. Every kind says, and the window checks that
    // it agrees with the kind's interface.
    virtual std::optional<WORD> ClickNotification() const = 0;

    // Places the control by its twips at the DPI and gives it its font for
    // that DPI. Kinds that show more than text do their part after this.
    virtual void Place(double dpi);

    // The brush to paint the control with, its text and background colours
    // set on the device context; null for the window's own.
    HBRUSH Colors(HDC dc) const;

    // The window system destroyed the child window (with its parent): the
    // handle is no longer the control's to destroy.
    void Forget();

protected:
    // How a screen reader finds the control's name, besides the
    // accessibility property service (which not every Windows honours).
    enum class NameSource {
        Caption,  // its own caption is its name
        Label,    // a label of no size just before it in the window's order
    };

    // Makes the child window, its messages reaching Procedure first;
    // RuntimeError 7 when it cannot be made.
    Win32Control(const ControlSpec& spec, Win32ControlSite& site, const wchar_t* windowClass, DWORD style,
                 DWORD exStyle = 0, const std::wstring& caption = {}, NameSource naming = NameSource::Caption);

    virtual LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallSystem(UINT message, WPARAM wParam, LPARAM lParam);

    // The control's place and size in device pixels at the DPI.
    RECT Bounds(double dpi) const;
    HFONT Font() const { return font_.get(); }
    // The user's font against the layout's: the window's DPI is this much
    // the monitor's.
    double FontScale() const { return fontScale_; }
    void SetFont(OwnedFont font);

    std::string WindowCaption() const;
    void SetWindowCaption(std::string_view text);

    const ControlSpec spec_;

private:
    static LRESULT CALLBACK Thunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Subclass();

    AccessibleNames* names_;
    double fontScale_;
    OwnedWindow nameLabel_;  // NameSource::Label only
    OwnedFont font_;
    OwnedBrush backBrush_;  // its own background, if it has one
    COLORREF foreColor_ = 0;
    OwnedWindow hwnd_;  // destroyed before its font
    WNDPROC system_ = nullptr;
};

// A colour of the table as Windows draws it.
COLORREF ToColorRef(const Color& color);

// The text of a window, whole.
std::wstring WindowTextOf(HWND hwnd);

}  // namespace quarvel::platform::win32
