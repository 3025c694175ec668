// A label: its caption, never read for an access key, in its font, left or
// centred.

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text.h"

namespace platform::win32 {
namespace {

class Label : public Win32Control, public Control {
public:
    Label(const ControlSpec& spec, const ControlContext& context)
        : Win32Control(spec, context, L"STATIC", SS_NOPREFIX | (spec.centered ? SS_CENTER : SS_LEFT), 0,
                       Widen(spec.text)),
          Control(spec.name) {}

    std::string Text() const override { return Caption(); }
    void SetText(std::string_view caption) override { SetCaption(caption); }

    void Place(double dpi) override {
        Win32Control::Place(dpi);
        // A face that stands in for a missing one can have a taller line than
        // the box was drawn for; grow downwards rather than cut the letters.
        const RECT r = Bounds(dpi);
        if (const int line = LineHeight(Handle(), Font()); line > r.bottom - r.top) {
            SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, line, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
};

}  // namespace

MadeControl MakeLabel(const ControlSpec& spec, const ControlContext& context) {
    return Made(std::make_unique<Label>(spec, context), context.dpi);
}

}  // namespace platform::win32
