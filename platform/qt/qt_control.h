#pragma once

// What the Qt backend's controls share: where one is made, what every one is
// given from its row of the window table, and the conversions every control
// file uses. Each kind of control has a file of its own in controls/,
// defining its maker (declared below) and a class derived from its kind's Qt
// widget, from QtControl and from its kind's interface, nothing else.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quarvel::platform::qt {

class QtControl;

// What takes the controls a window's makers make, and hears their clicks: the
// window being built.
class ControlKeeper {
public:
    virtual void Keep(std::unique_ptr<QtControl> control) = 0;
    virtual void Clicked(const QtControl& control) = 0;

protected:
    ~ControlKeeper() = default;
};

// Where the Qt backend makes a control: a child of its window's widget,
// placed at the window's DPI, which is the screen's at the window's scale
// (the user's font's, as far as the screen has room: FittedScale), as the
// fonts its table names are. A maker (controls/) makes its control and hands
// it over with Add.
class QtControlSite {
public:
    QtControlSite(QWidget* form, double dpi, double scale, ControlKeeper& keeper)
        : form_(form), dpi_(dpi), scale_(scale), keeper_(keeper) {}

    QWidget* Form() const { return form_; }
    double Dpi() const { return dpi_; }
    ControlKeeper& Keeper() const { return keeper_; }

    // Places the control at the window's DPI; from then on the window owns it.
    void Add(std::unique_ptr<QtControl> control);

private:
    QWidget* form_;
    double dpi_;
    double scale_;
    ControlKeeper& keeper_;
};

// The makers, one per kind, each in a file of its own (controls/): each
// builds the control of its row into the window being built.
void Make(const ControlSpec& row, const TextBoxKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const ListBoxKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const PushButtonKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const LabelKind& kind, QtControlSite& site);
void Make(const ControlSpec& row, const PictureBoxKind& kind, QtControlSite& site);

// A control is a widget of its kind's Qt class, made as a child of the site's
// widget, and this: its row of the table and what it is to the window's code.
class QtControl {
public:
    virtual ~QtControl() = default;
    QtControl(const QtControl&) = delete;
    QtControl& operator=(const QtControl&) = delete;

    const std::string& Name() const { return spec_.name; }

    // The control as its kind's interface gives it to the window's code.
    virtual ControlRef Ref() = 0;

    // Gives the widget what every control has: its name, its accessible name
    // and description, its font (the window's, or the one its row names, at
    // the window's scale), and its place and size in twips at the DPI. Kinds
    // that show more than text do their part after this. Called again as the
    // window's scale changes.
    virtual void Place(double dpi, double scale);

protected:
    // widget: the control itself, as its Qt class.
    QtControl(QWidget& widget, const ControlSpec& spec, const QtControlSite& site)
        : spec_(spec), widget_(widget), keeper_(site.Keeper()) {}

    // The control clicked: the window runs its handler.
    void Click() const { keeper_.Clicked(*this); }

    const ControlSpec spec_;

private:
    QWidget& widget_;
    ControlKeeper& keeper_;
};

// The control's own colours, where its row gives any: the background in the
// `back` role of its palette, the text in `fore`.
void SetColors(QWidget* widget, const ControlSpec& spec, QPalette::ColorRole back, QPalette::ColorRole fore);

QString ToQString(std::string_view text);
std::string ToUtf8(const QString& text);
QColor ToQColor(const Color& color);
// The font a row asks for, or a stand-in of its family when that face is not
// installed; what the row leaves open is taken from platformDefault.
QFont ToQFont(const FontSpec& spec, const QFont& platformDefault);

}  // namespace quarvel::platform::qt
