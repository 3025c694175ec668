// A push button: its caption ("&" marks the access key) and its click.

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_text.h"

namespace platform::win32 {
namespace {

class PushButton : public Win32Control, public Control {
public:
    PushButton(const ControlSpec& spec, const ControlContext& context)
        : Win32Control(spec, context, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, Widen(spec.text)), Control(spec.name) {}

    std::string Text() const override { return Caption(); }
    void SetText(std::string_view caption) override { SetCaption(caption); }
    bool Clicks() const override { return true; }
    bool IsClick(WORD notification) const override { return notification == BN_CLICKED; }
};

}  // namespace

MadeControl MakePushButton(const ControlSpec& spec, const ControlContext& context) {
    return Made(std::make_unique<PushButton>(spec, context), context.dpi);
}

}  // namespace platform::win32
