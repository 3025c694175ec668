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
        : QLabel(site.Form()), QtControl(*this, spec, site) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // At its own size; with a desktop font larger or smaller than the
        // layout's, as much larger or smaller as every length is.
        QPixmap picture(":/" + ToQString(kind.picture));
        if (site.FontScale() != 1.0) {
            picture = picture.scaled(picture.size() * site.FontScale(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        setPixmap(picture);
    }

    ControlRef Ref() override { return static_cast<platform::PictureBox*>(this); }
};

}  // namespace
}  // namespace quarvel::platform::qt

void quarvel::platform::qt::Make(const ControlSpec& row, const PictureBoxKind& kind, QtControlSite& site) {
    site.Add(std::make_unique<qt::PictureBox>(row, kind, site));
}
