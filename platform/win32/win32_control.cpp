/*
 * Wraps a child window in an object that owns its handle, font and background brush and sees its
 * messages first. The constructor makes the window and puts Thunk in front of the system's
 * procedure; the site then places the control and hands it to its keeper. From there messages run
 * from Thunk through the virtual Procedure to CallSystem. The window can end in two ways, with its
 * object or with its parent, and the destructor and Forget split that work so that the handle is
 * destroyed once.
 */
#include "platform/win32/win32_control.h"

#include <cstdlib>

#include "errors/runtime_error.h"
#include "platform/win32/win32_accessible.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

// A system colour is the user's theme's, and can be as dark as the
// background it is drawn on (title-bar text is black on current Windows):
// then the one of black and white that reads on that background.
COLORREF Readable(COLORREF text, COLORREF back) {
    // The weights add up to 1000, so the result runs from 0 for black to 255 for white.
    const auto luminance = [](COLORREF c) {
        return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
    };
    // Black on RGB(64, 64, 64) differs by 64, under 96, and 64 is a dark background, so the text
    // turns white.
    if (std::abs(luminance(text) - luminance(back)) >= 96) return text;
    return luminance(back) < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

}  // namespace

COLORREF ToColorRef(const Color& color) {
    if (const Rgb* rgb = std::get_if<Rgb>(&color)) return RGB(rgb->red, rgb->green, rgb->blue);
    return GetSysColor(COLOR_CAPTIONTEXT);
}

std::wstring WindowTextOf(HWND hwnd) {
    // The extra character is room for the null that GetWindowTextW writes; the resize then cuts
    // the string to what was really copied, as the length asked for beforehand can be too large.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace quarvel::platform::win32

void quarvel::platform::win32::Win32ControlSite::Add(std::unique_ptr<win32::Win32Control> control) {
    // Place is virtual and could not reach a derived class from the base constructor, so it is
    // called here, on the finished control. It has to come before the move, which empties the
    // pointer.
    control->Place(dpi_);
    keeper_.Keep(std::move(control));
}

namespace quarvel::platform::win32 {

Win32Control::Win32Control(const ControlSpec& spec, Win32ControlSite& site, const wchar_t* windowClass, DWORD style,
                           DWORD exStyle, const std::wstring& caption, NameSource naming)
    : spec_(spec), names_(site.Names()), fontScale_(site.FontScale()) {
    if (spec.foreColor) foreColor_ = ToColorRef(*spec.foreColor);
    // Only a system colour is adjusted for contrast, and only against a background of the
    // control's own; an explicit RGB colour is kept as given.
    if (spec.foreColor && spec.backColor && std::holds_alternative<SystemColor>(*spec.foreColor)) {
        foreColor_ = Readable(foreColor_, ToColorRef(*spec.backColor));
    }
    if (spec.backColor) backBrush_.reset(CreateSolidBrush(ToColorRef(*spec.backColor)));

    const RECT r = Bounds(site.Dpi());
    if (naming == NameSource::Label) {
        // Screen readers name a text box or a list after the label just before
        // it; this one takes no room and no input.
        nameLabel_.reset(CreateWindowExW(0, L"STATIC", Widen(AccessibleName(spec)).c_str(),
                                         WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, r.left, r.top, 0, 0,
                                         site.Form(), nullptr, GetModuleHandleW(nullptr), nullptr));
        if (!nameLabel_) quarvel::Fail(quarvel::kOutOfMemory, "cannot make " + spec.name);
    }
    hwnd_.reset(CreateWindowExW(exStyle, windowClass, caption.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, site.Form(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(site.NextId())), GetModuleHandleW(nullptr),
                                nullptr));
    if (!hwnd_) quarvel::Fail(quarvel::kOutOfMemory, "cannot make " + spec.name);
    if (names_ != nullptr) names_->Name(hwnd_.get(), AccessibleName(spec), spec.accessibleDescription);
    // Messages sent while the window was being created went straight to its class's procedure;
    // Procedure sees only those that come after this.
    Subclass();
}

// The names are cleared first, while hwnd_ still holds the handle. Releasing instead of resetting
// gives up the handles without destroying them, and the destructor then finds hwnd_ empty and
// skips its own steps.
void Win32Control::Forget() {
    if (names_ != nullptr) names_->Forget(hwnd_.get());
    hwnd_.release();
    nameLabel_.release();
}

Win32Control::~Win32Control() {
    if (hwnd_ && names_ != nullptr) names_->Forget(hwnd_.get());
    // The members, hwnd_ among them, are destroyed after this body. With the old procedure back,
    // the messages of that destruction no longer pass through Thunk into a half-destroyed object.
    if (hwnd_ && system_ != nullptr) {
        // Back to the system's own procedure before the window goes.
        SetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system_));
    }
}

RECT Win32Control::Bounds(double dpi) const {
    const int left = TwipsToPixels(spec_.bounds.left, dpi), top = TwipsToPixels(spec_.bounds.top, dpi);
    // Width and height are converted by themselves and added to the corner, so controls of equal
    // size in twips stay equal in pixels wherever they stand.
    return {left, top, left + TwipsToPixels(spec_.bounds.width, dpi), top + TwipsToPixels(spec_.bounds.height, dpi)};
}

void Win32Control::Place(double dpi) {
    const RECT r = Bounds(dpi);
    SetWindowPos(hwnd_.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetFont(MakeFont(spec_.font.value_or(FontSpec{}), dpi, fontScale_));
}

void Win32Control::SetFont(OwnedFont font) {
    // The control lets go of the old font before it is deleted.
    SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    font_ = std::move(font);
}

// Without a background of its own the control leaves the device context untouched, its text colour
// included. The brush returned still belongs to the control, so the caller must not delete it.
HBRUSH Win32Control::Colors(HDC dc) const {
    if (!backBrush_) return nullptr;
    LOGBRUSH brush{};
    GetObjectW(backBrush_.get(), sizeof brush, &brush);
    SetTextColor(dc, foreColor_);
    SetBkColor(dc, brush.lbColor);
    return backBrush_.get();
}

std::string Win32Control::WindowCaption() const { return Narrow(WindowTextOf(hwnd_.get())); }

void Win32Control::SetWindowCaption(std::string_view text) { SetWindowTextW(hwnd_.get(), Widen(text).c_str()); }

void Win32Control::Subclass() {
    // The pointer is stored before the procedure is swapped, so that Thunk can find the object
    // from its first message. The window's user data is taken by this, and a derived kind must not
    // store its own there.
    SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    system_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Control::Thunk)));
}

LRESULT Win32Control::Procedure(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallSystem(message, wParam, lParam);
}

LRESULT Win32Control::CallSystem(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(system_, hwnd_.get(), message, wParam, lParam);
}

LRESULT CALLBACK Win32Control::Thunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // This is the last message a window gets, and it does not reach Procedure. The system's
    // procedure runs first, while system_ and the handle are still in place; only then is the link
    // to the object cut.
    if (message == WM_NCDESTROY) {
        // Destroyed by the window system, with its parent.
        const LRESULT result = CallWindowProcW(self->system_, hwnd, message, wParam, lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->Forget();
        return result;
    }
    return self->Procedure(message, wParam, lParam);
}

}  // namespace quarvel::platform::win32
