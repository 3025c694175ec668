// The Windows program's measures, under Wine: for each shape of routine file
// (shapes.h), the real Quarvel.exe is started in a folder holding it, the
// routine is picked, and the time until the window answers again (a message
// sent to it returns) is taken, with the process's peak working set; then
// Print is pressed, and the longest the window keeps a message waiting while
// the job runs is taken, with the job's time. Nothing is timed before the
// main window is whole (its list filled), and each step has a limit.
// Usage: win32_bench QUARVEL.EXE

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "routines/loader.h"
#include "shapes.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each step of a measurement has a limit; one that passes it is reported and
// the shape is given up, rather than the benchmark waiting for ever.
constexpr UINT kStepLimitMs = 60000;

// Sends the window a message that does nothing, and returns once it has been
// handled (the window answers again): true, or false once the limit passed.
bool WaitForAnswer(HWND window, UINT limitMs = kStepLimitMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &result) != 0;
}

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

// The main window of the process once it is whole: its list holds the ten
// routines and its Print button exists. False after the limit.
struct MainWindow {
    HWND form = nullptr, list = nullptr, print = nullptr;
};

bool FindWhole(DWORD process, MainWindow& main) {
    const auto start = Clock::now();
    while (MillisecondsSince(start) < kStepLimitMs) {
        main.form = FindWindowW(L"QuarvelForm", L"Quarvel");
        DWORD owner = 0;
        if (main.form != nullptr) GetWindowThreadProcessId(main.form, &owner);
        if (owner == process) {
            main.list = FindWindowExW(main.form, nullptr, L"ListBox", nullptr);
            main.print = FindWindowExW(main.form, nullptr, L"Button", L"&Print Routine");
            if (main.list != nullptr && main.print != nullptr && SendMessageW(main.list, LB_GETCOUNT, 0, 0) == 10 &&
                IsWindowVisible(main.form) && WaitForAnswer(main.form))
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
    const LRESULT entry = SendMessageW(main.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(L"Random Number"));
    SendMessageW(main.list, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    PostMessageW(main.form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(main.list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(main.list));
    if (!WaitForAnswer(main.form)) return false;
    RedrawWindow(main.form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (!WaitForAnswer(main.form)) return false;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: win32_bench QUARVEL.EXE\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quarvel-bench";
    CreateDirectoryW(folder.c_str(), nullptr);

    std::printf("worst shapes under Wine, at %zu bytes and lines of %zu characters (limits 2000 ms, 300 MiB):\n",
                static_cast<std::size_t>(quarvel::kMaxRoutineFileBytes), quarvel::kMaxRoutineLineChars);
    std::printf("%-30s %8s %9s %9s %16s  %s\n", "shape", "pick ms", "peak MiB", "print ms", "longest wait ms",
                "outcome");
    int givenUp = 0;
    for (const Shape& shape : WorstShapes(quarvel::kMaxRoutineFileBytes, quarvel::kMaxRoutineLineChars)) {
        Write(folder + L"\\rand.txt", shape.make());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::wstring command = L"\"" + exe + L"\"";
        if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                            &process)) {
            std::printf("cannot start %ls\n", exe.c_str());
            return 1;
        }
        Row row;
        MainWindow main;
        const char* stopped = nullptr;
        if (!FindWhole(process.dwProcessId, main)) {
            stopped = "the main window was not whole within the step's limit";
        } else if (!Pick(main, process.dwProcessId, process.hProcess, row)) {
            stopped = "the pick passed the step's limit";
        } else if (!Print(main, process.dwProcessId, row)) {
            stopped = "printing passed the step's limit";
        }
        if (stopped != nullptr) {
            std::printf("%-30s given up: %s (%u s)\n", shape.name.c_str(), stopped, kStepLimitMs / 1000);
            ++givenUp;
        } else {
            std::printf("%-30s %8.1f %9.1f %9.1f %16.1f  %s\n", shape.name.c_str(), row.pickMs, row.peakMiB,
                        row.printMs, row.longestWaitMs, row.outcome.c_str());
        }
        std::fflush(stdout);
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    DeleteFileW((folder + L"\\rand.txt").c_str());
    RemoveDirectoryW(folder.c_str());
    return givenUp == 0 ? 0 : 1;
}
