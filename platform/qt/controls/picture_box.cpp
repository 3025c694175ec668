// A picture box: a picture from the program's resources, from its top-left
// corner, cut at the box's edges.

#include <QLabel>
#include <QPixmap>

#include "platform/qt/qt_control.h"

namespace platform::qt {
namespace {

class PictureBox : public QLabel, public Control {
public:
    PictureBox(const ControlSpec& spec, QWidget* parent) : QLabel(parent), Control(spec.name) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setPixmap(QPixmap(":/" + ToQString(spec.picture)));
    }
};

}  // namespace

MadeControl MakePictureBox(const ControlSpec& spec, const ControlContext& context) {
    auto* picture = new PictureBox(spec, context.form);
    return {Settle(picture, spec, context), picture};
}

}  // namespace platform::qt
