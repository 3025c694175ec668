// A label: its caption, as plain text, in its font, left or centred.

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "platform/qt/qt_control.h"

namespace platform::qt {
namespace {

class Label : public QLabel, public Control {
public:
    Label(const ControlSpec& spec, QWidget* parent) : QLabel(ToQString(spec.text), parent), Control(spec.name) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment((spec.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        SetColors(this, spec, QPalette::Window, QPalette::WindowText);
    }

    std::string Text() const override { return ToUtf8(text()); }
    void SetText(std::string_view caption) override { setText(ToQString(caption)); }
};

}  // namespace

MadeControl MakeLabel(const ControlSpec& spec, const ControlContext& context) {
    auto* label = new Label(spec, context.form);
    Settle(label, spec, context);
    // A face that stands in for a missing one can have a taller line than the
    // box was drawn for; grow downwards rather than cut the letters.
    label->resize(label->width(), std::max(label->height(), QFontMetrics(label->font()).height()));
    return {label, label};
}

}  // namespace platform::qt
