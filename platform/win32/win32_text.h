#pragma once

// Text between the program (UTF-8) and Windows (UTF-16).

#include <windows.h>

#include <string>
#include <string_view>

namespace quarvel::platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Windows' own words for an error code, without the trailing line break.
std::string SystemMessage(DWORD error);

}  // namespace quarvel::platform::win32
