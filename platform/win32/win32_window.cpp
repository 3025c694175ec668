#include "platform/win32/win32_window.h"

#include <oleacc.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "errors/runtime_error.h"
#include "platform/win32/win32_accessible.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_picture.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

OwnedIcon LoadIconSized(const std::wstring& name, int size) {
    return OwnedIcon(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_ICON, size, size, 0)));
}

}  // namespace

Win32Window::Win32Window(Win32Desktop& desktop, const WindowSpec& spec, Handlers handlers)
    : FormWindow(desktop, std::move(handlers)), win32Desktop_(desktop) {
    try {
        Build(spec);
    } catch (...) {
        TearDown();
        throw;
    }
}

Win32Window::~Win32Window() { TearDown(); }

void Win32Window::Build(const WindowSpec& spec) {
    dpi_ = win32Desktop_.DotsPerInch();
    if (spec.backColor) {
        ownBackBrush_.reset(CreateSolidBrush(ToColorRef(*spec.backColor)));
        backBrush_ = ownBackBrush_.get();
    } else {
        backBrush_ = GetSysColorBrush(COLOR_BTNFACE);
    }
    style_ = spec.frame == FrameStyle::Sizable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    clientTwips_ = {spec.clientWidth, spec.clientHeight};
    scale_ = win32Desktop_.FontScale();
    const SIZE size = FrameSize(dpi_, scale_);
    // The procedure takes the window into hwnd_ as it is made.
    CreateWindowExW(kExStyle, kClassName, Widen(spec.caption).c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                    size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) quarvel::Fail(quarvel::kOutOfMemory, "cannot make a window");
    // Made on a monitor of another DPI than the system's, or too small for
    // the window at the user's font: its size for that one.
    dpi_ = WindowDpi(hwnd_.get(), dpi_);
    scale_ = 0;  // laid out by Fit, before any control is made
    Fit();
    icon_ = spec.icon.empty() ? std::wstring() : ResourceName(spec.icon);
    SetIcons();
    // A dialog to a screen reader (About): its title and labels are read as
    // it opens.
    if (spec.role == WindowRole::Dialog && win32Desktop_.Names() != nullptr) {
        win32Desktop_.Names()->Role(hwnd_.get(), ROLE_SYSTEM_DIALOG);
    }
    if (!spec.accessibleDescription.empty() && win32Desktop_.Names() != nullptr) {
        win32Desktop_.Names()->Name(hwnd_.get(), spec.caption, spec.accessibleDescription);
    }

    LOGBRUSH back{};
    GetObjectW(backBrush_, sizeof back, &back);
    controls_.reserve(spec.controls.size());
    Win32ControlSite site(hwnd_.get(), win32Desktop_.Names(), LayoutDpi(), win32Desktop_.FontScale(), back.lbColor,
                          *this);
    for (const ControlSpec& row : spec.controls) {
        std::visit([&](const auto& kind) { Make(row, kind, site); }, row.kind);
    }
    CheckHandlers();
    win32Desktop_.Add(this);
}

void Win32Window::Keep(std::unique_ptr<Win32Control> made) {
    Win32Control& control = *made;
    controls_.push_back(std::move(made));
    const ControlRef ref = control.Ref();
    const bool clicks = Clicks(ref);
    if (clicks != control.ClickNotification().has_value()) {
        throw std::logic_error(
            control.Name() + " is " + std::string(KindOf(ref)) +
            (clicks ? ", which clicks, but says no notification" : ", which never clicks, but says a notification"));
    }
    AddControl(control.Name(), ref);
}

void Win32Window::TearDown() noexcept {
    // 1. The desktop no longer gives the window messages or dialog keys.
    win32Desktop_.Remove(this);
    // 2. No message the window gets from here on reaches this object.
    if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    // 3. The controls, each with its child window, font and brush; what the
    // screen reader was told of the window.
    controls_.clear();
    if (hwnd_ && win32Desktop_.Names() != nullptr) win32Desktop_.Names()->Forget(hwnd_.get());
    // 4. The window itself, then the icons and brush it drew with.
    hwnd_.reset();
    bigIcon_.reset();
    smallIcon_.reset();
    ownBackBrush_.reset();
}

double Win32Window::LayoutDpi() const { return dpi_ * scale_; }

SIZE Win32Window::FrameSize(double dpi, double scale) const {
    // The client area by twips at the scale; the frame around it the
    // system's at the monitor's DPI.
    const double layout = dpi * scale;
    RECT frame{0, 0, TwipsToPixels(clientTwips_.cx, layout), TwipsToPixels(clientTwips_.cy, layout)};
    AdjustForDpi(frame, style_, kExStyle, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

double Win32Window::Fitted(double dpi) const {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    PixelSize workArea;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd_.get(), MONITOR_DEFAULTTONEAREST), &monitor)) {
        workArea = {monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
    }
    const SIZE whole = FrameSize(dpi, 1.0);
    const ScreenRoom room{
        .dotsPerInch = dpi,
        .workArea = workArea,
        .frame = {whole.cx - TwipsToPixels(clientTwips_.cx, dpi), whole.cy - TwipsToPixels(clientTwips_.cy, dpi)},
    };
    return FittedScale(win32Desktop_.FontScale(),
                       {static_cast<int>(clientTwips_.cx), static_cast<int>(clientTwips_.cy)}, room);
}

void Win32Window::Fit() {
    const double scale = Fitted(dpi_);
    if (scale == scale_) return;
    scale_ = scale;
    const SIZE size = FrameSize(dpi_, scale_);
    RECT place{};
    GetWindowRect(hwnd_.get(), &place);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd_.get(), MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        place.left = std::max(work.left, std::min(place.left, work.right - size.cx));
        place.top = std::max(work.top, std::min(place.top, work.bottom - size.cy));
    }
    SetWindowPos(hwnd_.get(), nullptr, place.left, place.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& control : controls_) control->Place(LayoutDpi());
    InvalidateRect(hwnd_.get(), nullptr, TRUE);
}

void Win32Window::SetIcons() {
    if (icon_.empty()) return;
    // The sizes Windows wants at this DPI; the old icons go once replaced.
    OwnedIcon big = LoadIconSized(icon_, MetricForDpi(SM_CXICON, dpi_));
    OwnedIcon small = LoadIconSized(icon_, MetricForDpi(SM_CXSMICON, dpi_));
    SendMessageW(hwnd_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(hwnd_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

void Win32Window::DpiChanged(double dpi, const RECT& suggested) {
    dpi_ = dpi;
    SetWindowPos(hwnd_.get(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& control : controls_) control->Place(LayoutDpi());
    SetIcons();
    InvalidateRect(hwnd_.get(), nullptr, TRUE);
    // The size Windows suggests is for the scale the window had; the new
    // monitor may have less room.
    Fit();
}

Win32Control* Win32Window::FromHwnd(HWND child) const {
    for (const auto& control : controls_)
        if (control->Hwnd() == child && child != nullptr) return control.get();
    return nullptr;
}

LRESULT CALLBACK Win32Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_.reset(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Destroyed by the window system (closed): it and its children are
        // gone, and no longer ours to destroy.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        for (const auto& control : self->controls_) control->Forget();
        self->hwnd_.release();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (const Win32Control* control = FromHwnd(reinterpret_cast<HWND>(lParam));
                control != nullptr && control->ClickNotification() == HIWORD(wParam)) {
                OnClick(control->Name());
            }
            return 0;
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            if (const Win32Control* control = FromHwnd(reinterpret_cast<HWND>(lParam))) {
                if (HBRUSH own = control->Colors(dc)) return reinterpret_cast<LRESULT>(own);
            }
            if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
                SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<LRESULT>(backBrush_);
            }
            break;
        }
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(hwnd_.get(), &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, backBrush_);
            return 1;
        }
        case WM_ACTIVATE:
            // A window that is not a dialog keeps its focused control only
            // if it saves it when deactivated (a message box, the print's
            // progress, another program) and gives it back when activated.
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (HWND focus = GetFocus(); focus != nullptr && IsChild(hwnd_.get(), focus)) focused_ = focus;
            } else if (HIWORD(wParam) == 0) {  // not minimized
                HWND back = focused_ != nullptr && IsChild(hwnd_.get(), focused_) ? focused_ : nullptr;
                if (back == nullptr) back = GetNextDlgTabItem(hwnd_.get(), nullptr, FALSE);
                if (back != nullptr) {
                    SetFocus(back);
                    return 0;
                }
            }
            break;
        case WM_SYSCOMMAND:
            // Closed from the keyboard (Alt+F4) or the window menu: as by
            // its frame, even while a print job keeps it disabled, which
            // the default handling would ignore.
            if ((wParam & 0xFFF0) != SC_CLOSE) break;
            [[fallthrough]];
        case WM_CLOSE:
            if (OnClosedBySystem()) DestroyWindow(hwnd_.get());
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another DPI: everything placed again by
            // its twips at the new one, in the size Windows suggests.
            DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_EXITSIZEMOVE:  // moved, perhaps to another monitor
        case WM_DISPLAYCHANGE:
            Fit();
            break;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETWORKAREA) Fit();
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_.get(), message, wParam, lParam);
}

void Win32Window::Show() {
    if (!hwnd_) throw std::logic_error("the window was closed");
    ShowWindow(hwnd_.get(), SW_SHOW);
    SetForegroundWindow(hwnd_.get());
    if (!shown_) {
        shown_ = true;
        if (HWND first = GetNextDlgTabItem(hwnd_.get(), nullptr, FALSE)) SetFocus(first);
    }
}

void Win32Window::Hide() {
    if (hwnd_) ShowWindow(hwnd_.get(), SW_HIDE);
}

void Win32Window::RegisterFormClass() {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = Procedure;
    form.hInstance = GetModuleHandleW(nullptr);
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.lpszClassName = Win32Window::kClassName;
    RegisterClassExW(&form);
}

}  // namespace quarvel::platform::win32
