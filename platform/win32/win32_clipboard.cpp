/*
 * Puts text on the clipboard in two stages: the wide copy is finished in a global memory block
 * first, and only then is the clipboard opened, so it is held briefly. The block belongs to this
 * code until the clipboard accepts it, and a failure at any step goes through Fail.
 */
#include "platform/win32/win32_clipboard.h"

#include <cstring>
#include <string>

#include "errors/runtime_error.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

[[noreturn]] void Fail(DWORD error) { quarvel::Fail(quarvel::kCantOpenClipboard, SystemMessage(error)); }

// The clipboard, open for the length of a scope.
class OpenClipboardScope {
public:
    OpenClipboardScope(HWND owner, const ClipboardCalls& calls) : calls_(calls) {
        // Another program may hold the clipboard for a moment.
        for (int attempt = 0; attempt < 10 && !(open_ = calls_.open(owner)); ++attempt) Sleep(20);
    }
    ~OpenClipboardScope() {
        if (open_) calls_.close();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return open_; }

private:
    const ClipboardCalls& calls_;
    bool open_ = false;
};

}  // namespace

void SetClipboardUnicodeText(HWND owner, std::string_view text, const ClipboardCalls& calls) {
    const std::wstring wide = Widen(text);
    // The extra character is the terminating null the format needs: "abc" takes (3 + 1) * 2 = 8
    // bytes.
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    OwnedGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) Fail(GetLastError());
    void* to = GlobalLock(memory.get());
    if (to == nullptr) Fail(GetLastError());
    std::memcpy(to, wide.c_str(), bytes);
    GlobalUnlock(memory.get());

    // Declared after the memory, so on a failure the clipboard is closed before the block is
    // freed.
    const OpenClipboardScope clipboard(owner, calls);
    if (!clipboard.IsOpen()) Fail(GetLastError());
    if (!calls.empty()) Fail(GetLastError());
    if (calls.set(CF_UNICODETEXT, memory.get()) == nullptr) Fail(GetLastError());
    memory.release();  // the clipboard owns it now
}

}  // namespace quarvel::platform::win32
