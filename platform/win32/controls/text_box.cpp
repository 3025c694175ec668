// The text box: a multi-line edit control with both scroll bars, editable,
// with the line-break rules of platform::TextBox. The edit control shows a line
// break only for CR LF, and would end the text at a NUL; other control
// characters it draws as nothing, and slowly, each looked for in every font
// (their own symbols, U+2400 on, are as slow when mixed). So every control
// character but tab, CR and LF (NUL, DEL and the C1 controls U+0080 to
// U+009F included) shows as U+FFFD, one glyph for all. The exact text is
// still given back while it is unedited.

#include <algorithm>

#include "errors/runtime_error.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

wchar_t Visible(wchar_t c) {
    if (c == L'\t' || c == L'\r' || c == L'\n') return c;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return L'\xFFFD';
    return c;
}

class TextBox final : public Win32Control, public platform::TextBox {
public:
    TextBox(const ControlSpec& spec, Win32ControlSite& site)
        : Win32Control(spec, site, L"EDIT",
                       WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                           ES_WANTRETURN | ES_NOHIDESEL,
                       WS_EX_CLIENTEDGE, {}, NameSource::Label),
          platform::TextBox(LineBreak::CrLf) {
        SendMessageW(Hwnd(), EM_SETLIMITTEXT, 0, 0);
        SetText(spec.text);
    }

    ControlRef Ref() override { return static_cast<platform::TextBox*>(this); }
    std::optional<WORD> ClickNotification() const override { return std::nullopt; }

protected:
    void Display(std::string_view text) override {
        std::wstring shown = Widen(WithLineBreaks(text, LineBreak::CrLf));
        for (wchar_t& c : shown) c = Visible(c);
        if (!SetWindowTextW(Hwnd(), shown.c_str())) {
            quarvel::Fail(quarvel::kOutOfMemory, "the text box cannot hold the text");
        }
        SendMessageW(Hwnd(), EM_SETMODIFY, FALSE, 0);
    }
    bool Edited() const override { return SendMessageW(Hwnd(), EM_GETMODIFY, 0, 0) != 0; }
    std::string Shown() const override { return Narrow(WindowTextOf(Hwnd())); }
    std::string_view ShownBreak() const override { return "\r\n"; }
    std::size_t ShownLength() const override { return static_cast<std::size_t>(GetWindowTextLengthW(Hwnd())); }
    std::pair<std::size_t, std::size_t> ShownSelection() const override {
        DWORD start = 0, end = 0;
        SendMessageW(Hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    std::string ShownSelectedText() const override {
        const auto [start, end] = ShownSelection();
        const std::wstring shown = WindowTextOf(Hwnd());
        return Narrow(std::wstring_view(shown).substr(std::min<std::size_t>(start, shown.size()), end - start));
    }
    void SelectShown(std::size_t start, std::size_t end) override { SendMessageW(Hwnd(), EM_SETSEL, start, end); }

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
}  // namespace quarvel::platform::win32

void quarvel::platform::win32::Make(const ControlSpec& row, const TextBoxKind&, Win32ControlSite& site) {
    site.Add(std::make_unique<win32::TextBox>(row, site));
}
