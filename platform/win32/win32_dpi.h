#pragma once

// Dots per inch on Windows, where each monitor can have its own and a window
// is told when it moves to another (WM_DPICHANGED). The calls for this came
// with Windows 10; they are looked up once, at run time, so that the program
// still starts where they are missing, aware then of the system's DPI alone.

#include <windows.h>

namespace quarvel::platform::win32 {

// Makes the process aware of each monitor's DPI (per-monitor version 2), or
// where Windows lacks that, of the system's.
void BecomeDpiAware();

// The system's DPI: the one the program starts at, and the one the system's
// fonts and metrics are given for where Windows has no call for each DPI.
int SystemDpi();

// The DPI a window is shown at; `fallback` where Windows cannot say.
double WindowDpi(HWND window, double fallback);

// A system metric (GetSystemMetrics) at a DPI.
int MetricForDpi(int index, double dpi);

// The window's frame around a client rectangle, at a DPI.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, double dpi);

// The system's fonts and metrics (SPI_GETNONCLIENTMETRICS) at a DPI.
NONCLIENTMETRICSW NonClientMetrics(double dpi);

}  // namespace quarvel::platform::win32
