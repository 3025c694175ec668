// The Windows program's measures, under Wine: for each shape of routine file
// (shapes.h), the real Quarvel.exe is started in a folder holding it, the
// routine is picked, and the time until the window answers again (a message
// sent to it returns) is taken, with the process's peak working set; then
// Print is pressed, and the longest the window keeps a message waiting while
// the job runs is taken, with the job's time.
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

// Sends the window a message that does nothing, and returns once it has
// been handled: the window answers again.
void WaitForAnswer(HWND window) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
}

void Write(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The first message box of the process, its prompt's first line; dismissed.
std::string TakeMessage(DWORD process) {
    struct Found {
        DWORD process;
        HWND box;
    } found{process, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& f = *reinterpret_cast<Found*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (owner == f.process && std::wstring(name) == L"#32770" && IsWindowVisible(window)) f.box = window;
            return f.box == nullptr;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.box == nullptr) return "";
    std::string said;
    EnumChildWindows(
        found.box,
        [](HWND child, LPARAM data) -> BOOL {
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
        },
        reinterpret_cast<LPARAM>(&said));
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    Sleep(200);
    return said;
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
        WaitForInputIdle(process.hProcess, 10000);
        HWND form = nullptr;
        for (int i = 0; i < 200 && (form = FindWindowW(L"QuarvelForm", L"Quarvel")) == nullptr; ++i) Sleep(50);
        HWND list = FindWindowExW(form, nullptr, L"ListBox", nullptr);
        HWND print = FindWindowExW(form, nullptr, L"Button", L"&Print Routine");
        Sleep(300);

        auto start = Clock::now();
        const LRESULT row = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(L"Random Number"));
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        PostMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        WaitForAnswer(form);
        RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        WaitForAnswer(form);
        const double pickMs = MillisecondsSince(start);
        std::string outcome = TakeMessage(process.dwProcessId);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
        const double pickPeak = memory.PeakWorkingSetSize / 1048576.0;

        // Printing: how long the window, asked again and again, keeps one
        // waiting at most, until the job's progress window is gone.
        start = Clock::now();
        PostMessageW(print, BM_CLICK, 0, 0);
        // The job has begun once the windows take no input.
        for (int i = 0; i < 300 && IsWindowEnabled(form) != FALSE; ++i) Sleep(10);
        double longestWait = 0;
        for (bool running = true; running;) {
            const auto asked = Clock::now();
            WaitForAnswer(form);
            longestWait = std::max(longestWait, MillisecondsSince(asked));
            Sleep(10);
            running = IsWindowEnabled(form) == FALSE && MillisecondsSince(start) < 600000;
        }
        const double printMs = MillisecondsSince(start);
        const std::string printed = TakeMessage(process.dwProcessId);
        std::printf("%-30s %8.1f %9.1f %9.1f %16.1f  %s, %s\n", shape.name.c_str(), pickMs, pickPeak, printMs, longestWait,
                    outcome.empty() ? "shown" : outcome.c_str(), printed.empty() ? "printed" : printed.c_str());
        std::fflush(stdout);
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    DeleteFileW((folder + L"\\rand.txt").c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}
