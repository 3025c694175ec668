#pragma once

// What the Qt backend's controls share: where one is made, what every one is
// given from its row of the window table, and the conversions every control
// file uses. Each kind of control has a file of its own in controls/,
// defining its maker (declared at the end of this file).

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform::qt {

// Where the Qt backend makes a control: in its window's widget, at the DPI
// that twips are scaled with. A maker (controls/) makes its widget as a child
// of Form() and registers it with Add; its clicks go to Click().
class QtControlSite {
public:
    using Register = std::function<void(const std::string& name, ControlRef control)>;
    using Clicked = std::function<void(std::string_view name)>;

    QtControlSite(QWidget* form, double dpi, Register add, Clicked clicked)
        : form_(form), dpi_(dpi), add_(std::move(add)), clicked_(std::move(clicked)) {}

    QWidget* Form() const { return form_; }
    double Dpi() const { return dpi_; }
    // What the control of this row calls when it clicks.
    std::function<void()> Click(const ControlSpec& row) const {
        return [clicked = clicked_, name = row.name] { clicked(name); };
    }
    template <class Kind>
    void Add(const ControlSpec& row, Kind& control) {
        add_(row.name, &control);
    }

private:
    QWidget* form_;
    double dpi_;
    Register add_;
    Clicked clicked_;
};

// The makers, one per kind, each in a file of its own (controls/): each
// builds the control of its row into the window being built.
void Make(const ControlSpec& row, const TextBoxKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const ListBoxKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const PushButtonKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const LabelKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const PictureBoxKind& kind, QtControlSite& site);

// Gives a made widget what every control has: its name, its accessible name
// and description, its font, and its place and size in twips scaled to the
// site's DPI. Returns the widget.
QWidget* SetUpWidget(QWidget* widget, const ControlSpec& spec, const QtControlSite& site);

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
