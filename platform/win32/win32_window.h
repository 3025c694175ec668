#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/form_window.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_handles.h"

namespace quarvel::platform::win32 {

class Win32Desktop;

// A top-level window of USER controls, built from a WindowSpec. It owns what
// it makes, and lets go of it in one place, TearDown: when it is destroyed,
// and when building fails halfway.
class Win32Window final : public FormWindow, private ControlKeeper {
public:
    Win32Window(Win32Desktop& desktop, const WindowSpec& spec, Handlers handlers);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void Show() override;
    void Hide() override;

    HWND Hwnd() const { return hwnd_.get(); }
    // The monitor's DPI it is placed at; twips are placed at it scaled with
    // the user's font, as far as the monitor's work area has room
    // (FittedScale).
    double Dpi() const { return dpi_; }
    double LayoutDpi() const;

    static constexpr const wchar_t* kClassName = L"QuarvelForm";
    // Once, before the first window.
    static void RegisterFormClass();

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Build(const WindowSpec& spec);
    // A control its maker made: kept, and registered by its name once its
    // clicks are seen to agree with its kind.
    void Keep(std::unique_ptr<Win32Control> control) override;
    void TearDown() noexcept;
    Win32Control* FromHwnd(HWND child) const;
    // The window's size for its client area at a DPI and scale.
    SIZE FrameSize(double dpi, double scale) const;
    // The scale the window fits its monitor's work area at, at a DPI.
    double Fitted(double dpi) const;
    // Lays the window and its controls out again if that scale has changed
    // (moved to another monitor, the work area or the screen changed): as
    // large as it is to be, moved only as far as it must to stay in the work
    // area.
    void Fit();
    void SetIcons();
    void DpiChanged(double dpi, const RECT& suggested);

    static constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

    Win32Desktop& win32Desktop_;
    double dpi_ = 96.0;
    double scale_ = 1.0;
    DWORD style_ = 0;
    SIZE clientTwips_{};
    std::wstring icon_;  // its resource name; empty for none
    OwnedBrush ownBackBrush_;
    HBRUSH backBrush_ = nullptr;  // ownBackBrush_, or a system brush
    OwnedIcon bigIcon_, smallIcon_;
    OwnedWindow hwnd_;
    std::vector<std::unique_ptr<Win32Control>> controls_;
    bool shown_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the window was last deactivated
};

}  // namespace quarvel::platform::win32
