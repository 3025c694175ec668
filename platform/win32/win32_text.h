#pragma once

// Text between the program (UTF-8) and Windows (UTF-16).

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

bool FaceInstalled(const std::wstring& face);

// The font's face if it is installed, else the first installed stand-in of
// its family; for the sans-serif family, platformDefault.
std::wstring FaceFor(const FontSpec& spec, const std::wstring& platformDefault);

// Windows' own words for an error code, without the trailing line break.
std::string SystemMessage(DWORD error);

}  // namespace platform::win32
