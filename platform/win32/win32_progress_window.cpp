#include "platform/win32/win32_progress_window.h"

#include <string>
#include <vector>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_key_catcher.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

constexpr int kCancelId = 1;
constexpr const wchar_t* kClassName = L"QuarvelProgress";

// The progress window: a line of text and Cancel.
class ProgressDialog {
public:
    ProgressDialog(PrintProgress& progress, HWND owner, double dpi) : progress_(progress) {
        // A class name can be registered only once in the process, so the static's initializer
        // does it for the first dialog alone.
        static const ATOM registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &ProgressDialog::Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            windowClass.lpszClassName = kClassName;
            return RegisterClassExW(&windowClass);
        }();
        (void)registered;
        // Sizes are written for 96 dots per inch: at 144, px(320) is 320 * 144 / 96 = 480.
        const auto px = [dpi](int pixelsAt96) { return MulDiv(pixelsAt96, static_cast<int>(dpi), 96); };
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        RECT frame{0, 0, px(320), px(96)};
        AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
        RECT over{};
        if (owner != nullptr) GetWindowRect(owner, &over);
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        // Made hidden, without WS_VISIBLE; `this` reaches Procedure through WM_NCCREATE.
        window_.reset(CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Widen(kProgramTitle).c_str(), style,
                                      (over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2,
                                      width, height, owner, nullptr, GetModuleHandleW(nullptr), this));
        if (!window_) return;  // the job goes on without showing its progress
        font_ = MakeFont(FontSpec{}, dpi);
        label_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, px(16), px(16),
                                 px(288), px(24), window_.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
        cancel_ = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                  px(216), px(52), px(88), px(28), window_.get(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), GetModuleHandleW(nullptr),
                                  nullptr);
        for (HWND control : {label_, cancel_})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
        Update();
    }

    HWND Hwnd() const { return window_.get(); }

    // Runs on each turn of the wait, so the label is set only when the text differs, which spares
    // needless repainting.
    void Update() {
        if (!window_) return;
        const std::wstring text = Widen(progress_.Describe());
        if (text != shown_) {
            SetWindowTextW(label_, text.c_str());
            shown_ = text;
        }
        EnableWindow(cancel_, !progress_.Cancelled());
    }

    void Show() {
        // Once the delay has passed this is called on each turn; leaving early keeps it from
        // taking the focus again.
        if (!window_ || IsWindowVisible(window_.get())) return;
        ShowWindow(window_.get(), SW_SHOW);
        SetForegroundWindow(window_.get());
        SetFocus(cancel_);
    }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<ProgressDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Cancel, Escape, or the close button: the job stops at its next page.
        const bool cancel = (message == WM_COMMAND && (LOWORD(wParam) == kCancelId || LOWORD(wParam) == IDCANCEL)) ||
                            message == WM_CLOSE;
        // WM_CLOSE must not reach DefWindowProcW, which would destroy the window while the wait
        // still uses it.
        if (self != nullptr && cancel) {
            self->progress_.Cancel();
            self->Update();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    PrintProgress& progress_;
    // Members are destroyed in reverse order, so the window goes before the font its controls draw
    // with.
    OwnedFont font_;
    OwnedWindow window_;
    HWND label_ = nullptr, cancel_ = nullptr;
    std::wstring shown_;
};

}  // namespace

void Win32ProgressWindow::WaitFor(PrintProgress& progress, const std::function<bool()>& ended) {
    if (ended()) return;
    const HWND owner = desktop_.Owner();
    std::vector<HWND> disabled;
    for (HWND window : desktop_.WindowHandles())
        if (window != nullptr && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            disabled.push_back(window);
        }
    ProgressDialog window(progress, owner, desktop_.DotsPerInch());
    keys_.SetProgress(window.Hwnd());
    const ULONGLONG started = GetTickCount64();
    bool quit = false;
    WPARAM quitCode = 0;
    while (!quit && !ended()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kProgressTickMs, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                break;
            }
            if (window.Hwnd() != nullptr && IsDialogMessageW(window.Hwnd(), &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        window.Update();
        if (GetTickCount64() - started >= static_cast<ULONGLONG>(kShowProgressAfterMs)) window.Show();
    }
    keys_.SetProgress(nullptr);
    for (HWND each : disabled) EnableWindow(each, TRUE);
    if (owner != nullptr && IsWindow(owner)) SetForegroundWindow(owner);
    if (quit) {
        endingCode_ = static_cast<UINT>(quitCode);
        PostQuitMessage(static_cast<int>(quitCode));
    }
}

void Win32ProgressWindow::EndWithoutJob() {
    // Not ExitProcess: the libraries it lets clean up could wait for a lock
    // the held thread has.
    TerminateProcess(GetCurrentProcess(), endingCode_);
}

}  // namespace quarvel::platform::win32
