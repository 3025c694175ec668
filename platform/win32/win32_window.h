#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/form_window.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_handles.h"

namespace platform::win32 {

class Win32Desktop;

// A top-level window of USER controls, built from a WindowSpec. It owns what
// it makes: if building fails halfway, what was made goes with the error.
class Win32Window : public FormWindow {
public:
    Win32Window(Win32Desktop& desktop, const WindowSpec& spec, Handlers handlers);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void Show() override;
    void Hide() override;

    HWND Handle() const { return hwnd_.get(); }
    // The DPI it is placed at.
    double Dpi() const { return dpi_; }

    static constexpr const wchar_t* kClassName = L"QuarvelForm";
    // Once, before the first window.
    static void RegisterFormClass();

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    const MadeControl* FromHandle(HWND child) const;
    // The window's size for its client area at a DPI.
    SIZE FrameSize(double dpi) const;
    void SetIcons();
    void DpiChanged(double dpi, const RECT& suggested);

    static constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

    Win32Desktop& win32Desktop_;
    double dpi_ = 96.0;
    DWORD style_ = 0;
    SIZE clientTwips_{};
    std::wstring icon_;  // its resource name; empty for none
    // Declared before the window, so that they outlive it.
    OwnedBrush ownBackBrush_;
    HBRUSH backBrush_ = nullptr;  // ownBackBrush_, or a system brush
    OwnedIcon bigIcon_, smallIcon_;
    OwnedWindow hwnd_;
    // Declared after the window: destroyed first, each with its child window.
    std::vector<MadeControl> controls_;
    // Destroyed before the controls, also when building fails: from then on no
    // message the window gets reaches this object, whose controls are going.
    struct Unlink {
        const OwnedWindow& window;
        ~Unlink() {
            if (window) SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
        }
    } unlink_{hwnd_};
    bool registered_ = false;
    bool shown_ = false;
};

}  // namespace platform::win32
