#include "platform/win32/win32_window.h"

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <stdexcept>
#include <utility>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_text.h"
#include "routines/runtime_error.h"

namespace platform::win32 {
namespace {

COLORREF ToColorRef(const Color& color) {
    if (const Rgb* rgb = std::get_if<Rgb>(&color)) return RGB(rgb->red, rgb->green, rgb->blue);
    return GetSysColor(COLOR_CAPTIONTEXT);
}

// A system colour is the user's theme's, and can be as dark as the
// background it is drawn on (title-bar text is black on current Windows):
// then the one of black and white that reads on that background.
COLORREF Readable(COLORREF text, COLORREF back) {
    const auto luminance = [](COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; };
    if (std::abs(luminance(text) - luminance(back)) >= 96) return text;
    return luminance(back) < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// "banner.jpg" -> "BANNER": resources are named after their file, without extension.
std::wstring ResourceName(std::string_view file) {
    std::wstring name = Widen(file.substr(0, file.find('.')));
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    return name;
}

// A JPEG from the program's resources, decoded by Windows' own OLE picture.
HBITMAP LoadJpeg(const std::wstring& name) {
    HRSRC resource = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (resource == nullptr) return nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy == nullptr || bytes == nullptr) return nullptr;
    std::memcpy(GlobalLock(copy), bytes, size);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        GlobalFree(copy);
        return nullptr;
    }
    IPicture* picture = nullptr;
    const HRESULT loaded = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                          reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(loaded)) return nullptr;
    OLE_HANDLE handle = 0;
    HBITMAP bitmap = nullptr;
    if (SUCCEEDED(picture->get_Handle(&handle))) {
        bitmap = static_cast<HBITMAP>(CopyImage(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP,
                                                0, 0, LR_CREATEDIBSECTION));
    }
    picture->Release();
    return bitmap;
}

// The picture from its top-left corner in a box of the given size, scaled
// with the screen as every length is; what the picture does not cover gets
// the background. A static control would stretch a picture to its box.
HBITMAP PictureInBox(HBITMAP picture, int width, int height, double dpi, COLORREF background) {
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    const int shownWidth = static_cast<int>(std::lround(info.bmWidth * dpi / 96.0));
    const int shownHeight = static_cast<int>(std::lround(info.bmHeight * dpi / 96.0));
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HBITMAP box = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldFrom = SelectObject(from, picture), oldTo = SelectObject(to, box);
    HBRUSH fill = CreateSolidBrush(background);
    const RECT all{0, 0, width, height};
    FillRect(to, &all, fill);
    DeleteObject(fill);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, shownWidth, shownHeight, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return box;
}

// The edit control's own procedure, which TabMovesOn stands in front of.
WNDPROC editProcedure = nullptr;

// A multi-line edit control asks for every key, Tab included; here Tab moves
// the focus on, as everywhere else in the window, and Ctrl+Tab still types one.
LRESULT CALLBACK TabMovesOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CallWindowProcW(editProcedure, hwnd, message, wParam, lParam);
    if (message == WM_GETDLGCODE && lParam != 0) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && key->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
            result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        }
    }
    return result;
}

// The list box's own procedure, which PickAgain stands in front of.
WNDPROC listProcedure = nullptr;

// Clicking the entry that is already selected changes no selection, so the
// list box says nothing; it is a pick all the same (the routine is read
// again): say so once the click is done.
LRESULT CALLBACK PickAgain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_LBUTTONDOWN) return CallWindowProcW(listProcedure, hwnd, message, wParam, lParam);
    const LRESULT hit = SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, lParam);
    const LRESULT selected = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
    const bool again = HIWORD(hit) == 0 && selected != LB_ERR && static_cast<LRESULT>(LOWORD(hit)) == selected;
    const LRESULT result = CallWindowProcW(listProcedure, hwnd, message, wParam, lParam);
    if (again) {
        PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
    }
    return result;
}

LOGFONTW MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfMessageFont;
}

int TextWidth(HWND hwnd, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size.cx;
}

int LineHeight(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return metrics.tmHeight;
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

Win32Window::Win32Window(Win32Desktop& desktop, const WindowSpec& spec, Handlers handlers)
    : desktop_(desktop), handlers_(std::move(handlers)) {
    const double dpi = desktop.DotsPerInch();
    backBrush_ = spec.backColor ? CreateSolidBrush(ToColorRef(*spec.backColor)) : GetSysColorBrush(COLOR_BTNFACE);
    const DWORD style = spec.frame == FrameStyle::Sizable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT frame{0, 0, TwipsToPixels(spec.clientWidth, dpi), TwipsToPixels(spec.clientHeight, dpi)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    CreateWindowExW(exStyle, kClassName, Widen(spec.caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                    this);
    if (hwnd_ == nullptr) throw quarvel::RuntimeError(quarvel::kOutOfMemory, "Out of memory: cannot make a window");

    if (!spec.icon.empty()) {
        const std::wstring icon = ResourceName(spec.icon);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        bigIcon_ = static_cast<HICON>(LoadImageW(instance, icon.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), 0));
        smallIcon_ = static_cast<HICON>(LoadImageW(instance, icon.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    }
    controls_.reserve(spec.controls.size());
    int id = 100;
    for (const ControlSpec& control : spec.controls) MakeControl(control, id++);
    desktop_.Add(this);
}

Win32Window::~Win32Window() {
    desktop_.Remove(this);
    if (hwnd_ != nullptr) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    for (HFONT font : fonts_) DeleteObject(font);
    for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
    for (const Control& control : controls_)
        if (control.backBrush != nullptr) DeleteObject(control.backBrush);
    if (backBrush_ != nullptr) DeleteObject(backBrush_);  // a system brush ignores this
    if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
    if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

HFONT Win32Window::MakeFont(const FontSpec& spec) {
    LOGFONTW font = MessageFont();
    const std::wstring face = FaceFor(spec, font.lfFaceName);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
    std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    if (spec.points > 0) font.lfHeight = -static_cast<LONG>(std::lround(spec.points * desktop_.DotsPerInch() / 72.0));
    font.lfWeight = spec.weight;
    font.lfItalic = FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    switch (spec.fallback) {
        case FontFamily::Monospace: font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
        case FontFamily::Serif: font.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN; break;
        case FontFamily::SansSerif: break;
    }
    HFONT made = CreateFontIndirectW(&font);
    fonts_.push_back(made);
    return made;
}

void Win32Window::MakeControl(const ControlSpec& spec, int id) {
    const double dpi = desktop_.DotsPerInch();
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    const wchar_t* windowClass = L"STATIC";
    std::wstring caption;
    switch (spec.kind) {
        case ControlKind::PictureBox:
            style |= SS_BITMAP;
            break;
        case ControlKind::TextBox:
            windowClass = L"EDIT";
            style |= WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                     ES_WANTRETURN | ES_NOHIDESEL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::ListBox:
            windowClass = L"LISTBOX";
            style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (spec.sorted ? LBS_SORT : 0);
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::PushButton:
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            caption = Widen(spec.text);
            break;
        case ControlKind::Label:
            style |= SS_NOPREFIX | (spec.centered ? SS_CENTER : SS_LEFT);
            caption = Widen(spec.text);
            break;
    }
    const int left = TwipsToPixels(spec.bounds.left, dpi), top = TwipsToPixels(spec.bounds.top, dpi);
    const int width = TwipsToPixels(spec.bounds.width, dpi);
    int height = TwipsToPixels(spec.bounds.height, dpi);
    HWND hwnd = CreateWindowExW(exStyle, windowClass, caption.c_str(), style, left, top, width, height, hwnd_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) throw quarvel::RuntimeError(quarvel::kOutOfMemory, "Out of memory: cannot make " + spec.name);
    Control& control = controls_.emplace_back();
    control.name = spec.name;
    control.kind = spec.kind;
    control.hwnd = hwnd;
    if (spec.foreColor) control.foreColor = ToColorRef(*spec.foreColor);
    if (spec.foreColor && spec.backColor && std::holds_alternative<SystemColor>(*spec.foreColor)) {
        control.foreColor = Readable(control.foreColor, ToColorRef(*spec.backColor));
    }
    if (spec.backColor) control.backBrush = CreateSolidBrush(ToColorRef(*spec.backColor));

    const FontSpec fontSpec = spec.font.value_or(FontSpec{});
    HFONT font = MakeFont(fontSpec);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    switch (spec.kind) {
        case ControlKind::PictureBox:
            if (HBITMAP picture = LoadJpeg(ResourceName(spec.picture))) {
                LOGBRUSH back{};
                GetObjectW(backBrush_, sizeof back, &back);
                HBITMAP shown = PictureInBox(picture, width, height, dpi, back.lbColor);
                DeleteObject(picture);
                bitmaps_.push_back(shown);
                SendMessageW(hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
            }
            SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case ControlKind::TextBox:
            editProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TabMovesOn)));
            SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
            SetText(spec.name, spec.text);
            break;
        case ControlKind::ListBox:
            listProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PickAgain)));
            for (const std::string& item : spec.items)
                SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
            FitFontToEntries(control, fontSpec);
            break;
        case ControlKind::Label:
            // A face that stands in for a missing one can have a taller line
            // than the box was drawn for; grow downwards rather than cut it.
            if (const int line = LineHeight(hwnd, font); line > height) {
                height = line;
                SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        case ControlKind::PushButton:
            break;
    }
}

void Win32Window::FitFontToEntries(const Control& list, const FontSpec& spec) {
    const int count = static_cast<int>(SendMessageW(list.hwnd, LB_GETCOUNT, 0, 0));
    RECT inside{};
    GetClientRect(list.hwnd, &inside);
    FontSpec trying = spec;
    if (trying.points <= 0) {
        trying.points = -MessageFont().lfHeight * 72.0 / desktop_.DotsPerInch();
    }
    for (;;) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(list.hwnd, WM_GETFONT, 0, 0));
        const int itemHeight = static_cast<int>(SendMessageW(list.hwnd, LB_GETITEMHEIGHT, 0, 0));
        const bool scrolls = itemHeight * count > inside.bottom;
        const int room = inside.right - 4 - (scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        int widest = 0;
        for (int row = 0; row < count; ++row) {
            std::wstring text(static_cast<size_t>(SendMessageW(list.hwnd, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            SendMessageW(list.hwnd, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::wcslen(text.c_str()));
            widest = std::max(widest, TextWidth(list.hwnd, font, text));
        }
        if (widest <= room || trying.points <= 6.0) break;
        trying.points -= 0.25;
        SendMessageW(list.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(MakeFont(trying)), TRUE);
    }
}

LRESULT CALLBACK Win32Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        self->hwnd_ = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

void Win32Window::Click(const Control& control) {
    if (desktop_.Ended()) return;
    const auto handler = handlers_.find(control.name);
    if (handler != handlers_.end()) RunHandler(desktop_, handler->second);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const auto from = reinterpret_cast<HWND>(lParam);
            const WORD code = HIWORD(wParam);
            for (const Control& control : controls_) {
                if (control.hwnd != from) continue;
                if ((control.kind == ControlKind::PushButton && code == BN_CLICKED) ||
                    (control.kind == ControlKind::ListBox && code == LBN_SELCHANGE)) {
                    const Control clicked = control;  // the handler may change the table
                    Click(clicked);
                }
                break;
            }
            return 0;
        }
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT:
            for (const Control& control : controls_) {
                if (control.hwnd != reinterpret_cast<HWND>(lParam) || control.backBrush == nullptr) continue;
                LOGBRUSH brush{};
                GetObjectW(control.backBrush, sizeof brush, &brush);
                SetTextColor(reinterpret_cast<HDC>(wParam), control.foreColor);
                SetBkColor(reinterpret_cast<HDC>(wParam), brush.lbColor);
                return reinterpret_cast<LRESULT>(control.backBrush);
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(backBrush_);
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(hwnd_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, backBrush_);
            return 1;
        }
        case WM_CLOSE:
            if (isMain_) {
                desktop_.EndProgram();
            } else {
                closedBySystem_ = true;
                DestroyWindow(hwnd_);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

const Win32Window::Control& Win32Window::Find(std::string_view name) const {
    for (const Control& control : controls_)
        if (control.name == name) return control;
    throw std::logic_error("no control named " + std::string(name));
}

Win32Window::Control& Win32Window::Find(std::string_view name) {
    return const_cast<Control&>(std::as_const(*this).Find(name));
}

const Win32Window::Control& Win32Window::TextBoxNamed(std::string_view name) const {
    const Control& control = Find(name);
    if (control.kind != ControlKind::TextBox) throw std::logic_error(std::string(name) + " is not a text box");
    return control;
}

void Win32Window::Show() {
    if (hwnd_ == nullptr) throw std::logic_error("the window was closed");
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    if (!shown_) {
        shown_ = true;
        if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
    }
}

void Win32Window::Hide() {
    if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
}

std::string Win32Window::TextBoxText(const Control& box) const {
    if (SendMessageW(box.hwnd, EM_GETMODIFY, 0, 0) == 0) return box.given;
    const std::string shown = Narrow(WindowText(box.hwnd));
    return box.style == LineBreak::CrLf ? shown : ReplaceAll(shown, "\r\n", LineBreakChars(box.style));
}

std::string Win32Window::Text(std::string_view name) const {
    const Control& control = Find(name);
    switch (control.kind) {
        case ControlKind::TextBox:
            return TextBoxText(control);
        case ControlKind::ListBox: {
            const LRESULT row = SendMessageW(control.hwnd, LB_GETCURSEL, 0, 0);
            if (row == LB_ERR) return {};
            std::wstring text(static_cast<size_t>(SendMessageW(control.hwnd, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            SendMessageW(control.hwnd, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::wcslen(text.c_str()));
            return Narrow(text);
        }
        default:
            return Narrow(WindowText(control.hwnd));
    }
}

void Win32Window::SetText(std::string_view name, std::string_view text) {
    Control& control = Find(name);
    if (control.kind != ControlKind::TextBox) {
        SetWindowTextW(control.hwnd, Widen(text).c_str());
        return;
    }
    // The edit control shows a break only for CR LF, and would end the text
    // at a NUL: show NUL as its visible symbol. The exact text is kept.
    std::wstring shown = Widen(WithLineBreaks(text, LineBreak::CrLf));
    std::replace(shown.begin(), shown.end(), L'\0', L'\x2400');
    if (!SetWindowTextW(control.hwnd, shown.c_str())) {
        throw quarvel::RuntimeError(quarvel::kOutOfMemory, "Out of memory: the text box cannot hold the text");
    }
    SendMessageW(control.hwnd, EM_SETMODIFY, FALSE, 0);
    control.given.assign(text);
    control.style = LineBreakStyle(text, LineBreak::CrLf);
}

std::size_t Win32Window::TextLength(std::string_view name) const {
    return static_cast<std::size_t>(GetWindowTextLengthW(TextBoxNamed(name).hwnd));
}

void Win32Window::SetSelection(std::string_view name, std::size_t start, std::size_t length) {
    const Control& box = TextBoxNamed(name);
    const std::size_t end = static_cast<std::size_t>(GetWindowTextLengthW(box.hwnd));
    start = std::min(start, end);
    length = std::min(length, end - start);
    SendMessageW(box.hwnd, EM_SETSEL, start, start + length);
}

std::string Win32Window::SelectedText(std::string_view name) const {
    const Control& box = TextBoxNamed(name);
    DWORD start = 0, end = 0;
    SendMessageW(box.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring shown = WindowText(box.hwnd);
    if (start == 0 && end == shown.size()) return TextBoxText(box);
    const std::string part = Narrow(std::wstring_view(shown).substr(start, end - start));
    return box.style == LineBreak::CrLf ? part : ReplaceAll(part, "\r\n", LineBreakChars(box.style));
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
