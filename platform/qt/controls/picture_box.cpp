// A picture box: a picture from the program's resources, from its top-left
// corner, cut at the box's edges.

#include <QLabel>
#include <QPixmap>

#include "platform/qt/qt_control.h"

namespace quarvel::platform::qt {
namespace {

class PictureBox final : public QLabel, public QtControl, public platform::PictureBox {
public:
    PictureBox(const ControlSpec& spec, const PictureBoxKind& kind, const QtControlSite& site)
        : QLabel(site.Form()), QtControl(*this, spec, site), picture_(":/" + ToQString(kind.picture)) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    ControlRef Ref() override { return static_cast<platform::PictureBox*>(this); }

    void Place(double dpi, double scale) override {
        QtControl::Place(dpi, scale);
        // At its own size; in a window laid out larger than drawn, as much
        // larger as every length is.
        setPixmap(scale != 1.0 ? picture_.scaled(picture_.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : picture_);
    }

private:
    const QPixmap picture_;
};

}  // namespace
}  // namespace quarvel::platform::qt

void quarvel::platform::qt::Make(const ControlSpec& row, const PictureBoxKind& kind, QtControlSite& site) {
    site.Add(std::make_unique<qt::PictureBox>(row, kind, site));
}
