// The floor for the Windows program's picks: a plain Win32 program with one
// multi-line EDIT control (the text box's styles, font, place and size, and
// through Quarvel's manifest the same version of the control) and a list
// holding one routine. Picking it reads rand.txt from the current
// folder, decodes it as Quarvel does, writes its line breaks as CR LF, shows
// each control character as U+FFFD, as Quarvel's text box does, and gives the
// EDIT control the text. Nothing more: no checks of the file, no exact text
// kept beside the shown one. win32_bench times it beside Quarvel.exe, in the
// same Wine session and run, so that Quarvel's picks read as a ratio to what
// the system's own control costs.

#include <windows.h>

#include <fstream>
#include <string>

#include "platform/line_breaks.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text.h"
#include "routines/text_decoding.h"

namespace {

constexpr int kListId = 1;

HWND edit = nullptr;
HWND list = nullptr;

wchar_t Visible(wchar_t c) {
    if (c == L'\t' || c == L'\r' || c == L'\n') return c;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return L'\xFFFD';
    return c;
}

void ShowRoutine() {
    std::ifstream file("rand.txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string text = quarvel::DecodeRoutineBytes(bytes);
    std::wstring shown =
        quarvel::platform::win32::Widen(quarvel::platform::WithLineBreaks(text, quarvel::platform::LineBreak::CrLf));
    for (wchar_t& c : shown) c = Visible(c);
    SetWindowTextW(edit, shown.c_str());
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE) ShowRoutine();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"QuarvelFloor";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"QuarvelFloor", L"Quarvel floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 416, 500, nullptr, nullptr, instance, nullptr);

    // Where Quarvel's text box and list are at 96 DPI.
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE |
                               ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                           8, 176, 225, 273, window, nullptr, instance, nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    const quarvel::platform::FontSpec monospace{.face = "", .fallback = quarvel::platform::FontFamily::Monospace};
    const quarvel::platform::win32::OwnedFont font = quarvel::platform::win32::MakeFont(monospace, 96);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 240, 176,
                           161, 108, window, reinterpret_cast<HMENU>(kListId), instance, nullptr);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Random Number"));

    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
