#include "platform/qt/qt_control.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

namespace quarvel::platform::qt {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string ToUtf8(const QString& text) { return text.toStdString(); }

QColor ToQColor(const Color& color) {
    if (const Rgb* rgb = std::get_if<Rgb>(&color)) return QColor(rgb->red, rgb->green, rgb->blue);
    // The window system's title-bar text colour is not exposed here; the
    // classic one is white, which also reads on the list's dark grey.
    return QColor(Qt::white);
}

QFont ToQFont(const FontSpec& spec, const QFont& platformDefault) {
    // No face named, monospaced: the platform's own monospaced font.
    if (spec.face.empty() && spec.fallback == FontFamily::Monospace) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A desktop's theme may give a proportional face as its fixed one
        // (qt6ct does, where the user set only the general font): monospaced
        // all the same.
        if (!QFontInfo(font).fixedPitch()) {
            font.setFamily(QStringLiteral("monospace"));
            font.setStyleHint(QFont::TypeWriter);
            font.setFixedPitch(true);
        }
        if (spec.points > 0) font.setPointSizeF(spec.points);
        if (font.weight() != spec.weight) font.setWeight(static_cast<QFont::Weight>(spec.weight));
        return font;
    }
    QFont font = platformDefault;
    QString family = ToQString(spec.face);
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) {
        switch (spec.fallback) {
            case FontFamily::Monospace:
                family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
                font.setStyleHint(QFont::TypeWriter);
                font.setFixedPitch(true);
                break;
            case FontFamily::Serif:
                family = QStringLiteral("serif");
                font.setStyleHint(QFont::Serif);
                break;
            case FontFamily::SansSerif:
                family = platformDefault.family();
                break;
        }
    }
    font.setFamily(family);
    if (spec.points > 0) font.setPointSizeF(spec.points);
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    return font;
}

void SetColors(QWidget* widget, const ControlSpec& spec, QPalette::ColorRole back, QPalette::ColorRole fore) {
    if (!spec.backColor && !spec.foreColor) return;
    QPalette palette = widget->palette();
    if (spec.backColor) palette.setColor(back, ToQColor(*spec.backColor));
    if (spec.foreColor) palette.setColor(fore, ToQColor(*spec.foreColor));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void QtControlSite::Add(std::unique_ptr<QtControl> control) {
    control->Place(dpi_, scale_);
    keeper_.Keep(std::move(control));
}

void QtControl::Place(double dpi, double scale) {
    widget_.setObjectName(ToQString(spec_.name));
    widget_.setAccessibleName(ToQString(AccessibleName(spec_)));
    widget_.setAccessibleDescription(ToQString(spec_.accessibleDescription));
    // The window's font, as a control's own is only fitted from it.
    widget_.setFont(QFont());
    if (spec_.font) {
        FontSpec font = *spec_.font;
        font.points *= scale;  // a size the table names grows with the window
        widget_.setFont(ToQFont(font, widget_.font()));
    }
    widget_.setGeometry(TwipsToPixels(spec_.bounds.left, dpi), TwipsToPixels(spec_.bounds.top, dpi),
                        TwipsToPixels(spec_.bounds.width, dpi), TwipsToPixels(spec_.bounds.height, dpi));
}

}  // namespace quarvel::platform::qt
