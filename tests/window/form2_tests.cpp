/*
 * Drives the About window the way a user does: each test builds a MainWindow, presses Command2 and
 * then looks among the application's top-level widgets for the one named Form2. AboutWindow stops
 * the test unless exactly one such window exists, and AboutControl goes through it, so each lookup
 * of a control repeats that count. The first three tests compare looks and pixel positions with
 * the layout; the last two cover hiding, closing and reopening, and the main window's work
 * meanwhile.
 */
#include <doctest/doctest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "main_window.h"

namespace {

// Qt lists hidden top-level widgets too, so a window that was only hidden still counts here, while
// a destroyed one does not.
std::vector<QWidget*> AboutWindows() {
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "Form2") found.push_back(widget);
    }
    return found;
}

// The one About window; fails the test if there is not exactly one.
QWidget* AboutWindow() {
    const std::vector<QWidget*> windows = AboutWindows();
    REQUIRE(windows.size() == 1);
    return windows[0];
}

// Searches by object name and by type together, so a control of the right name but another widget
// class fails as missing, with the name in the message.
template <typename T>
T* AboutControl(const char* name) {
    T* control = AboutWindow()->findChild<T*>(name);
    REQUIRE_MESSAGE(control != nullptr, name);
    return control;
}

// Compares a narrow letter with a wide one. Eight of each make a small difference in width add up
// to whole pixels, which a single pair could lose in rounding.
bool IsMonospaced(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance("iiiiiiii") == metrics.horizontalAdvance("WWWWWWWW");
}

}  // namespace

TEST_CASE("About shows the About window: its title and size, fixed, with no icon of its own") {
    MainWindow main;
    main.Press("Command2");
    QWidget* about = AboutWindow();
    CHECK(about->isVisible());
    CHECK(about->windowTitle() == "Form2");
    // The layout is in twips, 15 to a pixel here: 6645 / 15 = 443 and 4110 / 15 = 274.
    CHECK(about->size() == QSize(443, 274));
    CHECK(about->minimumSize() == about->maximumSize());  // cannot be resized
    CHECK_FALSE(about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    CHECK(about->windowModality() == Qt::NonModal);
    // No icon of its own: none set on it, and none that it shows.
    CHECK_FALSE(about->testAttribute(Qt::WA_SetWindowIcon));
    CHECK(about->windowIcon().availableSizes().isEmpty());
    // The main window does show an icon in the same run, so the empty one above belongs to About
    // alone.
    CHECK_FALSE(main.widget->windowIcon().availableSizes().isEmpty());
}

TEST_CASE("About's labels are laid out as its table says, each caption whole in its face") {
    MainWindow main;
    main.Press("Command2");
    struct Expected {
        const char* name;
        QRect pixels;
        QString caption;
        double points;
        int weight;
    };
    // Pixel boxes are the layout's twips divided by 15: Label1's {1320, 1080, 3855, 255} gives
    // {88, 72, 257, 17}.
    const Expected labels[] = {
        {"Label1", {88, 72, 257, 17}, "Created by - Dravik", 13.5, 700},
        {"Label2", {80, 120, 297, 17}, "Special Thanks", 11.25, 400},
        {"Label3", {96, 152, 273, 17}, "Tessoly", 8.25, 400},
        {"Label4", {88, 184, 281, 25}, "All of the authors of there routines", 8.25, 400},
    };
    for (const Expected& l : labels) {
        CAPTURE(std::string(l.name));
        const auto* label = AboutControl<QLabel>(l.name);
        // Left, top and width as laid out; taller only where the face's line needs it.
        const QFontMetrics metrics(label->font());
        CHECK(label->geometry().topLeft() == l.pixels.topLeft());
        CHECK(label->width() == l.pixels.width());
        // At 96 dpi 13.5 points are 18 pixels, so Label1's line can outgrow its 17 pixel box; the
        // height then follows the font in use, whichever face was found.
        CHECK(label->height() == std::max(l.pixels.height(), metrics.height()));
        CHECK(label->text() == l.caption);
        CHECK(label->textFormat() == Qt::PlainText);
        CHECK(label->alignment().testFlag(Qt::AlignHCenter));
        CHECK(label->font().pointSizeF() == doctest::Approx(l.points));
        CHECK(label->font().weight() == l.weight);
        // Every caption shows whole, on one line, within its box.
        CHECK(metrics.horizontalAdvance(l.caption) <= label->width());
    }
    // Stand-ins for the two named faces when they are not installed.
    const QFont serif = AboutControl<QLabel>("Label1")->font();
    if (!QFontDatabase::hasFamily("MS Serif")) {
        // QFontInfo describes the font Qt actually matched, where QFont would only repeat what was
        // asked for.
        CHECK(QFontInfo(serif).styleHint() == QFont::Serif);
        CHECK_FALSE(IsMonospaced(serif));
    }
    if (!QFontDatabase::hasFamily("Ti92Pluspc")) {
        for (const char* name : {"Label2", "Label3", "Label4"}) {
            CAPTURE(std::string(name));
            CHECK(IsMonospaced(AboutControl<QLabel>(name)->font()));
        }
    }
}

TEST_CASE("About's picture and Close button are laid out as its table says") {
    MainWindow main;
    main.Press("Command2");
    const auto* picture = AboutControl<QLabel>("Picture1");
    CHECK(picture->geometry() == QRect(24, 8, 393, 57));
    // The picture keeps its own size in a box of 393 by 57, so with the top-left alignment at most
    // the upper 57 of its 135 rows show.
    CHECK(picture->pixmap().size() == QSize(390, 135));
    CHECK(picture->alignment() == (Qt::AlignLeft | Qt::AlignTop));

    auto* close = AboutControl<QPushButton>("Command1");
    CHECK(close->geometry() == QRect(176, 232, 121, 33));
    CHECK(close->text() == "Close");
}

TEST_CASE("there is one About window: About twice, Close, About again, closed by the window system") {
    MainWindow main;
    main.Press("Command2");
    main.Press("Command2");
    // A QPointer turns null when its widget is destroyed, which lets the end of this test tell a
    // replaced window from a reused one.
    QPointer<QWidget> first = AboutWindow();
    CHECK(first->isVisible());
    const QPoint place = first->pos();

    QTest::mouseClick(AboutControl<QPushButton>("Command1"), Qt::LeftButton);
    CHECK_FALSE(first->isVisible());
    CHECK(AboutWindows().size() == 1);  // hidden, kept

    main.Press("Command2");
    // The same address means Close kept the widget and Command2 showed it again, at the place
    // recorded before it was hidden.
    CHECK(AboutWindow() == first.data());
    CHECK(first->isVisible());
    CHECK(first->pos() == place);
    CHECK(AboutControl<QLabel>("Label4")->text() == "All of the authors of there routines");

    // Closed by the window system (its close button): the next About makes it afresh.
    first->close();
    CHECK_FALSE(first->isVisible());
    main.Press("Command2");
    // The old window lives on, hidden, until this press: Command2_Click then puts a new Form2 in
    // its place, and that destroys the old widget.
    CHECK(first.isNull());
    QWidget* fresh = AboutWindow();
    CHECK(fresh->isVisible());
    CHECK(fresh->windowTitle() == "Form2");
    CHECK(AboutControl<QLabel>("Label1")->text() == "Created by - Dravik");
    CHECK(main.desktop.messages.empty());
}

TEST_CASE("with the About window open the main window's list, text box and buttons still work") {
    MainWindow main;
    main.Press("Command2");
    REQUIRE(AboutWindow()->isVisible());

    main.Pick("De to OP1");
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));
    main.rouTxt->setFocus();
    // Ctrl+End puts the cursor after the last character, so the typed text lands at the end and
    // the expected clipboard is the file's text plus "nop".
    QTest::keyClick(main.rouTxt, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(main.rouTxt, "nop");
    main.Press("Command1");
    CHECK(QGuiApplication::clipboard()->text().toStdString() == RoutineFileText({"De to OP1", "De.txt"}) + "nop");
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].title == "Clip Borad");
    CHECK(AboutWindow()->isVisible());
}
