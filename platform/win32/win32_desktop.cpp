// The desktop services on plain Win32, for the Windows program.
//
// Where this backend departs from what desktop.h promises, and why; the Qt
// backend (qt_desktop.cpp) answers the same rows in the same order:
// - Text box, control characters: the edit control ends its text at a NUL
//   and draws other control characters slowly: every control character but
//   tab, CR and LF shows as U+FFFD; an unedited routine is still copied and
//   printed exactly.
// - Text box, Tab: moves out of the text box, as everywhere else; Ctrl+Tab
//   types a tab.
// - Picture box and label, focus: static controls never take the keyboard
//   focus, so Tab passes them by.
// - List box: clicking the selected entry again is a pick: the list says
//   nothing of it by itself, so the control says it.
// - List font and label height: the list's font shrinks, in quarter points,
//   until every entry shows whole; a label whose stand-in face is taller
//   than its box grows downwards.
// - SystemColor::ActiveTitleBarText: the theme's title-bar text colour
//   unless it would not read on the list's dark grey (it is black on current
//   Windows); then white.
// - Screen DPI and the desktop's font: the program is aware of each
//   monitor's DPI (version 2; of the system's where Windows lacks the calls,
//   which are looked up at run time, win32_dpi.cpp) and places everything by
//   twips at its window's DPI, scaled with the user's message font against
//   the 9 points the windows were drawn for (FontScale), again when the
//   window moves to a monitor of another (WM_DPICHANGED); the picture is
//   scaled with it, as every length is. A window grows only as far as its
//   monitor's work area lets it, frame included (FittedScale), and fits
//   again as the work area or the monitor changes.
// - Access keys: the dialog manager matches Alt and a letter by the
//   character the active layout gives it, which with a Russian one is
//   Cyrillic (Alt+A typed is Alt+ф), or accented after a dead key: a
//   character that is no letter nor digit of the Latin alphabet is taken as
//   the letter or digit of its key, as the Linux program matches it.
// - Clipboard: none; Windows keeps the copy after the program ends.
// - Printing: the page every backend prints (page_layout.h), drawn with GDI:
//   a monospaced face, long lines wrapped, the page number at the foot of
//   each page; on a
//   thread of its own, with a small progress window and Cancel after half a
//   second (win32_progress_window.cpp).

#include "platform/win32/win32_desktop.h"

#include <ole2.h>

#include <algorithm>
#include <cwctype>

#include "platform/win32/win32_accessible.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_printer.h"
#include "platform/win32/win32_progress_window.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

namespace quarvel::platform::win32 {

Win32Desktop::Win32Desktop() {
    BecomeDpiAware();
    oleStarted_ = SUCCEEDED(OleInitialize(nullptr));  // the OLE picture decodes the banner
    names_ = std::make_unique<AccessibleNames>();
    if (const int system = SystemDpi(); system > 0) dpi_ = system;
    fontScale_ = platform::FontScale(-MessageFont(dpi_).lfHeight * 72.0 / dpi_);
    Win32Window::RegisterFormClass();
    keys_.CatchFor(HoldKeysWith(keys_));
}

Win32Desktop::~Win32Desktop() {
    names_.reset();
    if (oleStarted_) OleUninitialize();
}

std::unique_ptr<Window> Win32Desktop::NewWindowImpl(const WindowSpec& spec, Handlers handlers) {
    return std::make_unique<Win32Window>(*this, spec, std::move(handlers));
}

void Win32Desktop::Add(Win32Window* window) { windows_.push_back(window); }

void Win32Desktop::Remove(Win32Window* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (main_ == window) main_ = nullptr;
}

std::vector<HWND> Win32Desktop::WindowHandles() const {
    std::vector<HWND> handles;
    for (const Win32Window* window : windows_) handles.push_back(window->Hwnd());
    return handles;
}

bool Win32Desktop::IsOurs(HWND window) const {
    return window != nullptr && std::any_of(windows_.begin(), windows_.end(),
                                            [window](const Win32Window* w) { return w->Hwnd() == window; });
}

HWND Win32Desktop::Owner() const {
    HWND active = GetActiveWindow();
    if (IsOurs(active)) return active;
    return main_ != nullptr ? main_->Hwnd() : nullptr;
}

void Win32Desktop::ShowMessageImpl(std::string_view prompt, std::string_view title) {
    MessageBoxW(Owner(), Widen(prompt).c_str(), Widen(title).c_str(), MB_OK);
}

void Win32Desktop::SetClipboardTextImpl(std::string_view text) { SetClipboardUnicodeText(Owner(), text); }

std::unique_ptr<Printer> Win32Desktop::DefaultPrinterImpl() { return DefaultGdiPrinter(printJob_); }

void Win32Desktop::EndProgramImpl() {
    printJob_.CancelRunning();
    PostQuitMessage(0);
}

namespace {

bool LatinLetterOrDigit(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// The character an access key of Alt and a key is matched by: the one the
// layout gives, if plain ASCII; else the letter or digit of the key itself
// (its virtual key, which names the key as a US layout does); else, for a
// letter a dead key accented (whose key Wine does not say), the letter
// without its accent.
WPARAM AccessKeyCharacter(const MSG& message) {
    const auto typed = static_cast<wchar_t>(message.wParam);
    if (typed < 0x80) return message.wParam;
    const UINT scanCode = (static_cast<UINT>(message.lParam) >> 16) & 0xFF;
    if (const auto key = static_cast<wchar_t>(MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK)); LatinLetterOrDigit(key)) {
        return static_cast<WPARAM>(std::towlower(key));
    }
    wchar_t parts[4] = {};
    if (FoldStringW(MAP_COMPOSITE, &typed, 1, parts, 4) > 0 && LatinLetterOrDigit(parts[0])) {
        return static_cast<WPARAM>(std::towlower(parts[0]));
    }
    return message.wParam;
}

}  // namespace

int Win32Desktop::RunImpl(Window& mainWindow) {
    main_ = &static_cast<Win32Window&>(mainWindow);
    main_->MakeMain();
    main_->Show();
    MSG message;
    while (!Ending() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (message.message == WM_SYSCHAR) message.wParam = AccessKeyCharacter(message);
        if (IsOurs(root) && IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace quarvel::platform::win32
