#pragma once

// What the Qt backend's controls share: how one is made from its row of the
// window table, and the conversions every control file uses. Each kind of
// control has a file of its own in controls/, defining its maker.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>

#include "platform/control.h"
#include "platform/desktop.h"

namespace platform::qt {

// What a control is made in: its window, the dots per inch that twips are
// scaled with, and its click (the handler registered under its name).
struct ControlContext {
    QWidget* form = nullptr;
    double dpi = 96.0;
    std::function<void()> click;
};

// A control as made: the widget, owned by the window's widget, and the
// control the window reaches it by (the same object).
struct MadeControl {
    QWidget* widget = nullptr;
    Control* control = nullptr;
};

// One maker per kind: MakePictureBox, MakeTextBox, ...
#define QUARVEL_QT_DECLARE_MAKER(kind) MadeControl Make##kind(const ControlSpec& spec, const ControlContext& context);
QUARVEL_CONTROL_KINDS(QUARVEL_QT_DECLARE_MAKER)
#undef QUARVEL_QT_DECLARE_MAKER

// Gives a made widget what every control has: its name, its accessible name
// and description, its font, and its place and size in twips scaled to the
// context's DPI. Returns the widget.
QWidget* Settle(QWidget* widget, const ControlSpec& spec, const ControlContext& context);

// The control's own colours, where its row gives any: the background in the
// `back` role of its palette, the text in `fore`.
void SetColors(QWidget* widget, const ControlSpec& spec, QPalette::ColorRole back, QPalette::ColorRole fore);

QString ToQString(std::string_view text);
std::string ToUtf8(const QString& text);
QColor ToQColor(const Color& color);
// The font a row asks for, or a stand-in of its family when that face is not
// installed; what the row leaves open is taken from platformDefault.
QFont ToQFont(const FontSpec& spec, const QFont& platformDefault);

}  // namespace platform::qt
