// A push button: its caption ("&" marks the access key) and its click.

#include <QPushButton>
#include <QShortcutEvent>

#include "platform/qt/qt_control.h"

namespace quarvel::platform::qt {
namespace {

class PushButton final : public QPushButton, public QtControl, public platform::PushButton {
public:
    PushButton(const ControlSpec& spec, const QtControlSite& site)
        : QPushButton(ToQString(spec.text), site.Form()), QtControl(*this, spec, site) {
        connect(this, &QPushButton::clicked, this, [this] { Click(); });
    }

    ControlRef Ref() override { return static_cast<platform::PushButton*>(this); }

    std::string Caption() const override { return ToUtf8(text()); }
    void SetCaption(std::string_view caption) override { setText(ToQString(caption)); }

protected:
    // The access key clicks at once. Qt's own answer is an animated click
    // 100 ms later, and a key typed in between would act first: Alt+A then
    // Down would copy the next routine.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

}  // namespace
}  // namespace quarvel::platform::qt

void quarvel::platform::qt::Make(const ControlSpec& row, const PushButtonKind&, QtControlSite& site) {
    site.Add(std::make_unique<qt::PushButton>(row, site));
}
