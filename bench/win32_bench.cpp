// The Windows program's measures, under Wine: for each shape of routine file
// (shapes.h), the real Quarvel.exe is started in a folder holding it, the
// routine is picked, and the time until the window answers again (a message
// sent to it returns) and its text box is drawn is taken, with the process's
// peak working set; then
// Print is pressed, and the longest the window keeps a message waiting while
// the job runs is taken, with the job's time. The floor (win32_floor.cpp, a
// plain EDIT control given the same text) is picked the same way, in turn
// with Quarvel, each first every other time, four times each, and the
// medians are compared. Nothing is
// timed before the main window is whole (its list filled), and each step has
// a limit.
// Usage: win32_bench QUARVEL.EXE FLOOR.EXE [PART-OF-A-SHAPE'S-NAME...]
// (with names, only the shapes whose names hold one of them).

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "routines/loader.h"
#include "shapes.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// How many times longer than usual a step may take: where 32-bit code runs
// under emulation, the Wine session says so in QUARVEL_TEST_PATIENCE.
UINT Patience() {
    const char* given = std::getenv("QUARVEL_TEST_PATIENCE");
    const int value = given != nullptr ? std::atoi(given) : 1;
    return value > 0 ? static_cast<UINT>(value) : 1;
}

// Each step of a measurement has a limit; one that passes it is reported and
// the shape is given up, rather than the benchmark waiting for ever.
const UINT kStepLimitMs = 60000 * Patience();

// Picks of each program per shape, of which the median is taken.
constexpr int kPicks = 4;

// Sends a message to a window of the program measured, and gives its answer
// once it has been handled; none once the limit passed (the program hangs,
// or has crashed).
std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                           UINT limitMs = kStepLimitMs) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, limitMs, &result) == 0)
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

DWORD WINAPI Redraw(void* window) {
    RedrawWindow(static_cast<HWND>(window), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 0;
}

// Has the window drawn again, as it is now; false once
// the limit passed. The window's own thread draws it, and this one waits for
// that from a thread of its own, with a limit.
bool Redrawn(HWND window) {
    const HANDLE drawing = CreateThread(nullptr, 0, Redraw, window, 0, nullptr);
    if (drawing == nullptr) return false;
    const bool done = WaitForSingleObject(drawing, kStepLimitMs) == WAIT_OBJECT_0;
    CloseHandle(drawing);
    return done;
}

// Sends the window a message that does nothing, and returns once it has been
// handled (the window answers again): true, or false once the limit passed.
bool WaitForAnswer(HWND window) { return Ask(window, WM_NULL).has_value(); }

void Write(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

struct BoxSearch {
    DWORD process;
    HWND box;
};

// Called back by Windows (stdcall, as CALLBACK says, which a lambda is not on
// 32-bit Windows).
BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto& f = *reinterpret_cast<BoxSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (owner == f.process && std::wstring(name) == L"#32770" && IsWindowVisible(window)) f.box = window;
    return f.box == nullptr;
}

BOOL CALLBACK FirstStaticText(HWND child, LPARAM data) {
    wchar_t text[256] = {};
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (std::wstring(name) == L"Static" && GetWindowTextW(child, text, 256) > 0) {
        char narrow[256] = {};
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, 255, nullptr, nullptr);
        *reinterpret_cast<std::string*>(data) = std::string(narrow).substr(0, std::string(narrow).find('\n'));
        return FALSE;
    }
    return TRUE;
}

// The first message box of the process, its prompt's first line; dismissed.
std::string TakeMessage(DWORD process) {
    BoxSearch found{process, nullptr};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
    if (found.box == nullptr) return "";
    std::string said;
    EnumChildWindows(found.box, FirstStaticText, reinterpret_cast<LPARAM>(&said));
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    Sleep(200);
    return said;
}

// The main window of the process once it is whole: its list holds its
// routines, and Quarvel's Print button exists. False after the limit.
struct MainWindow {
    HWND form = nullptr, list = nullptr, text = nullptr, print = nullptr;
};

// Quarvel, or the floor: the main window's class, and what makes it whole.
struct Program {
    std::wstring exe;
    const wchar_t* windowClass;
    LRESULT routines;
    bool prints;
};

bool FindWhole(const Program& program, DWORD process, MainWindow& main) {
    const auto start = Clock::now();
    while (MillisecondsSince(start) < kStepLimitMs) {
        main.form = FindWindowW(program.windowClass, nullptr);
        DWORD owner = 0;
        if (main.form != nullptr) GetWindowThreadProcessId(main.form, &owner);
        if (owner == process) {
            main.list = FindWindowExW(main.form, nullptr, L"ListBox", nullptr);
            main.text = FindWindowExW(main.form, nullptr, L"Edit", nullptr);
            main.print = FindWindowExW(main.form, nullptr, L"Button", L"&Print Routine");
            if (main.list != nullptr && main.text != nullptr && (main.print != nullptr || !program.prints) &&
                Ask(main.list, LB_GETCOUNT) == program.routines && IsWindowVisible(main.form) &&
                WaitForAnswer(main.form))
                return true;
        }
        Sleep(20);
    }
    return false;
}

struct Row {
    double pickMs = 0, peakMiB = 0, printMs = 0, longestWaitMs = 0;
    std::string outcome;
};

// Picks "Random Number" and waits until the window has drawn it.
bool Pick(const MainWindow& main, DWORD process, HANDLE handle, Row& row) {
    const auto start = Clock::now();
    const std::optional<LRESULT> entry =
        Ask(main.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Random Number"));
    if (!entry || !Ask(main.list, LB_SETCURSEL, static_cast<WPARAM>(*entry))) return false;
    PostMessageW(main.form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(main.list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(main.list));
    if (!WaitForAnswer(main.form)) return false;
    // What the pick changed: the text box, drawn with the text's start.
    if (!Redrawn(main.text) || !WaitForAnswer(main.form)) return false;
    row.pickMs = MillisecondsSince(start);
    const std::string said = TakeMessage(process);
    row.outcome = said.empty() ? "shown" : said;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(handle, &memory, sizeof memory);
    row.peakMiB = memory.PeakWorkingSetSize / 1048576.0;
    return true;
}

// Presses Print, and asks the window again and again how long it keeps a
// message waiting, until the job has ended (the window takes input again).
bool Print(const MainWindow& main, DWORD process, Row& row) {
    const auto start = Clock::now();
    PostMessageW(main.print, BM_CLICK, 0, 0);
    // The job has begun once the windows take no input.
    for (int i = 0; i < 300 && IsWindowEnabled(main.form) != FALSE; ++i) Sleep(10);
    if (IsWindowEnabled(main.form) != FALSE) {
        const std::string said = TakeMessage(process);
        row.outcome += said.empty() ? ", no print job began" : ", " + said;
        return true;
    }
    while (IsWindowEnabled(main.form) == FALSE) {
        if (MillisecondsSince(start) > 4 * kStepLimitMs) return false;
        const auto asked = Clock::now();
        if (!WaitForAnswer(main.form)) return false;
        row.longestWaitMs = std::max(row.longestWaitMs, MillisecondsSince(asked));
        Sleep(10);
    }
    row.printMs = MillisecondsSince(start);
    const std::string said = TakeMessage(process);
    row.outcome += said.empty() ? ", printed" : ", " + said;
    return true;
}

// Whether the shape's name holds one of the names given, or none is given.
bool Chosen(const Shape& shape, int count, wchar_t** names) {
    if (count == 0) return true;
    const std::wstring name(shape.name.begin(), shape.name.end());
    for (int i = 0; i < count; ++i)
        if (name.find(names[i]) != std::wstring::npos) return true;
    return false;
}

std::string Figure(double value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One start of a program in the folder, its routine picked and, for
// Quarvel's first, printed; then ended. Null, or why it was given up.
const char* Measure(const Program& program, const std::wstring& folder, bool print, Row& row) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + program.exe + L"\"";
    if (!CreateProcessW(program.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return "the program cannot be started";
    MainWindow main;
    const char* stopped = nullptr;
    if (!FindWhole(program, process.dwProcessId, main)) {
        stopped = "the main window was not whole within the step's limit";
    } else if (!Pick(main, process.dwProcessId, process.hProcess, row)) {
        stopped = "the pick passed the step's limit";
    } else if (print && !Print(main, process.dwProcessId, row)) {
        stopped = "printing passed the step's limit";
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return stopped;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::printf("usage: win32_bench QUARVEL.EXE FLOOR.EXE [--count] [PART-OF-A-SHAPE'S-NAME...]\n");
        return 2;
    }
    // How many shapes the names choose, for the run's time limit.
    if (argc > 3 && std::wstring(argv[3]) == L"--count") {
        int count = 0;
        for (const Shape& shape : WorstShapes(quarvel::kMaxRoutineFileBytes, quarvel::kMaxRoutineLineChars)) {
            if (Chosen(shape, argc - 4, argv + 4)) ++count;
        }
        std::printf("shapes: %d\n", count);
        return 0;
    }
    const Program quarvel{argv[1], L"QuarvelForm", 10, true};
    const Program floor{argv[2], L"QuarvelFloor", 1, false};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quarvel-bench";
    CreateDirectoryW(folder.c_str(), nullptr);

    std::printf("worst shapes under Wine, at %zu bytes and lines of %zu characters (limits 2000 ms, 300 MiB);\n",
                static_cast<std::size_t>(quarvel::kMaxRoutineFileBytes), quarvel::kMaxRoutineLineChars);
    std::printf("picks: medians of %d, each in a fresh process, Quarvel and the floor (a plain EDIT control) in turn\n",
                kPicks);
    std::printf("%-31s %8s %9s %6s %9s %9s %16s  %s\n", "shape", "pick ms", "floor ms", "ratio", "peak MiB", "print ms",
                "longest wait ms", "outcome");
    int givenUp = 0;
    for (const Shape& shape : WorstShapes(quarvel::kMaxRoutineFileBytes, quarvel::kMaxRoutineLineChars)) {
        if (!Chosen(shape, argc - 3, argv + 3)) continue;
        Write(folder + L"\\rand.txt", shape.make());
        // A refused file has no floor: the plain control would show it.
        const bool refused = shape.name.find("(refused)") != std::string::npos;
        Row row;
        std::vector<double> picks, floorPicks;
        const char* stopped = nullptr;  // Quarvel's measure given up, and why
        const char* floorStopped = refused ? "no floor for a refused file" : nullptr;
        // In turn, each program first every other time, so that neither
        // always finds the file, or anything of Wine's, warm from the other.
        for (int i = 0; i < kPicks; ++i) {
            for (const bool quarvelsTurn : {i % 2 == 0, i % 2 != 0}) {
                if (quarvelsTurn && stopped == nullptr) {
                    Row again;
                    const bool first = picks.empty();
                    stopped = Measure(quarvel, folder, first, first ? row : again);
                    picks.push_back(first ? row.pickMs : again.pickMs);
                } else if (!quarvelsTurn && floorStopped == nullptr) {
                    Row plain;
                    floorStopped = Measure(floor, folder, false, plain);
                    floorPicks.push_back(plain.pickMs);
                }
            }
        }
        const std::string floorMs = floorStopped != nullptr ? "-" : Figure(Median(floorPicks));
        if (stopped != nullptr) {
            std::printf("%-31s %8s %9s  given up: %s (%u s)\n", shape.name.c_str(), "-", floorMs.c_str(), stopped,
                        kStepLimitMs / 1000);
            ++givenUp;
        } else {
            const std::string ratio = floorStopped != nullptr ? "-" : Figure(Median(picks) / Median(floorPicks), 2);
            const bool printed = row.printMs > 0;
            std::printf("%-31s %8.1f %9s %6s %9.1f %9s %16s  %s\n", shape.name.c_str(), Median(picks), floorMs.c_str(),
                        ratio.c_str(), row.peakMiB, printed ? Figure(row.printMs).c_str() : "-",
                        printed ? Figure(row.longestWaitMs).c_str() : "-", row.outcome.c_str());
        }
        if (floorStopped != nullptr && !refused) {
            std::printf("%-31s the floor given up: %s (%u s)\n", "", floorStopped, kStepLimitMs / 1000);
            ++givenUp;
        }
        std::fflush(stdout);
    }
    DeleteFileW((folder + L"\\rand.txt").c_str());
    RemoveDirectoryW(folder.c_str());
    return givenUp == 0 ? 0 : 1;
}
