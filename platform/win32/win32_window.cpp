#include "platform/win32/win32_window.h"

#include <stdexcept>
#include <utility>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_picture.h"
#include "platform/win32/win32_text.h"
#include "routines/runtime_error.h"

namespace platform::win32 {
namespace {

using Maker = MadeControl (*)(const ControlSpec&, const ControlContext&);

// Indexed by ControlKind: both come from the same list.
#define QUARVEL_WIN32_MAKER_ENTRY(kind) &Make##kind,
constexpr Maker kMakers[] = {QUARVEL_CONTROL_KINDS(QUARVEL_WIN32_MAKER_ENTRY)};
#undef QUARVEL_WIN32_MAKER_ENTRY

OwnedIcon LoadIconSized(const std::wstring& name, int size) {
    return OwnedIcon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_ICON, size, size, 0)));
}

}  // namespace

Win32Window::Win32Window(Win32Desktop& desktop, const WindowSpec& spec, Handlers handlers)
    : FormWindow(desktop, std::move(handlers)), win32Desktop_(desktop) {
    const double dpi = desktop.DotsPerInch();
    if (spec.backColor) {
        ownBackBrush_.reset(CreateSolidBrush(ToColorRef(*spec.backColor)));
        backBrush_ = ownBackBrush_.get();
    } else {
        backBrush_ = GetSysColorBrush(COLOR_BTNFACE);
    }
    const DWORD style = spec.frame == FrameStyle::Sizable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT frame{0, 0, TwipsToPixels(spec.clientWidth, dpi), TwipsToPixels(spec.clientHeight, dpi)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The procedure takes the window into hwnd_ as it is made.
    CreateWindowExW(exStyle, kClassName, Widen(spec.caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                    this);
    if (!hwnd_) throw quarvel::RuntimeError(quarvel::kOutOfMemory, "Out of memory: cannot make a window");

    if (!spec.icon.empty()) {
        const std::wstring icon = ResourceName(spec.icon);
        bigIcon_ = LoadIconSized(icon, GetSystemMetrics(SM_CXICON));
        smallIcon_ = LoadIconSized(icon, GetSystemMetrics(SM_CXSMICON));
        SendMessageW(hwnd_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
        SendMessageW(hwnd_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    }

    LOGBRUSH back{};
    GetObjectW(backBrush_, sizeof back, &back);
    controls_.reserve(spec.controls.size());
    int id = 100;
    for (const ControlSpec& row : spec.controls) {
        const ControlContext context{
            .form = hwnd_.get(), .names = desktop.Names(), .id = id++, .dpi = dpi, .formBack = back.lbColor};
        controls_.push_back(kMakers[static_cast<std::size_t>(row.kind)](row, context));
        AddControl(*controls_.back().control);
    }
    CheckHandlers();
    win32Desktop_.Add(this);
    registered_ = true;
}

Win32Window::~Win32Window() {
    if (registered_) win32Desktop_.Remove(this);
}

const MadeControl* Win32Window::FromHandle(HWND child) const {
    for (const MadeControl& made : controls_)
        if (made.native->Handle() == child && child != nullptr) return &made;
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
        for (const MadeControl& made : self->controls_) made.native->Forget();
        self->hwnd_.release();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (const MadeControl* made = FromHandle(reinterpret_cast<HWND>(lParam));
                made != nullptr && made->native->IsClick(HIWORD(wParam)) && !win32Desktop_.Ended()) {
                Clicked(made->control->Name());
            }
            return 0;
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            if (const MadeControl* made = FromHandle(reinterpret_cast<HWND>(lParam))) {
                if (HBRUSH own = made->native->Colors(dc)) return reinterpret_cast<LRESULT>(own);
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
        case WM_CLOSE:
            if (ClosedByWindowSystem()) DestroyWindow(hwnd_.get());
            return 0;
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

}  // namespace platform::win32
