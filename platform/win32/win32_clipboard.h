#pragma once

#include <windows.h>

#include <string_view>

namespace quarvel::platform::win32 {

// The clipboard's calls. A test stands in for one to make it fail as
// Windows rarely lets it.
struct ClipboardCalls {
    BOOL(WINAPI* open)(HWND) = ::OpenClipboard;
    BOOL(WINAPI* empty)() = ::EmptyClipboard;
    HANDLE(WINAPI* set)(UINT, HANDLE) = ::SetClipboardData;
    BOOL(WINAPI* close)() = ::CloseClipboard;
};

// Puts the text on the clipboard as CF_UNICODETEXT, for the owner window.
// Error 521, with Windows' own words, when the clipboard cannot be opened
// (another program may hold it a moment longer than the short wait here) or
// does not take the text; the clipboard's memory is then freed again.
void SetClipboardUnicodeText(HWND owner, std::string_view text, const ClipboardCalls& calls = {});

}  // namespace quarvel::platform::win32
