#pragma once

// Fonts on Win32: the faces a window's table names, with stand-ins where a
// face is not installed, at point sizes scaled to a DPI.

#include <windows.h>

#include <string>

#include "platform/desktop.h"
#include "platform/win32/win32_handles.h"

namespace quarvel::platform::win32 {

bool FaceInstalled(const std::wstring& face);

// The font's face if it is installed, else the first installed stand-in of
// its family; for the sans-serif family, platformDefault.
std::wstring FaceFor(const FontSpec& spec, const std::wstring& platformDefault);

// The system's message font (the default for controls), sized for the DPI.
LOGFONTW MessageFont(double dpi);

// The font a row asks for at the DPI; what it leaves open is the message font's.
// A size the row's font names, at the DPI; else the message font's at the DPI over
// the font scale (the monitor's: the user's font is its own size).
OwnedFont MakeFont(const FontSpec& spec, double dpi, double fontScale = 1.0);

// Measured on the window's device context, in device pixels.
int TextWidth(HWND window, HFONT font, const std::wstring& text);
int LineHeight(HWND window, HFONT font);

}  // namespace quarvel::platform::win32
