// Drives the real Quarvel.exe from outside, as Windows' own accessibility and
// test tools do: it starts the program in a folder of routine files, finds its
// windows and controls, and works them with window messages.
//
//   driver QUARVEL.EXE windows   the windows, picking, copying, errors, About, Quit
//   driver QUARVEL.EXE print     picks a routine and prints it (the PDF is checked outside)
//   driver QUARVEL.EXE noprint   printing with no printer gives error 482
//   driver QUARVEL.EXE printcancel   a long print job shows its progress; Cancel ends it
//
// Exit code 0 when every check passed.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Shared by every check in the run: Check adds to one of the two, the scenario functions hand back
// failures as their result, and wmain prints both.
int passed = 0, failures = 0;

// Records the outcome and returns either way, so the checks after a failed one still run; Require
// is the variant that stops.
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    // Flushed line by line, so the lines printed so far are not lost in a buffer if the driver is
    // killed during a long wait.
    std::fflush(stdout);
    // The conditional yields the counter itself, not a copy, so the increment lands on the global.
    ++(ok ? passed : failures);
}

// A check the rest of its step needs: when it fails, the step stops there
// (Steps below), and the next step goes on.
struct StepStopped {};

// The failure is counted by Check before the throw. Whoever catches StepStopped (Steps, Windows or
// wmain) therefore must not count it again.
void Require(bool ok, const std::string& what) {
    Check(ok, what);
    if (!ok) throw StepStopped{};
}

// Converts to UTF-8 in two calls: the first, with no output buffer, only measures, and the second
// fills a string of that size. The length is passed explicitly, so NULs inside the text are
// converted too and no terminator is added.
std::string Narrow(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

// Control characters shown as escapes, for messages.
std::string Shown(const std::wstring& text) {
    std::string out;
    // Works on UTF-8 bytes. All bytes of a multi-byte character are 0x80 or above, so none can be
    // mistaken for CR, LF or tab.
    for (const char c : Narrow(text)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// The comparison is exact, line breaks included; the escapes serve only the printed line, where a
// CR LF against a bare LF would otherwise look the same.
void CheckText(const std::wstring& got, const std::wstring& wanted, const std::string& what) {
    Check(got == wanted, what + " (got \"" + Shown(got) + "\", wanted \"" + Shown(wanted) + "\")");
}

// How many times longer than usual a wait may take: where 32-bit code runs
// under emulation, the tests' session says so in QUARVEL_TEST_PATIENCE.
int Patience() {
    // Read once, at the first wait, and kept for the whole run. With the variable set to 3, a 10 s
    // wait becomes 30 s.
    static const int factor = [] {
        const char* given = std::getenv("QUARVEL_TEST_PATIENCE");
        const int value = given != nullptr ? std::atoi(given) : 1;
        // atoi gives 0 for text that is no number, so a bad, zero or negative setting falls back
        // to 1 and cannot cut the waits down to nothing.
        return value > 0 ? value : 1;
    }();
    return factor;
}

// Polls about every 20 ms and returns as soon as the condition holds, so a generous limit costs
// time only when something is wrong. The condition may run many times and must be harmless to
// repeat.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds * Patience());
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look after the deadline: a change that came during the final sleep still counts,
    // and a limit of 0 still tests once.
    return condition();
}

std::wstring ClassOf(HWND hwnd) {
    // Zeroed first, so a window that has gone in the meantime gives an empty name, which matches
    // no class looked for here.
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Asks with messages because GetWindowTextW does not fetch the text of a control in another
// process. The call blocks until the window's own thread answers.
std::wstring TextOf(HWND hwnd) {
    const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXT counts and writes the closing NUL, hence one character more than the length; the
    // resize below drops it again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The id ties windows to this process, since EnumWindows lists those of every program. The handles
// serve waiting and ending, and ExitCode closes them once the process has ended by itself.
struct Program {
    PROCESS_INFORMATION process{};
    DWORD id = 0;
};

// What MatchTop gets through its one LPARAM: the wanted values going in, the matches coming out.
// It can live on the stack of TopWindows because EnumWindows returns only after the last callback.
struct TopSearch {
    DWORD id;
    std::wstring windowClass, title;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Called back by Windows (stdcall, as CALLBACK says, which a lambda is not on
// 32-bit Windows).
BOOL CALLBACK MatchTop(HWND hwnd, LPARAM data) {
    auto& s = *reinterpret_cast<TopSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    // The process id is compared first on purpose: TextOf sends a message and waits for the
    // answer, so without this order a hung window of some unrelated program could block the
    // driver.
    if (owner == s.id && ClassOf(hwnd) == s.windowClass && TextOf(hwnd) == s.title &&
        (!s.visibleOnly || IsWindowVisible(hwnd)))
        s.found.push_back(hwnd);
    // TRUE keeps the enumeration going after a match, so the result holds all of them; the check
    // for a single About window counts on that.
    return TRUE;
}

// Top-level windows of the program with this class and title.
std::vector<HWND> TopWindows(const Program& program, const std::wstring& windowClass, const std::wstring& title,
                             bool visibleOnly = true) {
    // With visibleOnly false, hidden windows are found as well, which is how About tells a hidden
    // second window from none.
    TopSearch search{program.id, windowClass, title, visibleOnly, {}};
    EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Returns the first visible match, or null when the wait runs out, so callers test the result
// before they use it.
HWND WaitForTop(const Program& program, const std::wstring& windowClass, const std::wstring& title) {
    HWND found = nullptr;
    WaitFor([&] {
        const std::vector<HWND> windows = TopWindows(program, windowClass, title);
        // Set anew on each poll, so after a timeout it is null and not a handle from an earlier
        // look.
        found = windows.empty() ? nullptr : windows[0];
        return found != nullptr;
    });
    return found;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM found) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
    return TRUE;
}

// EnumChildWindows also goes into the children of children, so controls are found at any depth.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Gives the first match or null. The text "*" stands for any text, for controls whose contents
// change; a button's text is compared with its ampersand, as in "&Quit", because that is how the
// window stores it.
HWND Child(HWND parent, const std::wstring& windowClass, const std::wstring& text = L"*") {
    for (HWND child : Children(parent))
        if (ClassOf(child) == windowClass && (text == L"*" || TextOf(child) == text)) return child;
    return nullptr;
}

RECT ClientPlace(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // Takes the rectangle as two points and moves both from screen to client coordinates of the
    // parent. With the client area starting at 100,80 on the screen, a child at 108,256 comes out
    // at 8,176.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Written as left,top widthxheight: edges 8, 176, 233 and 449 give "8,176 225x273".
std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

void Write(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS empties a file that exists, so a shorter text leaves no tail of the longer
    // one. The bytes go out as given, with no change of line ends, which the LF cases depend on.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The clipboard's text; whole: up to the end of its memory, NULs and all,
// rather than to its first NUL.
std::wstring ClipboardText(bool whole = false) {
    // Stands in the result when the clipboard has no text format, so that case differs from an
    // empty text in the failure message.
    std::wstring text = L"(no text)";
    // Only one program can have the clipboard open at a time, so a refusal is retried up to 50
    // times, 20 ms apart: about a second in all.
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        // GlobalSize is in bytes and can be larger than was asked for. The whole form therefore
        // also takes in the terminator and any padding, and the line below strips those NULs; NULs
        // inside the text stay.
        text = whole ? std::wstring(chars, GlobalSize(data) / sizeof(wchar_t)) : std::wstring(chars);
        while (whole && !text.empty() && text.back() == L'\0') text.pop_back();
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void SetClipboard(const std::wstring& text) {
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    // Drops every format there was, so the new text stands alone.
    EmptyClipboard();
    // The clipboard needs movable memory, with room for the closing NUL. Once SetClipboardData has
    // taken the block it belongs to the system, so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// The given folder becomes the program's working folder, where the routine files lie. A failed
// start throws, so callers never get a Program without a process.
Program Start(const std::wstring& exe, const std::wstring& folder) {
    Program program;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Quoted so that a path with spaces stays one argument, and kept in a string of its own
    // because CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + exe + L"\"";
    Require(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                           &program.process) != FALSE,
            "Quarvel.exe starts");
    program.id = program.process.dwProcessId;
    // Returns when the program first waits for input. That does not promise a visible window, so
    // FindMain still polls for it.
    WaitForInputIdle(program.process.hProcess, 10000 * Patience());
    return program;
}

// A wait of zero length only asks: a timeout means the process has not ended yet.
bool Running(const Program& program) { return WaitForSingleObject(program.process.hProcess, 0) == WAIT_TIMEOUT; }

// Waits for the program to end by itself. One still running at the limit is ended by force and
// reported as 99, so a hang fails the callers' check for 0 and does not hold up the driver.
DWORD ExitCode(const Program& program, int milliseconds = 10000) {
    if (WaitForSingleObject(program.process.hProcess, milliseconds * Patience()) != WAIT_OBJECT_0) {
        TerminateProcess(program.process.hProcess, 99);
        WaitForSingleObject(program.process.hProcess, 5000);
        return 99;
    }
    DWORD code = 0;
    GetExitCodeProcess(program.process.hProcess, &code);
    CloseHandle(program.process.hProcess);
    CloseHandle(program.process.hThread);
    return code;
}

// Clicks are posted: a click whose handler opens a modal box would hold a sent message.
void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// Does by messages what a user's pick does. The search and the selection are sent, since their
// effect is needed at once; the notification is posted, since its handler may open a message box.
void Pick(HWND main, HWND list, const std::wstring& entry) {
    // Starting from -1 searches the list from its top, and the whole entry must match, not just
    // its beginning.
    const LRESULT row =
        SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
    Check(row != LB_ERR, "the list holds " + Narrow(entry));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    // LB_SETCURSEL moves the selection without telling the parent, so the notification a real
    // click would cause is made here: control id in the low word, LBN_SELCHANGE in the high word.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The message box with this title: its prompt, after checking it has one OK
// button and no icon; then dismissed with OK. Empty when none appeared.
std::wstring TakeMessage(const Program& program, const std::wstring& title) {
    // #32770 is the class Windows gives dialog boxes, message boxes among them, so the title tells
    // one from another.
    HWND box = WaitForTop(program, L"#32770", title);
    Check(box != nullptr, "a message box titled \"" + Narrow(title) + "\" appears");
    if (box == nullptr) return {};
    std::wstring prompt;
    int buttons = 0, icons = 0;
    HWND ok = nullptr;
    for (HWND child : Children(box)) {
        const std::wstring cls = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (cls == L"Button") {
            ++buttons;
            ok = child;
        } else if (cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
            // A static of icon type counts only when it holds an icon and is visible; an empty or
            // hidden one is no icon to the user.
            if (SendMessageW(child, STM_GETICON, 0, 0) != 0 && IsWindowVisible(child)) ++icons;
        } else if (cls == L"Static" && prompt.empty()) {
            // The first static that is no icon is taken as the prompt. It is read before the
            // click, as the text goes with the box.
            prompt = TextOf(child);
        }
    }
    Check(buttons == 1 && ok != nullptr && TextOf(ok) == L"OK", "the box has one button, OK");
    Check(icons == 0, "the box shows no icon");
    Click(ok);
    // Waiting until the box has gone also keeps the next TakeMessage with the same title from
    // finding this one again.
    Check(WaitFor([&] { return TopWindows(program, L"#32770", title).empty(); }), "OK dismisses the box");
    return prompt;
}

// A pass takes the full time, multiplied by Patience, because absence can only be shown by
// waiting. It looks for boxes titled "Quarvel" and would not notice a "Clip Borad" one.
bool NoMessageWithin(const Program& program, int milliseconds) {
    return !WaitFor([&] { return !TopWindows(program, L"#32770", L"Quarvel").empty(); }, milliseconds);
}

struct MainWindow {
    HWND form, edit, list, copy, print, about, quit;
};

// The edit and the list are the first of their class, the buttons are told apart by caption. With
// anything missing it throws, so a MainWindow that is returned has no null handle.
MainWindow FindMain(const Program& program) {
    MainWindow m{};
    m.form = WaitForTop(program, L"QuarvelForm", L"Quarvel");
    Require(m.form != nullptr, "the main window appears");
    m.edit = Child(m.form, L"Edit");
    m.list = Child(m.form, L"ListBox");
    m.copy = Child(m.form, L"Button", L"&Add to Clip Board");
    m.print = Child(m.form, L"Button", L"&Print Routine");
    m.about = Child(m.form, L"Button", L"About");
    m.quit = Child(m.form, L"Button", L"&Quit");
    Require(m.edit && m.list && m.copy && m.print && m.about && m.quit, "every control of the main window is there");
    return m;
}

// The driver's process id in the name keeps runs at the same time apart. GetTempPathW ends its
// path with a backslash, so none is added.
std::wstring TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"quarvel-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Rows are also used by position: [0] restores rand.txt and [3] Ditmo.txt after a test has changed
// them, so keep the order. De.txt alone has bare LF line ends, for the checks on line breaks.
const char* const kFiles[][2] = {
    {"rand.txt", "; rand\r\n\tret\r\n"}, {"detect.txt", "; detect\r\n"}, {"fpix.txt", "; fpix\r\n"},
    {"Ditmo.txt", "; Ditmo\r\n"},        {"Fast.txt", "; Fast\r\n"},     {"Large.txt", "; Large\r\n"},
    {"Input.txt", "; Input\r\n"},        {"OP1.txt", "; OP1\r\n"},       {"De.txt", "; De\n\tld a,1\n"},
};  // Num.txt is missing on purpose

// The windows scenario: one program, worked step by step. A step that stops
// (Require) leaves the program as it can: any message box is dismissed, and
// the next step starts from the main window as it is.
struct Session {
    // Shared by all steps and changed by them: the last step starts a second program and replaces
    // program and m.
    std::wstring exe, folder;
    Program program;
    MainWindow m{};
    int dpi = 96;
    // A twip is 1/1440 inch. At 96 dots per inch that makes 15 twips a pixel, so 6120 twips are
    // 408 pixels; MulDiv rounds to the nearest pixel.
    int Px(int twips) const { return MulDiv(twips, dpi, 1440); }
};

// A box left open by a stopped step would keep the main window from taking input and fail the
// steps after it. Both titles the program uses are covered.
void DismissMessages(const Program& program) {
    for (const wchar_t* title : {L"Quarvel", L"Clip Borad"})
        for (HWND box : TopWindows(program, L"#32770", title)) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void Steps(Session& s, std::initializer_list<std::pair<const char*, void (*)(Session&)>> steps) {
    // The order matters: steps build on the state left by earlier ones, such as the typed X that
    // HeldClipboard expects from Copying.
    for (const auto& [name, step] : steps) {
        std::printf("-- %s\n", name);
        try {
            step(s);
        } catch (const StepStopped&) {
            std::printf("FAIL: the step \"%s\" stopped at its first failed need; the next goes on\n", name);
            DismissMessages(s.program);
        }
    }
}

void Layout(Session& s) {
    const MainWindow& m = s.m;
    RECT client{};
    GetClientRect(m.form, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    Check(client.right == s.Px(6120) && client.bottom == s.Px(6915), "client area 6120 x 6915 twips: " + Rect(client));
    struct Place {
        HWND control;
        int left, top, width, height;
        const char* name;
    };
    const Place places[] = {
        {m.edit, 120, 2640, 3375, 4095, "rouTxt"},    {m.list, 3600, 2640, 2415, 1620, "Routines"},
        {m.copy, 3960, 4440, 1815, 495, "Command1"},  {m.print, 3960, 5040, 1815, 495, "Print"},
        {m.about, 3960, 5640, 1815, 495, "Command2"}, {m.quit, 3960, 6240, 1815, 495, "Command3"},
    };
    // Each value is converted by itself: at 96 dots per inch rouTxt should be at 8,176 and measure
    // 225x273.
    for (const Place& p : places) {
        const RECT r = ClientPlace(m.form, p.control);
        Check(r.left == s.Px(p.left) && r.top == s.Px(p.top) && r.right - r.left == s.Px(p.width) &&
                  r.bottom - r.top == s.Px(p.height),
              std::string(p.name) + " placed by its twips: " + Rect(r));
    }
    // The icon is checked from the X side (look.sh): Wine does not answer
    // WM_GETICON across processes.
    const LONG editStyle = GetWindowLongW(m.edit, GWL_STYLE);
    Check((editStyle & (ES_MULTILINE | WS_HSCROLL | WS_VSCROLL)) == (ES_MULTILINE | WS_HSCROLL | WS_VSCROLL) &&
              (editStyle & ES_READONLY) == 0,
          "rouTxt: multi-line, editable, both scroll bars");
    // Holds only until the first pick replaces the text, so this step comes before any picking.
    CheckText(TextOf(m.edit), L"Dravik: www.drv.example\r\n", "rouTxt starts with the banner line");
}

void ListAndTabs(Session& s) {
    const MainWindow& m = s.m;
    const wchar_t* const order[] = {L"Brumm's Large Sprite Routine",
                                    L"De to OP1",
                                    L"Detect Program",
                                    L"Ditmo Sprite Routine",
                                    L"Fast Buffer copy Routine",
                                    L"Kestrin Find Pixel Routine",
                                    L"Numeric Input",
                                    L"OP1 to De",
                                    L"Random Number",
                                    L"String Input"};
    // A wrong count skips the loop, and the first entry out of place ends it.
    bool sorted = SendMessageW(m.list, LB_GETCOUNT, 0, 0) == 10;
    for (int row = 0; row < 10 && sorted; ++row) {
        wchar_t text[64] = {};
        SendMessageW(m.list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        sorted = std::wstring(text) == order[row];
    }
    Check(sorted, "the list holds the ten routines in alphabetical order");
    // Also true only before the first pick.
    Check(SendMessageW(m.list, LB_GETCURSEL, 0, 0) == LB_ERR, "nothing is selected at start");

    // Tab order: the text box, the list, then the buttons in table order.
    const HWND tabs[] = {m.edit, m.list, m.copy, m.about, m.quit, m.print, m.edit};
    bool tabOrder = true;
    // GetNextDlgTabItem works out the next stop without moving the focus, so nothing in the
    // program changes; FALSE asks for the forward direction.
    for (int i = 0; i + 1 < 7; ++i) tabOrder = tabOrder && GetNextDlgTabItem(m.form, tabs[i], FALSE) == tabs[i + 1];
    Check(tabOrder, "Tab walks rouTxt, Routines, Add to Clip Board, About, Quit, Print Routine and round");
}

void Picking(Session& s) {
    const MainWindow& m = s.m;
    Pick(m.form, m.list, L"Random Number");
    Check(WaitFor([&] { return TextOf(m.edit) == L"; rand\r\n\tret\r\n"; }), "a pick shows rand.txt");
    Pick(m.form, m.list, L"De to OP1");
    Check(WaitFor([&] { return TextOf(m.edit) == L"; De\r\n\tld a,1\r\n"; }),
          "an LF file shows its breaks (the edit control needs CR LF)");

    // A mouse click on the entry already selected reads its file again.
    Write(s.folder + L"\\rand.txt", "changed on disk\r\n");
    Pick(m.form, m.list, L"Random Number");
    Check(WaitFor([&] { return TextOf(m.edit) == L"changed on disk\r\n"; }), "a pick reads the file afresh");
    // The file now differs from what the text box shows, so the old text can come back only if the
    // click below makes the program read it again.
    Write(s.folder + L"\\rand.txt", kFiles[0][1]);
    RECT item{};
    // The rectangle is in the list's client coordinates, as mouse messages need, so its middle can
    // be used without conversion.
    SendMessageW(m.list, LB_GETITEMRECT, SendMessageW(m.list, LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(m.list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(m.list, WM_LBUTTONUP, 0, at);
    Check(WaitFor([&] { return TextOf(m.edit) == L"; rand\r\n\tret\r\n"; }),
          "clicking the selected entry again reads its file again");
}

// The clipboard's formats now, by number.
std::vector<UINT> ClipboardFormats() {
    std::vector<UINT> formats;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
    // Passing 0 asks for the first format and passing a format asks for the one after it; 0 coming
    // back ends the walk. This works only while the clipboard is open.
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        formats.push_back(format);
    CloseClipboard();
    return formats;
}

void Copying(Session& s) {
    const MainWindow& m = s.m;
    Pick(m.form, m.list, L"De to OP1");
    Require(WaitFor([&] { return TextOf(m.edit) == L"; De\r\n\tld a,1\r\n"; }), "De to OP1 is shown");
    // Another program's copy, in a form of its own beside the text: a copy
    // replaces all of it.
    const UINT own = RegisterClipboardFormatW(L"Quarvel test: another program's form");
    SetClipboard(L"before");
    // Opened again without emptying, so the extra format joins the text set just before and does
    // not replace it.
    Require(OpenClipboard(nullptr) != FALSE, "the driver adds a form of its own to the clipboard");
    HGLOBAL mark = GlobalAlloc(GMEM_MOVEABLE, 4);
    SetClipboardData(own, mark);
    CloseClipboard();
    Click(m.copy);
    CheckText(TakeMessage(s.program, L"Clip Borad"), L"Routine has been added", "the confirmation's prompt");
    // The text box shows CR LF, yet the copy must have the bare LFs of the file: the line breaks
    // added for display may not leak out.
    CheckText(ClipboardText(), L"; De\n\tld a,1\n", "the clipboard holds De.txt exactly");
    bool others = false;
    // Windows itself derives CF_TEXT, CF_OEMTEXT and CF_LOCALE from Unicode text, so these are
    // expected beside it. Any other format means something of the earlier contents survived.
    for (UINT format : ClipboardFormats())
        others =
            others || (format != CF_UNICODETEXT && format != CF_TEXT && format != CF_OEMTEXT && format != CF_LOCALE);
    Check(!others, "the copy leaves the text alone on the clipboard: another program's form is gone");
    // Start values that cannot pass: if the message wrote nothing, start would still be 1. For the
    // 15 characters shown here the answer must be 0 and 15.
    DWORD start = 1, end = 0;
    SendMessageW(m.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Check(start == 0 && end == TextOf(m.edit).size(), "the whole text stays selected");

    // Typed at the end: the edit is copied, in the file's style.
    SendMessageW(m.edit, EM_SETSEL, end, end);
    // The selection was first collapsed to the end; with the whole text still selected, the X
    // would replace it.
    PostMessageW(m.edit, WM_CHAR, L'X', 0);
    Require(WaitFor([&] { return TextOf(m.edit) == L"; De\r\n\tld a,1\r\nX"; }), "typing reaches rouTxt");
    Click(m.copy);
    TakeMessage(s.program, L"Clip Borad");
    CheckText(ClipboardText(), L"; De\n\tld a,1\nX", "the edited text is what gets copied");
}

void HeldClipboard(Session& s) {
    const MainWindow& m = s.m;
    // Another program holds the clipboard open: error 521, and nothing else;
    // once it lets go, the next copy works.
    Require(OpenClipboard(nullptr) != FALSE, "the driver holds the clipboard open");
    Click(m.copy);
    const std::wstring held = TakeMessage(s.program, L"Quarvel");
    Check(held.find(L"Run-time error '521':") == 0 && held.find(L"Can't open Clipboard: ") != std::wstring::npos,
          "a clipboard held by another program is error 521: " + Shown(held));
    Check(TopWindows(s.program, L"#32770", L"Clip Borad").empty(), "no confirmation");
    // Must come before the second click, or that copy would meet the same error.
    CloseClipboard();
    Click(m.copy);
    TakeMessage(s.program, L"Clip Borad");
    CheckText(ClipboardText(), L"; De\n\tld a,1\nX", "once let go, the next copy works");
}

void MissingFile(Session& s) {
    const MainWindow& m = s.m;
    // Taken before the pick, to compare with afterwards: a failed read must not clear or change
    // what is shown.
    const std::wstring before = TextOf(m.edit);
    Pick(m.form, m.list, L"Numeric Input");
    const std::wstring error = TakeMessage(s.program, L"Quarvel");
    // Either kind of line break is accepted in the prompt read back from the box. rfind from
    // position 0 with the result 0 tests that the text starts this way.
    Check(error.rfind(L"Run-time error '53':\r\n\r\nFile not found: \"Num.txt\" in the folder \"", 0) == 0 ||
              error.rfind(L"Run-time error '53':\n\nFile not found: \"Num.txt\" in the folder \"", 0) == 0,
          "error 53 names the file and the folder: " + Shown(error));
    CheckText(TextOf(m.edit), before, "the text box kept its text");
    Check(Running(s.program), "the program goes on");
    Pick(m.form, m.list, L"Random Number");
    Check(WaitFor([&] { return TextOf(m.edit) == L"; rand\r\n\tret\r\n"; }), "the next pick works");
}

void ControlCharacters(Session& s) {
    const MainWindow& m = s.m;
    struct Case {
        const char* name;
        std::string file;     // its bytes
        std::wstring shown;   // in the text box
        std::wstring copied;  // on the clipboard
    };
    // The first text holds a NUL, so its length of 9 is given explicitly; a plain literal would
    // end after four characters. Its lone byte 0x81 is no valid UTF-8 and is expected back as
    // U+0081.
    const Case cases[] = {
        {"C0, DEL, C1 and NUL show as U+FFFD", std::string("\x01\x1b\x7f\x81\0\tx\r\n", 9),
         L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\tx\r\n", std::wstring(L"\x01\x1b\x7f\x81\0\tx\r\n", 9)},
        // UTF-8: the last C1 control, then the no-break space, which is no control.
        {"U+009F shows as U+FFFD, U+00A0 as itself", "\xC2\x9F|\xC2\xA0|\xC2\xA1\r\n", L"\xFFFD|\x00A0|\x00A1\r\n",
         L"\x009F|\x00A0|\x00A1\r\n"},
    };
    for (const Case& c : cases) {
        Write(s.folder + L"\\Ditmo.txt", c.file);
        Pick(m.form, m.list, L"Ditmo Sprite Routine");
        Check(WaitFor([&] { return TextOf(m.edit) == c.shown; }),
              std::string(c.name) + ": shown " + Shown(TextOf(m.edit)));
        Click(m.copy);
        TakeMessage(s.program, L"Clip Borad");
        // Read whole, because the usual reading would stop at the NUL inside the first case.
        CheckText(ClipboardText(true), c.copied, std::string(c.name) + ": copied as the file has them");
        // Moves to another routine and waits for it, so that the next case starts from a known
        // text and not from the one just checked.
        Pick(m.form, m.list, L"Random Number");
        WaitFor([&] { return TextOf(m.edit) == L"; rand\r\n\tret\r\n"; });
    }
    Write(s.folder + L"\\Ditmo.txt", kFiles[3][1]);
}

void About(Session& s) {
    const MainWindow& m = s.m;
    Click(m.about);
    HWND about = WaitForTop(s.program, L"QuarvelForm", L"Form2");
    Require(about != nullptr, "About shows the About window");
    RECT client{};
    GetClientRect(about, &client);
    Check(client.right == s.Px(6645) && client.bottom == s.Px(4110),
          "About: client area 6645 x 4110 twips: " + Rect(client));
    Check((GetWindowLongW(about, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0, "About: a fixed frame");
    Check(Child(about, L"Static", L"Created by - Dravik") && Child(about, L"Static", L"Special Thanks") &&
              Child(about, L"Static", L"Tessoly") && Child(about, L"Static", L"All of the authors of there routines"),
          "About: the four captions");
    HWND label1 = Child(about, L"Static", L"Created by - Dravik");
    Check(label1 && (GetWindowLongW(label1, GWL_STYLE) & SS_TYPEMASK) == SS_CENTER, "About: captions centred");
    Click(m.about);
    // There is no event to wait for when nothing should happen, so a second window simply gets
    // time to appear.
    Sleep(300);
    // Hidden windows are counted too, so a second one that was made but not shown would be
    // noticed.
    Check(TopWindows(s.program, L"QuarvelForm", L"Form2", false).size() == 1, "About twice: one About window");

    Click(Child(about, L"Button", L"Close"));
    Check(WaitFor([&] { return !IsWindowVisible(about); }), "Close hides it");
    // The handle is still valid, so the window was hidden and not destroyed; the system's close
    // further down does destroy it.
    Check(IsWindow(about), "hidden, it is kept");
    Click(m.about);
    Check(WaitFor([&] { return IsWindowVisible(about); }), "About shows the same window again");

    PostMessageW(about, WM_CLOSE, 0, 0);  // as the window system's close button does
    Check(WaitFor([&] { return !IsWindow(about); }), "closed by the window system, it is gone");
    Click(m.about);
    // The handle differs from the old one, which shows a new window. It is left open, so the next
    // step quits with About still showing.
    HWND fresh = WaitForTop(s.program, L"QuarvelForm", L"Form2");
    Check(fresh != nullptr && fresh != about, "the next About makes it afresh");
    // The main window works beside it.
    Pick(m.form, m.list, L"De to OP1");
    Check(WaitFor([&] { return TextOf(m.edit) == L"; De\r\n\tld a,1\r\n"; }), "with About open, a pick works");
}

// How long a user takes from quitting to pasting elsewhere, at the least.
constexpr int kUserPasteMs = 3000;

void QuitKeepsTheCopy(Session& s) {
    const MainWindow& m = s.m;
    Pick(m.form, m.list, L"De to OP1");
    Require(WaitFor([&] { return TextOf(m.edit) == L"; De\r\n\tld a,1\r\n"; }), "De to OP1 again");
    Click(m.copy);
    // The confirmation has to be dismissed first, as it holds the main window until then.
    TakeMessage(s.program, L"Clip Borad");
    Click(m.quit);
    // After this the process is gone and its handles are closed, so later steps need a new Start.
    Check(ExitCode(s.program) == 0, "Quit ends the program with exit code 0");
    // Windows keeps a program's text after it ends. This Wine drops it a
    // second or two later, so the check reads at once and says so; where
    // it keeps it, it reads again as late as a user would paste.
    CheckText(ClipboardText(), L"; De\n\tld a,1\n", "at once after the program ended, the clipboard holds the copy");
    Sleep(kUserPasteMs);
    const std::wstring later = ClipboardText();
    // Counted only when the text is still there; otherwise just a note is printed, so the total of
    // passed checks can differ by one between systems.
    if (later == L"; De\n\tld a,1\n") {
        Check(true, "and still " + std::to_string(kUserPasteMs / 1000) + " s later, when a user would paste");
    } else {
        std::printf(
            "note: %d s after the program ended Wine's clipboard holds \"%s\": Wine drops an ended "
            "program's text (Windows keeps it); not counted\n",
            kUserPasteMs / 1000, Shown(later).c_str());
    }
}

void ClosingTheMainWindow(Session& s) {
    // The step before ended the first program, so both the process and the window handles are
    // replaced; the old ones lead nowhere.
    s.program = Start(s.exe, s.folder);
    s.m = FindMain(s.program);
    Click(s.m.about);
    Require(WaitForTop(s.program, L"QuarvelForm", L"Form2") != nullptr, "About is open");
    PostMessageW(s.m.form, WM_CLOSE, 0, 0);
    Check(ExitCode(s.program) == 0, "closing the main window ends the program with exit code 0");
}

int Windows(const std::wstring& exe, const std::wstring& folder) {
    Session s;
    s.exe = exe;
    s.folder = folder;
    HDC screen = GetDC(nullptr);
    // The expected pixel sizes come from the screen's real resolution, so it must be known before
    // Layout runs.
    s.dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("screen: %d dots per inch\n", s.dpi);
    try {
        s.program = Start(exe, folder);
        s.m = FindMain(s.program);
    } catch (const StepStopped&) {
        // With no main window there is nothing for the steps to work on. The failed Require is
        // already in the count.
        return failures;
    }
    Steps(s, {
                 {"layout", Layout},
                 {"the list and the tab order", ListAndTabs},
                 {"picking", Picking},
                 {"copying", Copying},
                 {"a clipboard another program holds", HeldClipboard},
                 {"a missing file", MissingFile},
                 {"control characters", ControlCharacters},
                 {"About", About},
                 {"Quit, and the copy after it", QuitKeepsTheCopy},
                 {"closing the main window with About open", ClosingTheMainWindow},
             });
    // Reached with a live program when the last step stopped before closing it; this keeps it from
    // outliving the driver.
    if (Running(s.program)) TerminateProcess(s.program.process.hProcess, 99);
    return failures;
}

// One path for both print scenarios: expectFailure decides whether error 482 or the absence of any
// message is the right outcome. Either way the program must still quit with 0.
int Print(const std::wstring& exe, const std::wstring& folder, bool expectFailure) {
    Program program = Start(exe, folder);
    MainWindow m = FindMain(program);
    Pick(m.form, m.list, L"Random Number");
    Check(WaitFor([&] { return TextOf(m.edit) == L"; rand\r\n\tret\r\n"; }), "a pick shows rand.txt");
    Click(m.print);
    if (expectFailure) {
        const std::wstring error = TakeMessage(program, L"Quarvel");
        Check(error.find(L"Run-time error '482':") == 0, "printing without a printer is error 482: " + Shown(error));
        CheckText(TextOf(m.edit), L"; rand\r\n\tret\r\n", "the text box kept its text");
    } else {
        Check(NoMessageWithin(program, 3000), "printing shows no message");
    }
    Click(m.quit);
    Check(ExitCode(program) == 0, "Quit ends the program with exit code 0");
    return failures;
}

// A long print job: its progress window shows after half a second while the
// main window answers but takes no input; Cancel ends the job with no
// message. The print server's side (no document) is checked by print.sh.
int PrintCancelled(const std::wstring& exe, const std::wstring& folder) {
    std::string text = "; cancelled job\r\n";
    while (text.size() < 1000000) text += "\tld hl,(ix+12) ; the next row\r\n";
    Write(folder + L"\\rand.txt", text);
    Program program = Start(exe, folder);
    MainWindow m = FindMain(program);
    Pick(m.form, m.list, L"Random Number");
    Check(WaitFor([&] { return TextOf(m.edit).rfind(L"; cancelled job", 0) == 0; }), "a long routine is shown");

    const auto clicked = std::chrono::steady_clock::now();
    Click(m.print);
    HWND progress = WaitForTop(program, L"QuarvelProgress", L"Quarvel");
    const auto shown =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
    Check(progress != nullptr, "a long print job shows its progress");
    if (progress == nullptr) return failures;
    Check(shown.count() >= 450 && shown.count() <= 2000 * Patience(),
          "after about half a second (" + std::to_string(shown.count()) + " ms)");
    HWND label = Child(progress, L"Static");
    HWND cancel = Child(progress, L"Button", L"Cancel");
    // (The window may show a tick before its first word of the pages: on a
    // busy machine it says "Preparing the document" a while.)
    Check(label != nullptr && WaitFor([&] { return TextOf(label).rfind(L"Laying out page ", 0) == 0; }),
          "it says how far the pages are laid out: " + Shown(label ? TextOf(label) : L""));
    DWORD_PTR answer = 0;
    Check(SendMessageTimeoutW(m.form, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer) != 0,
          "the main window answers while the job runs");
    Check(!IsWindowEnabled(m.form), "and takes no input");
    Check(cancel != nullptr, "the progress has a Cancel button");
    Click(cancel);
    Check(WaitFor([&] { return !IsWindow(progress) || !IsWindowVisible(progress); }, 30000), "Cancel ends the job");
    Check(WaitFor([&] { return IsWindowEnabled(m.form) != FALSE; }), "the main window takes input again");
    Check(NoMessageWithin(program, 1000), "cancelled is no error: no message");
    Click(m.quit);
    Check(ExitCode(program) == 0, "Quit ends the program with exit code 0");
    Write(folder + L"\\rand.txt", kFiles[0][1]);
    return failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: driver QUARVEL.EXE windows|print|noprint\n");
        return 2;
    }
    // The driver measures the program's windows in the screen's own pixels,
    // as the program, aware of the DPI, lays them out: a program unaware of
    // it is told 96 DPI and sees every other program's windows scaled to it
    // (Wine 10 does as Windows does; Wine 8 told every program the screen's).
    SetProcessDPIAware();
    const std::wstring exe = argv[1], scenario = argv[2];
    const std::wstring folder = TempFolder();
    for (const auto& file : kFiles)
        Write(folder + L"\\" + std::wstring(file[0], file[0] + std::strlen(file[0])), file[1]);

    int result = 2;
    try {
        if (scenario == L"windows") result = Windows(exe, folder);
        if (scenario == L"print") result = Print(exe, folder, false);
        if (scenario == L"noprint") result = Print(exe, folder, true);
        if (scenario == L"printcancel") result = PrintCancelled(exe, folder);
    } catch (const StepStopped&) {
        result = 1;
    }

    for (const auto& file : kFiles)
        DeleteFileW((folder + L"\\" + std::wstring(file[0], file[0] + std::strlen(file[0]))).c_str());
    RemoveDirectoryW(folder.c_str());
    // The closing line the test runner looks for: without it, the driver did
    // not run to its end.
    std::printf("%d passed, %d failed\n", passed, failures);
    return result == 0 && failures == 0 ? 0 : 1;
}
