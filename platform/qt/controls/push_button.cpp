// A push button: its caption ("&" marks the access key) and its click.

#include <QPushButton>

#include "platform/qt/qt_control.h"

namespace platform::qt {
namespace {

class PushButton : public QPushButton, public Control {
public:
    PushButton(const ControlSpec& spec, const ControlContext& context)
        : QPushButton(ToQString(spec.text), context.form), Control(spec.name) {
        connect(this, &QPushButton::clicked, this, context.click);
    }

    std::string Text() const override { return ToUtf8(text()); }
    void SetText(std::string_view caption) override { setText(ToQString(caption)); }
    bool Clicks() const override { return true; }
};

}  // namespace

MadeControl MakePushButton(const ControlSpec& spec, const ControlContext& context) {
    auto* button = new PushButton(spec, context);
    return {Settle(button, spec, context), button};
}

}  // namespace platform::qt
