// A picture box: a picture from the program's resources, from its top-left
// corner, cut at the box's edges.

#include <QLabel>
#include <QPixmap>

#include "platform/qt/qt_control.h"

namespace platform::qt {
namespace {

class PictureBox final : public QLabel, public platform::PictureBox {
public:
    PictureBox(const PictureBoxKind& kind, QWidget* parent) : QLabel(parent) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setPixmap(QPixmap(":/" + ToQString(kind.picture)));
    }
};

}  // namespace
}  // namespace platform::qt

void platform::qt::Make(const ControlSpec& row, const PictureBoxKind& kind, QtControlSite& site) {
    auto* picture = new qt::PictureBox(kind, site.Form());
    qt::SetUpWidget(picture, row, site);
    site.Add<platform::PictureBox>(row, *picture);
}
