// A label: its caption, never read for an access key, in its font, left or
// centred.

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

class Label final : public Win32Control, public platform::Label {
public:
    Label(const ControlSpec& spec, const LabelKind& kind, Win32ControlSite& site)
        : Win32Control(spec, site, L"STATIC", SS_NOPREFIX | (kind.centered ? SS_CENTER : SS_LEFT), 0,
                       Widen(spec.text)) {}

    ControlRef Ref() override { return static_cast<platform::Label*>(this); }
    std::optional<WORD> ClickNotification() const override { return std::nullopt; }
    std::string Caption() const override { return WindowCaption(); }
    void SetCaption(std::string_view caption) override { SetWindowCaption(caption); }

    void Place(double dpi) override {
        Win32Control::Place(dpi);
        // A face that stands in for a missing one can have a taller line than
        // the box was drawn for; grow downwards rather than cut the letters.
        const RECT r = Bounds(dpi);
        if (const int line = LineHeight(Hwnd(), Font()); line > r.bottom - r.top) {
            SetWindowPos(Hwnd(), nullptr, r.left, r.top, r.right - r.left, line, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
};

}  // namespace
}  // namespace quarvel::platform::win32

void quarvel::platform::win32::Make(const ControlSpec& row, const LabelKind& kind, Win32ControlSite& site) {
    site.Add(std::make_unique<win32::Label>(row, kind, site));
}
