#pragma once

#include <windows.h>

#include <string_view>

namespace platform::win32 {

// Puts the text on the clipboard as CF_UNICODETEXT, for the owner window.
// Error 521, with Windows' own words, when the clipboard cannot be opened
// (another program may hold it a moment longer than the short wait here) or
// does not take the text; the clipboard's memory is then freed again.
void SetClipboardUnicodeText(HWND owner, std::string_view text);

}  // namespace platform::win32
