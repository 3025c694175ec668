// A label: its caption, as plain text, in its font, left or centred.

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "platform/qt/qt_control.h"

namespace quarvel::platform::qt {
namespace {

class Label final : public QLabel, public QtControl, public platform::Label {
public:
    Label(const ControlSpec& spec, const LabelKind& kind, const QtControlSite& site)
        : QLabel(ToQString(spec.text), site.Form()), QtControl(*this, spec, site) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment((kind.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        SetColors(this, spec, QPalette::Window, QPalette::WindowText);
    }

    ControlRef Ref() override { return static_cast<platform::Label*>(this); }
    std::string Caption() const override { return ToUtf8(text()); }
    void SetCaption(std::string_view caption) override { setText(ToQString(caption)); }

    void Place(double dpi, double scale) override {
        QtControl::Place(dpi, scale);
        // A face that stands in for a missing one can have a taller line than
        // the box was drawn for; grow downwards rather than cut the letters.
        resize(width(), std::max(height(), QFontMetrics(font()).height()));
    }
};

}  // namespace
}  // namespace quarvel::platform::qt

void quarvel::platform::qt::Make(const ControlSpec& row, const LabelKind& kind, QtControlSite& site) {
    site.Add(std::make_unique<qt::Label>(row, kind, site));
}
