// A label: its caption, as plain text, in its font, left or centred.

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "platform/qt/qt_control.h"

namespace platform::qt {
namespace {

class Label final : public QLabel, public platform::Label {
public:
    Label(const ControlSpec& spec, const LabelKind& kind, QWidget* parent) : QLabel(ToQString(spec.text), parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment((kind.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        SetColors(this, spec, QPalette::Window, QPalette::WindowText);
    }

    std::string Caption() const override { return ToUtf8(text()); }
    void SetCaption(std::string_view caption) override { setText(ToQString(caption)); }
};

}  // namespace
}  // namespace platform::qt

void platform::qt::Make(const ControlSpec& row, const LabelKind& kind, QtControlSite& site) {
    auto* label = new qt::Label(row, kind, site.Form());
    qt::SetUpWidget(label, row, site);
    // A face that stands in for a missing one can have a taller line than the
    // box was drawn for; grow downwards rather than cut the letters.
    label->resize(label->width(), std::max(label->height(), QFontMetrics(label->font()).height()));
    site.Add<platform::Label>(row, *label);
}
