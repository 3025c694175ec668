// The Win32 backend from inside, under Wine: what only a program that links
// the backend can make happen or see.

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
#include <windows.h>

#include <oleacc.h>
#include <winspool.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "errors/runtime_error.h"
#include "platform/print_job_thread.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_key_catcher.h"
#include "platform/win32/win32_printer.h"
#include "platform/win32/win32_progress_window.h"
#include "platform/win32/win32_text.h"
#include "routines/loader.h"
#include "ui/about/form2.h"
#include "ui/main/form1.h"

namespace {

quarvel::platform::win32::Win32Desktop& Desktop() {
    static quarvel::platform::win32::Win32Desktop desktop;
    return desktop;
}

// Makes the n-th window of a class made on this thread fail to be made, as
// a system short of resources would.
class FailNthWindow {
public:
    FailNthWindow(const wchar_t* windowClass, int n) {
        class_ = windowClass;
        left_ = n;
        hook_ = SetWindowsHookExW(WH_CBT, &FailNthWindow::Hook, nullptr, GetCurrentThreadId());
        REQUIRE(hook_ != nullptr);
    }
    ~FailNthWindow() { UnhookWindowsHookEx(hook_); }
    FailNthWindow(const FailNthWindow&) = delete;
    FailNthWindow& operator=(const FailNthWindow&) = delete;

private:
    // The common controls' classes may come with their version in front:
    // "6.0.2600.2982!Button".
    static bool IsClass(const wchar_t* name) {
        if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) == 0) return false;  // an atom: none of ours
        const std::wstring full(name);
        const std::wstring bare = full.substr(full.find(L'!') == std::wstring::npos ? 0 : full.find(L'!') + 1);
        return lstrcmpiW(bare.c_str(), class_) == 0;
    }

    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            if (IsClass(create->lpcs->lpszClass) && --left_ == 0) return 1;  // refused
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline const wchar_t* class_ = nullptr;
    static inline int left_ = 0;
    HHOOK hook_ = nullptr;
};

// Windows calls these back: stdcall, as CALLBACK says, which a lambda is not
// on 32-bit Windows.
BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountWindowAndChildren(HWND window, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    EnumChildWindows(window, CountChild, count);
    return TRUE;
}

// Every window this thread has, top-level and children.
int WindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindowAndChildren, reinterpret_cast<LPARAM>(&count));
    return count;
}

void DispatchPending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The process's GDI objects are few (10,000 on Windows, 65,536 in Wine), and
// neither system counts them for a test: so take all but a few, and count how
// many of those few are still free afterwards. Whatever a build leaves behind
// is missing from that count.
class GdiQuota {
public:
    GdiQuota() {
        while (HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3))) taken_.push_back(brush);
        REQUIRE(taken_.size() > kLeft);
        for (std::size_t i = 0; i < kLeft; ++i) {
            DeleteObject(taken_.back());
            taken_.pop_back();
        }
    }
    ~GdiQuota() {
        for (HBRUSH brush : taken_) DeleteObject(brush);
    }
    GdiQuota(const GdiQuota&) = delete;
    GdiQuota& operator=(const GdiQuota&) = delete;

    // How many objects can still be made.
    std::size_t Free() const {
        std::vector<HBRUSH> probe;
        while (probe.size() < 10 * kLeft)
            if (HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6)))
                probe.push_back(brush);
            else
                break;
        for (HBRUSH brush : probe) DeleteObject(brush);
        return probe.size();
    }

    static constexpr std::size_t kLeft = 200;

private:
    std::vector<HBRUSH> taken_;
};

// Reserves what is left of this process's address space, as a system out of
// memory would have it, and gives it back at the end. A 32-bit address space
// is small enough to fill; a 64-bit one is filled only up to the limit the
// process is run under (prlimit --as): Wine keeps a record of every page
// reserved, and these would take more memory than the machine has. Stops at
// 8 GiB, so that a run without a limit fails instead.
class FullAddressSpace {
public:
    FullAddressSpace() {
        blocks_.reserve(65536);  // so that the list itself never needs more
        unsigned long long reserved = 0;
        for (SIZE_T size = SIZE_T(1) << 30; size >= kGranule && reserved < kMost;) {
            if (void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
                blocks_.push_back(block);
                reserved += size;
            } else {
                size /= 2;
            }
        }
    }
    ~FullAddressSpace() {
        for (void* block : blocks_) VirtualFree(block, 0, MEM_RELEASE);
    }
    FullAddressSpace(const FullAddressSpace&) = delete;
    FullAddressSpace& operator=(const FullAddressSpace&) = delete;

    // Whether no block of the smallest size Windows gives is left.
    bool Full() const {
        void* block = VirtualAlloc(nullptr, kGranule, MEM_RESERVE, PAGE_NOACCESS);
        if (block == nullptr) return true;
        VirtualFree(block, 0, MEM_RELEASE);
        return false;
    }

private:
    static constexpr SIZE_T kGranule = 64 * 1024;
    static constexpr unsigned long long kMost = 8ull << 30;
    std::vector<void*> blocks_;
};

}  // namespace

TEST_CASE("a window that cannot be built reports which part failed and leaves nothing behind") {
    // Warm up: what the system keeps once for the first window (its caches)
    // is not the window's.
    { const quarvel::Form1 warm(Desktop()); }
    {
        FailNthWindow fail(L"BUTTON", 1);
        CHECK_THROWS(quarvel::Form1(Desktop()));
    }
    DispatchPending();
    // The system's own windows of the thread (OLE's, the input method's).
    const int before = WindowsOfThisThread();

    struct Case {
        const wchar_t* windowClass;
        int nth;  // the n-th window of the class made
        const char* says;
    };
    const Case cases[] = {
        {L"QuarvelForm", 1, "Out of memory: cannot make a window"},
        {L"STATIC", 1, "Out of memory: cannot make Picture1"},
        {L"EDIT", 1, "Out of memory: cannot make rouTxt"},
        {L"LISTBOX", 1, "Out of memory: cannot make Routines"},
        {L"BUTTON", 1, "Out of memory: cannot make Command1"},
        {L"BUTTON", 4, "Out of memory: cannot make Print"},
    };
    GdiQuota quota;
    const std::size_t free = quota.Free();
    for (const Case& c : cases) {
        CAPTURE(std::string(c.says));
        {
            FailNthWindow fail(c.windowClass, c.nth);
            try {
                const quarvel::Form1 form(Desktop());
                FAIL("the window was built");
            } catch (const quarvel::RuntimeError& e) {
                CHECK(e.Number() == quarvel::kOutOfMemory);
                CHECK(std::string(e.what()) == c.says);
            }
        }
        // Whatever was posted to the half-built window finds nothing.
        DispatchPending();
        CHECK(WindowsOfThisThread() == before);
        CHECK(quota.Free() == free);
    }

    // Built whole afterwards, as if nothing had happened; and gone whole.
    {
        const quarvel::Form1 form(Desktop());
        CHECK(WindowsOfThisThread() >= before + 8);
    }
    CHECK(WindowsOfThisThread() == before);
    CHECK(quota.Free() == free);
}

TEST_CASE("a window closed by the window system leaves nothing behind when it is made afresh") {
    GdiQuota quota;
    std::size_t free = 0;
    int before = 0;
    // The first round warms up: what the system keeps once for the first
    // window shown (its caches) is not the window's.
    for (int round = 0; round < 4; ++round) {
        if (round == 1) {
            DispatchPending();
            before = WindowsOfThisThread();
            free = quota.Free();
        }
        quarvel::Form2 about(Desktop());
        about.Show();
        HWND window = FindWindowW(L"QuarvelForm", L"Form2");
        REQUIRE(window != nullptr);
        SendMessageW(window, WM_CLOSE, 0, 0);
        CHECK_FALSE(IsWindow(window));
        CHECK(about.WasClosedBySystem());
    }
    DispatchPending();
    CHECK(WindowsOfThisThread() == before);
    CHECK(quota.Free() == free);
}

TEST_CASE("a print job's thread that cannot start is error 482, not a system error") {
    std::string error;
    int number = 0;
    {
        FullAddressSpace full;
        REQUIRE_MESSAGE(full.Full(), "the address space has room left: run this case under prlimit --as");
        try {
            quarvel::platform::PrintJobThread worker([] {});
            error = "it started after all";
        } catch (const quarvel::RuntimeError& e) {
            number = e.Number();
            error = e.Description();
        }
    }
    CHECK(number == quarvel::kPrinterError);
    CHECK(error.find("Printer error: the print job cannot start (") == 0);
}

TEST_CASE("routine files on Windows: opened, then examined; too large or too long is error 7") {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    const std::wstring folder = std::wstring(base) + L"quarvel-loader-" + std::to_wstring(GetCurrentProcessId());
    REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(folder.c_str());
    const auto write = [](const std::string& bytes) {
        HANDLE file =
            CreateFileW(L"rand.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    };
    const quarvel::RoutineEntry rand{"Random Number", "rand.txt"};
    struct Case {
        const char* name;
        std::function<void()> make;
        int number;  // 0: read
        const char* says;
    };
    const Case cases[] = {
        {"missing", [] {}, 53, "File not found: \"rand.txt\" in the folder \""},
        {"a folder", [] { CreateDirectoryW(L"rand.txt", nullptr); }, 75, "is a folder, not a file"},
        {"larger than 1 MiB", [&] { write(std::string(quarvel::kMaxRoutineFileBytes + 1, '\n')); }, 7,
         "is 1048577 bytes long"},
        {"a line too long", [&] { write("ld a,1\r\n" + std::string(10001, ';')); }, 7,
         "has a line 10001 characters long (line 2)"},
        {"a routine, bytes as they are", [&] { write(std::string("ld a,1\r\n\0\x93", 10)); }, 0, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        c.make();
        try {
            const std::string text = quarvel::LoadRoutineText(rand);
            CHECK(c.number == 0);
            CHECK(text == std::string("ld a,1\r\n\0\xE2\x80\x9C", 12));
        } catch (const quarvel::RuntimeError& e) {
            CHECK(e.Number() == c.number);
            CHECK(std::string(e.what()).find(c.says) != std::string::npos);
        }
        DeleteFileW(L"rand.txt");
        RemoveDirectoryW(L"rand.txt");
    }
    SetCurrentDirectoryW(previous);
    RemoveDirectoryW(folder.c_str());
}

namespace {

HGLOBAL given = nullptr;  // what the stand-in was given to put on the clipboard

HANDLE WINAPI RefusingSetClipboardData(UINT, HANDLE memory) {
    given = memory;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

BOOL WINAPI CloseClipboardAndForget() {
    const BOOL closed = CloseClipboard();
    SetLastError(ERROR_SUCCESS);  // as a later call may
    return closed;
}

}  // namespace

TEST_CASE("a clipboard that does not take the text is error 521 in Windows' words, and its memory is freed") {
    quarvel::platform::win32::ClipboardCalls calls;
    calls.set = RefusingSetClipboardData;
    calls.close = CloseClipboardAndForget;
    try {
        quarvel::platform::win32::SetClipboardUnicodeText(nullptr, "ld a,1\r\n", calls);
        FAIL("no error");
    } catch (const quarvel::RuntimeError& e) {
        CHECK(e.Number() == quarvel::kCantOpenClipboard);
        CHECK(std::string(e.what()) ==
              "Can't open Clipboard: " + quarvel::platform::win32::SystemMessage(ERROR_NOT_ENOUGH_MEMORY));
    }
    REQUIRE(given != nullptr);
    CHECK(GlobalSize(given) == 0);  // freed: no such memory any more

    // Taken, it belongs to the clipboard, which holds the text.
    quarvel::platform::win32::SetClipboardUnicodeText(nullptr, "ld a,1\r\n");
    REQUIRE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    REQUIRE(data != nullptr);
    CHECK(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))) == L"ld a,1\r\n");
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_CASE("a control of another kind is no control of this one; a handler for a control the window lacks is a fault") {
    quarvel::Form1 form(Desktop());
    CHECK_THROWS_WITH_AS(form.Window().Take<quarvel::platform::Label>("Picture1"),
                         "Picture1 is a picture box, not a label", std::logic_error);
    CHECK_THROWS_WITH_AS(form.Window().Take<quarvel::platform::TextBox>("Routines"),
                         "Routines is a list box, not a text box", std::logic_error);
    quarvel::platform::PushButton& button = form.Window().Take<quarvel::platform::PushButton>("Command1");
    button.SetCaption("&Copy");
    CHECK(button.Caption() == "&Copy");
    CHECK_THROWS_WITH_AS(Desktop().NewWindow(quarvel::Form1::Layout(), {{"Comand1", [] {}}}),
                         "a handler is given for Comand1, which no control is named", std::logic_error);
    CHECK_THROWS_WITH_AS(Desktop().NewWindow(quarvel::Form1::Layout(), {{"rouTxt", [] {}}}),
                         "a handler is given for rouTxt, which never clicks", std::logic_error);
}

TEST_CASE("one thing at a time, and Quit last: a click during another's handler, or after the end, runs nothing") {
    quarvel::platform::win32::Win32Desktop desktop;  // its own: this one is told to end
    quarvel::platform::WindowSpec spec;
    spec.name = "Clicks";
    spec.caption = "Clicks";
    spec.clientWidth = 3000;
    spec.clientHeight = 1500;
    spec.Add("Again", quarvel::platform::PushButtonKind{}, {120, 120, 1815, 495}, "&Again");
    spec.Add("Outer", quarvel::platform::PushButtonKind{}, {120, 720, 1815, 495}, "&Outer");
    int again = 0, outer = 0;
    HWND againButton = nullptr;
    const std::unique_ptr<quarvel::platform::Window> window =
        desktop.NewWindow(spec, {{"Again", [&] { ++again; }}, {"Outer", [&] {
                                                                   ++outer;
                                                                   // As a screen reader's press can, while this handler
                                                                   // runs.
                                                                   SendMessageW(againButton, BM_CLICK, 0, 0);
                                                               }}});
    window->Show();
    HWND form = FindWindowW(L"QuarvelForm", L"Clicks");
    REQUIRE(form != nullptr);
    againButton = FindWindowExW(form, nullptr, nullptr, L"&Again");
    HWND outerButton = FindWindowExW(form, nullptr, nullptr, L"&Outer");
    REQUIRE(againButton != nullptr);
    REQUIRE(outerButton != nullptr);

    SendMessageW(outerButton, BM_CLICK, 0, 0);
    CHECK(outer == 1);
    CHECK(again == 0);
    SendMessageW(againButton, BM_CLICK, 0, 0);
    CHECK(again == 1);

    desktop.EndProgram();
    SendMessageW(againButton, BM_CLICK, 0, 0);
    CHECK(again == 1);
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the end, which no loop here takes
}

namespace {

// Runs the thread's messages for a while, or until `done`.
void PumpUntil(const std::function<bool()>& done, DWORD ms = 3000) {
    const ULONGLONG started = GetTickCount64();
    while (!done() && GetTickCount64() - started < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

std::wstring TextOf(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// Takes a key as typed with Shift down or up: its message, with the
// keyboard as it was then.
void TypeKey(HWND window, WPARAM key, bool shift) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PumpUntil([] { return false; }, 30);
}

// The key catcher and the rule it catches keys for, as a desktop holds them,
// with two text boxes of the program's to type to. An action runs while
// `acting` is set.
struct HeldKeysAtWork {
    bool acting = true;
    quarvel::platform::win32::KeyCatcher keys{[this] { return acting; }, [](HWND) { return true; }};
    quarvel::platform::HeldKeys rule{keys};
    HWND first = TextBoxAt(0);
    HWND second = TextBoxAt(60);

    HeldKeysAtWork() {
        keys.CatchFor(rule);
        REQUIRE(first != nullptr);
        REQUIRE(second != nullptr);
    }
    ~HeldKeysAtWork() {
        DestroyWindow(first);
        DestroyWindow(second);
    }
    HeldKeysAtWork(const HeldKeysAtWork&) = delete;
    HeldKeysAtWork& operator=(const HeldKeysAtWork&) = delete;

    static HWND TextBoxAt(int top) {
        return CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, top, 200, 40, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
};

}  // namespace

TEST_CASE("keys typed during a print job act after the action, in order, with the keyboard they were typed with") {
    HeldKeysAtWork at;
    const HWND typedTo = at.first;
    const HWND progress = at.second;

    at.rule.ActionStarts();
    at.rule.PrintStarts();
    at.keys.SetProgress(progress);
    TypeKey(typedTo, 'X', true);
    TypeKey(progress, 'P', false);  // typed to the job's own window: its own, at once
    TypeKey(typedTo, 'Y', false);
    CHECK(TextOf(typedTo).empty());
    CHECK(TextOf(progress) == L"p");
    at.keys.SetProgress(nullptr);
    PumpUntil([] { return false; }, 100);
    CHECK(TextOf(typedTo).empty());  // the action has not ended

    at.acting = false;
    SetFocus(typedTo);
    at.rule.ActionEnded();
    TypeKey(typedTo, 'Z', true);  // typed while the held keys act: behind them
    PumpUntil([&] { return TextOf(typedTo).size() >= 3; });
    CHECK(TextOf(typedTo) == L"XyZ");
}

TEST_CASE("a held key given again to a window that is destroyed before it takes it holds back no key after it") {
    HeldKeysAtWork at;
    const HWND goes = at.first;
    const HWND stays = at.second;

    at.rule.ActionStarts();
    SetFocus(goes);
    TypeKey(goes, 'X', false);
    CHECK(TextOf(goes).empty());  // held while the action runs
    at.acting = false;
    at.rule.ActionEnded();
    // The held key is given again as a message posted to the window with the
    // focus; the messages are taken one by one, and that window is destroyed
    // as soon as the key waits for it.
    bool destroyed = false;
    const ULONGLONG started = GetTickCount64();
    while (!destroyed && GetTickCount64() - started < 3000) {
        MSG message;
        if (PeekMessageW(&message, goes, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
            destroyed = DestroyWindow(goes) != FALSE;
        } else if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    REQUIRE(destroyed);

    SetFocus(stays);
    TypeKey(stays, 'Y', false);
    PumpUntil([&] { return !TextOf(stays).empty(); });
    CHECK(TextOf(stays) == L"y");
}

namespace {

// What a screen reader hears of a window: its accessible name and role.
struct Heard {
    std::wstring name;
    long role = 0;
};

Heard Hear(HWND window, LONG object = OBJID_CLIENT) {
    Heard heard;
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))) ||
        accessible == nullptr) {
        return heard;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (accessible->get_accName(self, &name) == S_OK && name != nullptr) heard.name = name;
    SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) heard.role = role.lVal;
    accessible->Release();
    return heard;
}

}  // namespace

TEST_CASE("screen readers hear every control's name, as far as Wine's accessibility goes") {
    // Wine names a window after its text, an edit control after the label
    // before it; it does not yet take names given through the accessibility
    // property service (SetHwndPropStr is not implemented), nor name a list
    // after its label, which Windows does: for the list, the label is checked.
    const quarvel::Form1 form(Desktop());
    HWND main = FindWindowW(L"QuarvelForm", L"Quarvel");
    REQUIRE(main != nullptr);
    CHECK(Hear(main).name == L"Quarvel");
    struct Expected {
        const char* control;
        const wchar_t* name;
    };
    const Expected expected[] = {
        {"Picture1", L"Banner"}, {"rouTxt", L"Routine"}, {"Command1", L"Add to Clip Board"},
        {"Command2", L"About"},  {"Command3", L"Quit"},  {"Print", L"Print Routine"},
    };
    std::vector<HWND> children;
    for (HWND child = GetWindow(main, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    const auto find = [&](const wchar_t* windowClass, int nth) {
        for (HWND child : children) {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (lstrcmpiW(name, windowClass) == 0 && nth-- == 0) return child;
        }
        return static_cast<HWND>(nullptr);
    };
    const HWND windows[] = {find(L"Static", 0), find(L"Edit", 0),   find(L"Button", 0),
                            find(L"Button", 1), find(L"Button", 2), find(L"Button", 3)};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        CAPTURE(std::string(expected[i].control));
        REQUIRE(windows[i] != nullptr);
        CHECK(Hear(windows[i]).name == expected[i].name);
    }
    HWND list = find(L"ListBox", 0);
    REQUIRE(list != nullptr);
    HWND label = GetWindow(list, GW_HWNDPREV);
    wchar_t labelClass[32] = {}, labelText[64] = {};
    GetClassNameW(label, labelClass, 32);
    GetWindowTextW(label, labelText, 64);
    CHECK(lstrcmpiW(labelClass, L"Static") == 0);
    CHECK(std::wstring(labelText) == L"Routines");
    RECT room{};
    GetWindowRect(label, &room);
    CHECK(room.right - room.left == 0);  // it takes no room

    const quarvel::Form2 about(Desktop());
    HWND aboutWindow = FindWindowW(L"QuarvelForm", L"Form2");
    REQUIRE(aboutWindow != nullptr);
    CHECK(Hear(aboutWindow).name == L"Form2");
    std::vector<std::wstring> heard;
    for (HWND child = GetWindow(aboutWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        heard.push_back(Hear(child).name);
    const std::vector<std::wstring> wanted = {
        L"Banner", L"Created by - Dravik", L"Special Thanks", L"Tessoly", L"All of the authors of there routines",
        L"Close"};
    CHECK(heard == wanted);
}

namespace {

// The controls of a window, in the order of its table (the labels of no
// size that name a text box or a list left out).
std::vector<HWND> TableControls(HWND window) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        if (r.right == r.left) continue;
        controls.push_back(child);
    }
    return controls;
}

RECT PlaceInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int FontHeight(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return std::abs(font.lfHeight);
}

// Checks every control of Form1 placed by its twips at the DPI.
void CheckPlacedAt(HWND window, double dpi) {
    const quarvel::platform::WindowSpec& layout = quarvel::Form1::Layout();
    const std::vector<HWND> controls = TableControls(window);
    REQUIRE(controls.size() == layout.controls.size());
    RECT client{};
    GetClientRect(window, &client);
    CHECK(client.right == quarvel::platform::TwipsToPixels(layout.clientWidth, dpi));
    CHECK(client.bottom == quarvel::platform::TwipsToPixels(layout.clientHeight, dpi));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const quarvel::platform::TwipsRect& twips = layout.controls[i].bounds;
        CAPTURE(layout.controls[i].name);
        const RECT r = PlaceInParent(controls[i]);
        CHECK(r.left == quarvel::platform::TwipsToPixels(twips.left, dpi));
        CHECK(r.top == quarvel::platform::TwipsToPixels(twips.top, dpi));
        CHECK(r.right - r.left == quarvel::platform::TwipsToPixels(twips.width, dpi));
        CHECK(r.bottom - r.top == quarvel::platform::TwipsToPixels(twips.height, dpi));
    }
    // The banner's picture fills its box at this DPI.
    BITMAP picture{};
    GetObjectW(reinterpret_cast<HBITMAP>(SendMessageW(controls[0], STM_GETIMAGE, IMAGE_BITMAP, 0)), sizeof picture,
               &picture);
    CHECK(picture.bmWidth == quarvel::platform::TwipsToPixels(layout.controls[0].bounds.width, dpi));
    // Every entry of the list shows whole in its font at this DPI.
    HWND list = controls[2];
    RECT inside{};
    GetClientRect(list, &inside);
    const HDC dc = GetDC(list);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    for (int row = 0; row < 10; ++row) {
        wchar_t entry[64] = {};
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(entry));
        SIZE size{};
        GetTextExtentPoint32W(dc, entry, static_cast<int>(wcslen(entry)), &size);
        CHECK(size.cx < inside.right);
    }
    SelectObject(dc, previous);
    ReleaseDC(list, dc);
}

}  // namespace

namespace {

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

}  // namespace

TEST_CASE("moved to a monitor of another DPI, the window places everything again by its twips") {
    // Wine has no monitors of their own DPI, so the message Windows sends a
    // window moved to one is sent here, as Windows sends it.
    quarvel::Form1 form(Desktop());
    form.Window().Show();
    HWND window = FindWindowW(L"QuarvelForm", L"Quarvel");
    REQUIRE(window != nullptr);
    HDC screen = GetDC(nullptr);
    const int startDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    CheckPlacedAt(window, startDpi);
    const int textFont = FontHeight(TableControls(window)[1]);

    for (const int dpi : {144, 120, startDpi}) {
        CAPTURE(dpi);
        RECT frame{};
        GetWindowRect(window, &frame);
        // As Windows suggests it: a place on the new monitor, the frame for
        // the client area at the new DPI.
        RECT wanted{0, 0, quarvel::platform::TwipsToPixels(quarvel::Form1::Layout().clientWidth, dpi),
                    quarvel::platform::TwipsToPixels(quarvel::Form1::Layout().clientHeight, dpi)};
        AdjustWindowRectEx(&wanted, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
        const RECT given{frame.left + 10, frame.top + 10, frame.left + 10 + wanted.right - wanted.left,
                         frame.top + 10 + wanted.bottom - wanted.top};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&given));
        GetWindowRect(window, &frame);
        CHECK(frame.left == given.left);
        CHECK(frame.top == given.top);
        CHECK(frame.right - frame.left == given.right - given.left);  // the size Windows suggests
        CheckPlacedAt(window, dpi);
        CHECK(std::abs(FontHeight(TableControls(window)[1]) - textFont * dpi / static_cast<double>(startDpi)) <= 1.0);
        // The window's icons in the sizes the title bar and Alt+Tab want at
        // this DPI: the start DPI's sizes, scaled.
        for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
            CAPTURE(which);
            const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
            REQUIRE(icon != nullptr);
            CHECK(IconWidth(icon) == MulDiv(GetSystemMetrics(metric), dpi, startDpi));
        }
    }
}

namespace {

// The default printer: under the tests, the test print server's PDF queue
// (print_rules.sh runs these cases, and checks there what reached it).
std::wstring DefaultPrinter() {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    std::wstring name(size, L'\0');
    if (size == 0 || !GetDefaultPrinterW(name.data(), &size)) return {};
    name.resize(size - 1);
    return name;
}

std::string PagesOf(const char* mark, int lines) {
    std::string text = std::string("; ") + mark + "\r\n";
    for (int i = 0; i < lines; ++i) text += "\tld a," + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace

TEST_CASE("the print progress window: Escape, Cancel and the close button each cancel the job") {
    struct Case {
        const char* name;
        std::function<void(HWND window, HWND focused)> press;
    };
    const Case cases[] = {
        {"Escape", [](HWND, HWND focused) { PostMessageW(focused, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"Cancel", [](HWND, HWND focused) { PostMessageW(focused, BM_CLICK, 0, 0); }},
        {"the close button", [](HWND window, HWND) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        quarvel::platform::win32::KeyCatcher keys([] { return false; }, [](HWND) { return false; });
        quarvel::platform::win32::Win32ProgressWindow progressWindow(Desktop(), keys);
        quarvel::platform::PrintProgress progress;
        const ULONGLONG started = GetTickCount64();
        std::wstring focusedClass;
        // Pressed once the window shows, with the focus where it puts it.
        progressWindow.WaitFor(progress, [&] {
            const HWND window = FindWindowW(L"QuarvelProgress", nullptr);
            if (focusedClass.empty() && window != nullptr && IsWindowVisible(window)) {
                const HWND focused = GetFocus();
                wchar_t name[32] = {};
                GetClassNameW(focused, name, 32);
                focusedClass = name;
                c.press(window, focused);
            }
            return progress.Cancelled() || GetTickCount64() - started > 10000;
        });
        CHECK(lstrcmpiW(focusedClass.c_str(), L"Button") == 0);  // Cancel has the focus
        CHECK(progress.Cancelled());
        CHECK(FindWindowW(L"QuarvelProgress", nullptr) == nullptr);
    }
}

TEST_CASE("printing: a document goes to the printer whole, or, cancelled before it is sent, not at all") {
    const std::wstring printer = DefaultPrinter();
    REQUIRE_MESSAGE(!printer.empty(), "no default printer: is CUPS_SERVER the tests' print server?");

    SUBCASE("not cancelled: every page laid out, then sent") {
        quarvel::platform::PrintProgress progress;
        quarvel::platform::win32::GdiDocument document(printer, PagesOf("sent whole", 150));
        CHECK(document.LayOut(progress));
        CHECK(progress.Permille() == 500);  // laid out: the first half
        document.Send(progress);
        CHECK(progress.Permille() == 1000);
    }
    SUBCASE("cancelled once the last page is laid out, before it is sent") {
        quarvel::platform::PrintProgress progress;
        quarvel::platform::win32::GdiDocument document(printer, PagesOf("abandoned after its last page", 150));
        CHECK(document.LayOut(progress));
        progress.Cancel();
        document.Send(progress);
        CHECK(progress.Describe() == "Cancelling");
        CHECK(progress.Permille() == 500);  // nothing was sent
    }
    SUBCASE("cancelled before its first page") {
        quarvel::platform::PrintProgress progress;
        progress.Cancel();
        quarvel::platform::win32::GdiDocument document(printer, PagesOf("abandoned before its first page", 150));
        CHECK_FALSE(document.LayOut(progress));
        document.Send(progress);
    }
    SUBCASE("dropped halfway, as when an error ends the job") {
        quarvel::platform::win32::GdiDocument document(printer, PagesOf("abandoned unsent", 150));
        quarvel::platform::PrintProgress progress;
        CHECK(document.LayOut(progress));
    }
}

TEST_CASE("a printer's name goes into its message as every name of the outside world does") {
    // A name that would reorder or break the message: shown with the
    // characters named, as the CUPS printer's names and file names are.
    struct Case {
        const wchar_t* name;
        const char* shown;
    };
    const Case cases[] = {
        {L"quarvel\x202E"
         L"enoyreve\nX",
         "\"quarvel<U+202E>enoyreve<U+000A>X\""},
        {L"quarvel\x0085x", "\"quarvel<U+0085>x\""},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.shown));
        try {
            quarvel::platform::win32::GdiDocument document(c.name, "; never printed\r\n");
            FAIL("a printer of that name was opened");
        } catch (const quarvel::RuntimeError& e) {
            CHECK(e.Number() == 482);
            CAPTURE(e.Description());
            CHECK(e.Description().rfind("Printer error: cannot open the printer ", 0) == 0);
            CHECK(e.Description().find(c.shown) != std::string::npos);
            CHECK(e.Description().find('\n') == std::string::npos);
        }
    }
}

TEST_CASE("printing: the page layout's text, to be measured against the Linux program's printout") {
    // print_rules.sh names the text (tests/print/page_layout.txt) and reads
    // the page off the printout (check_page_layout.py).
    const char* fixture = std::getenv("QUARVEL_PAGE_LAYOUT");
    REQUIRE_MESSAGE(fixture != nullptr, "QUARVEL_PAGE_LAYOUT names no text to print");
    std::FILE* file = std::fopen(fixture, "rb");
    REQUIRE(file != nullptr);
    std::string text;
    char buffer[4096];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
    std::fclose(file);
    std::string lf;  // as the printer document gets it: each line break an LF
    for (const char c : text)
        if (c != '\r') lf += c;
    const std::wstring printer = DefaultPrinter();
    REQUIRE(!printer.empty());
    quarvel::platform::PrintProgress progress;
    quarvel::platform::win32::PrintDocument(printer, lf, progress);
    CHECK(progress.Permille() == 1000);
}
