#include "platform/win32/win32_desktop.h"

#include <ole2.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/win32_printer.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"
#include "routines/runtime_error.h"

namespace platform::win32 {

Win32Desktop::Win32Desktop() {
    SetProcessDPIAware();
    oleStarted_ = SUCCEEDED(OleInitialize(nullptr));  // the OLE picture decodes the banner
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    Win32Window::RegisterFormClass();
}

Win32Desktop::~Win32Desktop() {
    if (oleStarted_) OleUninitialize();
}

std::unique_ptr<Window> Win32Desktop::NewWindow(const WindowSpec& spec, Handlers handlers) {
    return std::make_unique<Win32Window>(*this, spec, std::move(handlers));
}

void Win32Desktop::Add(Win32Window* window) { windows_.push_back(window); }

void Win32Desktop::Remove(Win32Window* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (main_ == window) main_ = nullptr;
}

HWND Win32Desktop::Owner() const {
    HWND active = GetActiveWindow();
    for (const Win32Window* window : windows_)
        if (window->Handle() == active && active != nullptr) return active;
    return main_ != nullptr ? main_->Handle() : nullptr;
}

void Win32Desktop::ShowMessage(std::string_view prompt, std::string_view title) {
    MessageBoxW(Owner(), Widen(prompt).c_str(), Widen(title).c_str(), MB_OK);
}

void Win32Desktop::SetClipboardText(std::string_view text) {
    const auto fail = [](const std::string& why) {
        throw quarvel::RuntimeError(quarvel::kCantOpenClipboard, "Can't open Clipboard: " + why);
    };
    const std::wstring wide = Widen(text);
    // Another program may hold the clipboard for a moment.
    bool open = false;
    for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(Owner())); ++attempt) Sleep(20);
    if (!open) fail(SystemMessage(GetLastError()));
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr || !EmptyClipboard()) {
        const DWORD error = GetLastError();
        if (memory != nullptr) GlobalFree(memory);
        CloseClipboard();
        fail(SystemMessage(error));
    }
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        const DWORD error = GetLastError();
        GlobalFree(memory);
        CloseClipboard();
        fail(SystemMessage(error));
    }
    CloseClipboard();
}

std::unique_ptr<Printer> Win32Desktop::DefaultPrinter() { return DefaultGdiPrinter(); }

void Win32Desktop::EndProgram() {
    ended_ = true;
    PostQuitMessage(0);
}

int Win32Desktop::Run(Window& mainWindow) {
    main_ = &static_cast<Win32Window&>(mainWindow);
    main_->MakeMain();
    main_->Show();
    MSG message;
    while (!ended_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        const bool ours = root != nullptr && std::any_of(windows_.begin(), windows_.end(), [root](const Win32Window* w) {
                              return w->Handle() == root;
                          });
        if (ours && IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace platform::win32
