/*
 * Answers DPI questions with the newer user32 calls where they exist and with system-wide values
 * where they do not. Calls looks the functions up on first use and keeps the table for the life of
 * the process; a null entry means the call is missing, so each use is checked first. The fallbacks
 * start from what Windows gives for SystemDpi, and some scale it to the DPI asked for.
 * BecomeDpiAware belongs before the rest, since Windows reports 96 to a process that is not DPI
 * aware.
 */
#include "platform/win32/win32_dpi.h"

#include <cmath>

#include "platform/win32/win32_handles.h"

namespace quarvel::platform::win32 {
namespace {

// The calls, where this Windows has them.
struct DpiCalls {
    BOOL(WINAPI* setProcessDpiAwarenessContext)(HANDLE) = nullptr;                      // Windows 10 1703
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;                                      // Windows 10 1607
    int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;                           // Windows 10 1607
    BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;  // Windows 10 1607
    BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;  // Windows 10 1607
};

// The function type is deduced from the table's field, so the field's declaration has to match the
// real signature exactly. A name that is not exported leaves the field null.
template <typename Function>
void Find(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DpiCalls& Calls() {
    static const DpiCalls calls = [] {
        DpiCalls found;
        // This takes no reference on the module, so there is nothing to free.
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            Find(user, "SetProcessDpiAwarenessContext", found.setProcessDpiAwarenessContext);
            Find(user, "GetDpiForWindow", found.getDpiForWindow);
            Find(user, "GetSystemMetricsForDpi", found.getSystemMetricsForDpi);
            Find(user, "AdjustWindowRectExForDpi", found.adjustWindowRectExForDpi);
            Find(user, "SystemParametersInfoForDpi", found.systemParametersInfoForDpi);
        }
        return found;
    }();
    return calls;
}

}  // namespace

int SystemDpi() {
    const WindowDc screen(nullptr);
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

void BecomeDpiAware() {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; the manifest asks for it
    // too, and then this call only finds it done.
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    // A missing or refused call falls through to system awareness. An awareness already set for
    // the process stays, so the second call does not lower it.
    if (Calls().setProcessDpiAwarenessContext != nullptr && Calls().setProcessDpiAwarenessContext(perMonitorV2)) return;
    SetProcessDPIAware();
}

double WindowDpi(HWND window, double fallback) {
    if (Calls().getDpiForWindow != nullptr && window != nullptr) {
        // Zero is the call's answer for an invalid window, and the fallback is used then.
        if (const UINT dpi = Calls().getDpiForWindow(window)) return dpi;
    }
    return fallback;
}

int MetricForDpi(int index, double dpi) {
    if (Calls().getSystemMetricsForDpi != nullptr) {
        return Calls().getSystemMetricsForDpi(index, static_cast<UINT>(std::lround(dpi)));
    }
    const int system = SystemDpi();
    // A metric of 17 at a system DPI of 96 becomes 17 * 144 / 96 = 25.5 at 144, which MulDiv
    // rounds to 26. With no system DPI to divide by, the metric is returned unscaled.
    return system > 0 ? MulDiv(GetSystemMetrics(index), static_cast<int>(std::lround(dpi)), system)
                      : GetSystemMetrics(index);
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, double dpi) {
    if (Calls().adjustWindowRectExForDpi != nullptr &&
        Calls().adjustWindowRectExForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(std::lround(dpi)))) {
        return;
    }
    // This call takes no DPI, so the frame comes out at the size Windows uses for the system's.
    // FALSE in both calls means a window without a menu bar.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

NONCLIENTMETRICSW NonClientMetrics(double dpi) {
    NONCLIENTMETRICSW metrics{};
    // Windows tells the structure's version by its size and refuses the call if this is not set.
    metrics.cbSize = sizeof metrics;
    if (Calls().systemParametersInfoForDpi != nullptr &&
        Calls().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                           static_cast<UINT>(std::lround(dpi)))) {
        return metrics;
    }
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The system gives its fonts for the DPI it started with.
    const int system = SystemDpi();
    // Only the message font is rescaled here; the other fields keep their values for the system's
    // DPI. A height of -12 at 96 becomes -18 at 144, the sign kept.
    if (system > 0 && std::lround(dpi) != system) {
        metrics.lfMessageFont.lfHeight = static_cast<LONG>(std::lround(metrics.lfMessageFont.lfHeight * dpi / system));
    }
    return metrics;
}

}  // namespace quarvel::platform::win32
