// The windows at the user's desktop font, as a desktop sets it: run by CTest
// at 8 to 20 points, the font given through Debian's qt6ct platform theme
// (QT_QPA_PLATFORMTHEME=qt6ct, a qt6ct.conf of the test's own), the size in
// QUARVEL_TEST_DESKTOP_POINTS; on a large screen, and on a laptop's, where
// the largest fonts would make the main window taller than the screen
// (QUARVEL_TEST_SCREEN_TOO_SMALL).

#include <doctest/doctest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "main_window.h"
#include "ui/about/form2.h"

namespace {

// The size CTest set the desktop's font to; 0 when it set none.
double DesktopPoints() {
    const char* points = std::getenv("QUARVEL_TEST_DESKTOP_POINTS");
    return points != nullptr ? std::atof(points) : 0;
}

QString Shown(const std::string& caption) {
    QString shown = QString::fromStdString(caption);
    return shown.remove(QLatin1Char('&'));
}

// Whether the control stands where its twips say at the DPI, to a pixel.
void CheckPlaced(const QWidget* widget, const quarvel::platform::ControlSpec& control, double dpi) {
    CAPTURE(control.name);
    const QRect r = widget->geometry();
    CHECK(std::abs(r.x() - quarvel::platform::TwipsToPixels(control.bounds.left, dpi)) <= 1);
    CHECK(std::abs(r.y() - quarvel::platform::TwipsToPixels(control.bounds.top, dpi)) <= 1);
    CHECK(std::abs(r.width() - quarvel::platform::TwipsToPixels(control.bounds.width, dpi)) <= 1);
}

// The point size the list's entries get at the desktop font now.
double ListPoints() {
    MainWindow main;
    return main.routines->font().pointSizeF();
}

// The scale a window is laid out at, read off its width: its client width
// in pixels for the width its table gives in twips at 96 DPI.
double ScaleOf(const QWidget* window, const quarvel::platform::WindowSpec& layout) {
    return window->width() / (layout.clientWidth * 96.0 / 1440.0);
}

// Whether the whole window, frame included, fits the screen's work area, and
// is as large as the desktop's font makes it or, where that is too large,
// as large as fits.
void CheckFits(const QWidget* window, const quarvel::platform::WindowSpec& layout, double fontScale) {
    CAPTURE(layout.name);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize whole = window->frameGeometry().size();
    const QSize frame = whole - window->size();
    const double dpi = 96.0 * fontScale;
    const QSize full = QSize(quarvel::platform::TwipsToPixels(layout.clientWidth, dpi),
                             quarvel::platform::TwipsToPixels(layout.clientHeight, dpi)) +
                       frame;
    const std::string sizes = std::to_string(whole.width()) + "x" + std::to_string(whole.height()) + " in " +
                              std::to_string(work.width()) + "x" + std::to_string(work.height()) +
                              ", at the font's scale " + std::to_string(full.width()) + "x" +
                              std::to_string(full.height());
    CAPTURE(sizes);
    CHECK(whole.width() <= work.width());
    CHECK(whole.height() <= work.height());
    if (full.width() <= work.width() && full.height() <= work.height()) {
        CHECK(std::abs(whole.width() - full.width()) <= 1);
        CHECK(std::abs(whole.height() - full.height()) <= 1);
    } else {
        CHECK((whole.width() >= work.width() - 1 || whole.height() >= work.height() - 1));
    }
}

}  // namespace

TEST_CASE("desktop font: every caption, entry and label reads whole, and grows with the desktop's font") {
    const double desktop = DesktopPoints();
    if (desktop <= 0) {
        MESSAGE("skipped: CTest runs this with a desktop font set through qt6ct");
        return;
    }
    // The platform theme gave the program the desktop's font: the test is
    // of that, not of Qt's own default.
    REQUIRE(QApplication::font().pointSizeF() == doctest::Approx(desktop));
    const double fontScale = std::max(1.0, desktop / quarvel::platform::kLayoutFontPoints);
    // Where CTest gave a screen too small for the window at this font, the
    // window is laid out smaller than the font would have it.
    const bool screenTooSmall = std::getenv("QUARVEL_TEST_SCREEN_TOO_SMALL") != nullptr;

    MainWindow main;
    // The routine's text monospaced, whatever face the theme calls fixed.
    const QFontMetrics mono(main.rouTxt->font());
    CHECK(mono.horizontalAdvance("iiiiiiii") == mono.horizontalAdvance("WWWWWWWW"));
    const quarvel::platform::WindowSpec& layout = quarvel::Form1::Layout();
    CheckFits(main.widget, layout, fontScale);
    const double scale = ScaleOf(main.widget, layout);
    CAPTURE(scale);
    if (screenTooSmall) {
        CHECK(scale < fontScale - 0.05);
    } else {
        CHECK(scale == doctest::Approx(fontScale).epsilon(0.005));
    }
    // The controls' font as much smaller than the desktop's as the window is.
    const double points = desktop * scale / fontScale;
    const double dpi = 96.0 * scale;
    CHECK(std::abs(main.widget->height() - quarvel::platform::TwipsToPixels(layout.clientHeight, dpi)) <= 1);
    for (const quarvel::platform::ControlSpec& control : layout.controls) {
        CheckPlaced(main.Control<QWidget>(control.name.c_str()), control, dpi);
        if (!std::holds_alternative<quarvel::platform::PushButtonKind>(control.kind)) continue;
        // A button's caption, in that font, fits it whole.
        const auto* button = main.Control<QPushButton>(control.name.c_str());
        CHECK(button->font().pointSizeF() == doctest::Approx(points).epsilon(0.01));
        CHECK(button->sizeHint().width() <= button->width());
        CHECK(button->text() == QString::fromStdString(control.text));
    }
    // The list's entries whole, and as much larger than at the layout's own
    // font as the window is.
    const QFontMetrics list(main.routines->font());
    for (int row = 0; row < main.routines->count(); ++row) {
        CAPTURE(main.routines->item(row)->text().toStdString());
        CHECK(list.horizontalAdvance(main.routines->item(row)->text()) < main.routines->viewport()->width());
    }
    // Whole entries only, none cut at the foot, in no more than the list's
    // place in the table.
    const int entryHeight = main.routines->sizeHintForRow(0);
    const int shown = main.routines->viewport()->height();
    CAPTURE(entryHeight);
    CAPTURE(shown);
    CHECK(shown >= entryHeight);
    CHECK(shown % entryHeight == 0);
    const auto& rows = layout.controls;
    const auto place = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.name == "Routines"; });
    REQUIRE(place != rows.end());
    CHECK(main.routines->height() <= quarvel::platform::TwipsToPixels(place->bounds.height, dpi) + 1);
    const double listPoints = main.routines->font().pointSizeF();
    const QFont desktopFont = QApplication::font();
    QFont layoutFont = desktopFont;
    layoutFont.setPointSizeF(quarvel::platform::kLayoutFontPoints);
    QApplication::setFont(layoutFont);
    const double layoutListPoints = ListPoints();
    QApplication::setFont(desktopFont);
    CAPTURE(listPoints);
    CAPTURE(layoutListPoints);
    CHECK(listPoints / layoutListPoints == doctest::Approx(scale).epsilon(0.1));
    // The banner as much larger as every length.
    CHECK(std::abs(main.Control<QLabel>("Picture1")->pixmap().width() - std::lround(390 * scale)) <= 1);

    // About: every label whole in its box, in its size scaled with its window.
    main.Press("Command2");
    QWidget* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "Form2") about = window;
    }
    REQUIRE(about != nullptr);
    const quarvel::platform::WindowSpec& aboutLayout = quarvel::Form2::Layout();
    CheckFits(about, aboutLayout, fontScale);
    const double aboutScale = ScaleOf(about, aboutLayout);
    for (const quarvel::platform::ControlSpec& control : aboutLayout.controls) {
        auto* widget = about->findChild<QWidget*>(QString::fromStdString(control.name));
        REQUIRE(widget != nullptr);
        CheckPlaced(widget, control, 96.0 * aboutScale);
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && control.font) {
            CAPTURE(control.name);
            const QFontMetrics metrics(label->font());
            CHECK(label->font().pointSizeF() == doctest::Approx(control.font->points * aboutScale).epsilon(0.01));
            CHECK(metrics.horizontalAdvance(Shown(control.text)) <= label->width());
            CHECK(metrics.height() <= label->height());
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) CHECK(button->sizeHint().width() <= button->width());
    }
}
