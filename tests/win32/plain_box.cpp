// A plain Win32 program, none of Quarvel's code: a window with one button,
// "&Add", whose click works a moment (as a copy does) and then shows a
// message box. Under Wine with unmanaged windows, Alt+A then Return typed
// fast leave the keyboard focus with no window once the box has closed, as
// they do for Quarvel (plain_box.sh shows it; docs/testing.md).

#include <windows.h>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Sleep(50);
        MessageBoxW(window, L"Routine has been added", L"Clip Borad", MB_OK);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"Plain";
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"Plain", L"Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                instance, nullptr);
    HWND button = CreateWindowW(L"BUTTON", L"&Add", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 100, 30,
                                window, nullptr, instance, nullptr);
    SetFocus(button);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
