// The text box: a multi-line edit control with both scroll bars, editable,
// with the line-break rules of TextBoxControl. The edit control shows a line
// break only for CR LF, and would end the text at a NUL: a NUL shows as its
// visible symbol, U+2400, while the exact text is still given back unedited.

#include <algorithm>

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_text.h"
#include "routines/runtime_error.h"

namespace platform::win32 {
namespace {

class TextBox : public Win32Control, public TextBoxControl {
public:
    TextBox(const ControlSpec& spec, const ControlContext& context)
        : Win32Control(spec, context, L"EDIT",
                       WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                           ES_WANTRETURN | ES_NOHIDESEL,
                       WS_EX_CLIENTEDGE),
          TextBoxControl(spec.name, LineBreak::CrLf) {
        Subclass();
        SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
        SetText(spec.text);
    }

protected:
    void Show(std::string_view text) override {
        std::wstring shown = Widen(WithLineBreaks(text, LineBreak::CrLf));
        std::replace(shown.begin(), shown.end(), L'\0', L'\x2400');
        if (!SetWindowTextW(Handle(), shown.c_str())) {
            throw quarvel::RuntimeError(quarvel::kOutOfMemory, "Out of memory: the text box cannot hold the text");
        }
        SendMessageW(Handle(), EM_SETMODIFY, FALSE, 0);
    }
    bool Edited() const override { return SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0; }
    std::string Shown() const override { return Narrow(WindowTextOf(Handle())); }
    std::string_view ShownBreak() const override { return "\r\n"; }
    std::size_t ShownLength() const override { return static_cast<std::size_t>(GetWindowTextLengthW(Handle())); }
    std::pair<std::size_t, std::size_t> ShownSelection() const override {
        DWORD start = 0, end = 0;
        SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    std::string ShownSelectedText() const override {
        const auto [start, end] = ShownSelection();
        const std::wstring shown = WindowTextOf(Handle());
        return Narrow(std::wstring_view(shown).substr(std::min<std::size_t>(start, shown.size()), end - start));
    }
    void SelectShown(std::size_t start, std::size_t end) override {
        SendMessageW(Handle(), EM_SETSEL, start, end);
    }

    // A multi-line edit control asks for every key, Tab included; here Tab
    // moves the focus on, as everywhere else in the window, and Ctrl+Tab
    // still types one.
    LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = CallSystem(message, wParam, lParam);
        if (message == WM_GETDLGCODE && lParam != 0) {
            const MSG* key = reinterpret_cast<const MSG*>(lParam);
            if (key->message == WM_KEYDOWN && key->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
                result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
            }
        }
        return result;
    }
};

}  // namespace

MadeControl MakeTextBox(const ControlSpec& spec, const ControlContext& context) {
    return Made(std::make_unique<TextBox>(spec, context), context.dpi);
}

}  // namespace platform::win32
