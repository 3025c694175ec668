// A push button: its caption ("&" marks the access key) and its click.

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

class PushButton final : public Win32Control, public platform::PushButton {
public:
    PushButton(const ControlSpec& spec, Win32ControlSite& site)
        : Win32Control(spec, site, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, Widen(spec.text)) {}

    ControlRef Ref() override { return static_cast<platform::PushButton*>(this); }
    std::optional<WORD> ClickNotification() const override { return BN_CLICKED; }
    std::string Caption() const override { return WindowCaption(); }
    void SetCaption(std::string_view caption) override { SetWindowCaption(caption); }

protected:
    // The access key (the dialog manager presses the button with BM_CLICK),
    // a screen reader's press and any other BM_CLICK click at once and leave
    // the focus where it is, as the Qt backend's button does: Alt+P, then
    // Down, moves the list. The system's own BM_CLICK presses the button as
    // the mouse would, which takes the focus.
    LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != BM_CLICK) return Win32Control::Procedure(message, wParam, lParam);
        SendMessageW(GetParent(Hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Hwnd()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(Hwnd()));
        return 0;
    }
};

}  // namespace
}  // namespace quarvel::platform::win32

void quarvel::platform::win32::Make(const ControlSpec& row, const PushButtonKind&, Win32ControlSite& site) {
    site.Add(std::make_unique<win32::PushButton>(row, site));
}
