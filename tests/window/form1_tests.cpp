/*
 * Drives the main window, its About window and the message box through Qt events, and checks what
 * is shown, loaded, copied and reported. A typical test builds a MainWindow, acts through Pick,
 * Press, Type or QTest's keys, then compares Text(), the clipboard and the prompts gathered in
 * desktop.messages. Clipboard, focus and current folder belong to the whole process, so tests put
 * a known text on the clipboard before a copy they judge. Actions that block, such as a menu or a
 * running event loop, are answered by timers or a whileShowing callback set beforehand. The x11
 * tests end early on any platform but xcb.
 */
#include <doctest/doctest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "main_window.h"
#include "platform/qt/qt_key_catcher.h"

using namespace std::string_literals;

// The figures are pixels written out by hand rather than worked out from the table, so a wrong
// entry in the table fails here. At 96 DPI a pixel is 1440 / 96 = 15 twips, so a control placed at
// 120 twips stands at pixel 8.
TEST_CASE("the main window is laid out as its table says, at 96 DPI") {
    MainWindow main;
    CHECK(main.widget->windowTitle() == "Quarvel");
    CHECK(main.widget->size() == QSize(408, 461));
    CHECK(main.widget->palette().color(QPalette::Window) == QColor(192, 192, 192));
    const QList<QSize> iconSizes = main.widget->windowIcon().availableSizes();
    CHECK(iconSizes.contains(QSize(16, 16)));
    CHECK(iconSizes.contains(QSize(32, 32)));

    // An empty caption means the control is not looked at as a QPushButton at all, which the
    // picture, the text box and the list are not.
    struct Expected {
        const char* name;
        QRect pixels;
        QString caption;
    };
    const Expected controls[] = {
        {"Picture1", {8, 8, 393, 137}, {}},
        {"rouTxt", {8, 176, 225, 273}, {}},
        {"Routines", {240, 176, 161, 108}, {}},
        {"Command1", {264, 296, 121, 33}, "&Add to Clip Board"},
        {"Print", {264, 336, 121, 33}, "&Print Routine"},
        {"Command2", {264, 376, 121, 33}, "About"},
        {"Command3", {264, 416, 121, 33}, "&Quit"},
    };
    for (const Expected& c : controls) {
        INFO(c.name);
        const QWidget* control = main.Control<QWidget>(c.name);
        if (std::string_view(c.name) == "Routines") {
            // The list shows whole entries only: as tall as those its place
            // holds, less than one entry short of it.
            const int entry = main.routines->sizeHintForRow(0);
            // Corner and width are exact, but the height depends on the font. In a place 108
            // pixels high, entries 20 pixels high would allow any height from 89 to 108.
            CHECK(control->geometry().topLeft() == c.pixels.topLeft());
            CHECK(control->width() == c.pixels.width());
            CHECK(control->height() <= c.pixels.height());
            CHECK(control->height() > c.pixels.height() - entry);
            // Entries are drawn in the viewport, while the control's own height also takes in any
            // frame around it, so whole entries can only be counted in the viewport.
            CHECK(main.routines->viewport()->height() % entry == 0);
            continue;
        }
        CHECK(control->geometry() == c.pixels);
        CHECK(control->isVisible());
        if (!c.caption.isEmpty()) CHECK(main.Control<QPushButton>(c.name)->text() == c.caption);
    }

    const QPixmap banner = main.Control<QLabel>("Picture1")->pixmap();
    // The picture keeps its own 390 by 135 pixels inside a control of 393 by 137; stretching it to
    // fill the control would fail here.
    CHECK(banner.size() == QSize(390, 135));

    CHECK(main.rouTxt->lineWrapMode() == QPlainTextEdit::NoWrap);
    // The banner line leaves nothing to scroll down to, so a bar shown only when needed would be
    // hidden here. Both bars have to be there from the start.
    CHECK(main.rouTxt->horizontalScrollBar()->isVisible());
    CHECK(main.rouTxt->verticalScrollBar()->isVisible());
    CHECK_FALSE(main.rouTxt->isReadOnly());
    const QFontMetrics mono(main.rouTxt->font());
    CHECK(mono.horizontalAdvance("iiiiiiii") == mono.horizontalAdvance("WWWWWWWW"));
    // Text() gives line breaks in their outer form, here CR LF, while the widget holds each break
    // as a single character. The same text is thus 25 characters here and 24 in toPlainText().
    CHECK(main.Text() == "Dravik: www.drv.example\r\n");
    CHECK(main.rouTxt->toPlainText().size() == 24);  // 23 characters and one break

    CHECK(main.routines->selectionMode() == QAbstractItemView::SingleSelection);
    CHECK(main.routines->selectedItems().isEmpty());
    CHECK(main.routines->palette().color(QPalette::Base) == QColor(64, 64, 64));
    CHECK(main.routines->palette().color(QPalette::Text) == QColor(255, 255, 255));
}

TEST_CASE("on a scaled screen every position and size scales with the screen's DPI") {
    // Run by CTest once more with QT_SCALE_FACTOR=1.5 (144 DPI).
    MainWindow main;
    // Qt reports geometry in device-independent pixels, while the table is checked in the screen's
    // own. With QT_SCALE_FACTOR=1.5 the ratio is 1.5 and the DPI 96 * 1.5 = 144.
    const double dpi = 96.0 * main.widget->devicePixelRatioF();
    // Turns a widget's geometry into screen pixels: at a ratio of 1.5 an x of 8 becomes 12, and a
    // width of 121 becomes 181.5, rounded to 182. Since Qt's own geometry is in whole units, such
    // a result can miss the table's by a pixel, hence the tolerance in the checks below.
    const auto device = [&](const QWidget* w) {
        const QRect r = w->geometry();
        const double ratio = w->devicePixelRatioF();
        return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                     qRound(r.height() * ratio));
    };
    const quarvel::platform::WindowSpec& layout = quarvel::Form1::Layout();
    CHECK(std::abs(device(main.widget).width() - quarvel::platform::TwipsToPixels(layout.clientWidth, dpi)) <= 1);
    CHECK(std::abs(device(main.widget).height() - quarvel::platform::TwipsToPixels(layout.clientHeight, dpi)) <= 1);
    for (const quarvel::platform::ControlSpec& control : layout.controls) {
        CAPTURE(control.name);
        const QRect r = device(main.Control<QWidget>(control.name.c_str()));
        CHECK(std::abs(r.x() - quarvel::platform::TwipsToPixels(control.bounds.left, dpi)) <= 1);
        CHECK(std::abs(r.y() - quarvel::platform::TwipsToPixels(control.bounds.top, dpi)) <= 1);
        CHECK(std::abs(r.width() - quarvel::platform::TwipsToPixels(control.bounds.width, dpi)) <= 1);
        const int height = quarvel::platform::TwipsToPixels(control.bounds.height, dpi);
        if (control.name == "Routines") {
            // Whole entries only (the list's own rule, above).
            CHECK(r.height() <= height + 1);
            // sizeHintForRow is in Qt's device-independent pixels and the height in the screen's,
            // so the entry is multiplied by the ratio before the two are compared. The extra pixel
            // is for rounding.
            CHECK(r.height() > height - main.routines->sizeHintForRow(0) * main.routines->devicePixelRatioF() - 1);
        } else {
            CHECK(std::abs(r.height() - height) <= 1);
        }
    }
}

TEST_CASE("the list shows the ten routines in alphabetical order, each whole") {
    MainWindow main;
    // Required rather than checked, since item(row) returns null for a row the list does not have
    // and the loop below uses it directly.
    REQUIRE(main.routines->count() == 10);
    const QFontMetrics metrics(main.routines->font());
    const int room = main.routines->viewport()->width();
    for (int row = 0; row < 10; ++row) {
        const QString text = main.routines->item(row)->text();
        CHECK(text.toStdString() == kListOrder[static_cast<size_t>(row)]);
        CAPTURE(text.toStdString());
        CHECK(metrics.horizontalAdvance(text) < room);
    }
}

TEST_CASE("Tab walks the controls in table order, from Quit to Print Routine and round") {
    MainWindow main;
    // The walk needs a fixed start. From the text box, six Tabs pass the five other stops and come
    // back to it; the picture is no stop.
    main.rouTxt->setFocus();
    // Print comes after Command3 although it stands above Command2 on the screen, so the order
    // cannot be had from the positions.
    const char* order[] = {"Routines", "Command1", "Command2", "Command3", "Print", "rouTxt"};
    for (const char* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Each key goes to whatever has the focus at that moment, so a step that lost it would
        // leave the next one without a receiver. The test stops here instead.
        REQUIRE(QApplication::focusWidget() != nullptr);
        CHECK(QApplication::focusWidget()->objectName().toStdString() == next);
    }
    // Tabbing into the list selects nothing, so nothing is loaded.
    CHECK(main.routines->selectedItems().isEmpty());
    CHECK(main.Text() == "Dravik: www.drv.example\r\n");
}

TEST_CASE("moving through the list with the keys loads each entry's own file") {
    MainWindow main;
    main.routines->setFocus();
    for (int row = 0; row < 10; ++row) {
        // Nothing is selected at first, so Home gives a definite start at row 0; from there each
        // Down moves one row, and nine of them reach row 9.
        QTest::keyClick(main.routines, row == 0 ? Qt::Key_Home : Qt::Key_Down);
        // The entry is read through the platform's ListBox, as the program's side sees it, and not
        // from the widget. This checks that the two agree while the keys move the selection.
        const std::string picked = main.form.Window().Take<quarvel::platform::ListBox>("Routines").Text();
        CHECK(picked == kListOrder[static_cast<size_t>(row)]);
        const auto entry = quarvel::FindRoutine(picked);
        REQUIRE(entry.has_value());
        CHECK(main.Text() == RoutineFileText(*entry));
    }
    CHECK(main.desktop.messages.empty());
}

TEST_CASE("a click loads, a second click on the same entry reads the file again, an edit is lost") {
    MainWindow main;
    main.Pick("De to OP1");
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));

    // The entry is already selected when it is picked again, so a handler that acted only on a
    // changed selection would leave the old text standing. The new content on disk makes the
    // second reading visible.
    main.folder.Write("De.txt", "changed on disk\n");
    main.Pick("De to OP1");
    CHECK(main.Text() == "changed on disk\n");

    main.rouTxt->setFocus();
    QTest::keyClicks(main.rouTxt, "my own edit");
    // Shows that the typing did reach the box; without it, the loss of the edit checked below
    // would prove nothing.
    CHECK(main.Text().find("my own edit") != std::string::npos);
    main.Pick("OP1 to De");
    CHECK(main.Text() == RoutineFileText({"OP1 to De", "OP1.txt"}));
    main.Pick("De to OP1");
    // Coming back shows the file as it was last written on disk: the edit was neither kept in
    // memory nor saved to the file.
    CHECK(main.Text() == "changed on disk\n");
}

TEST_CASE("the text box gives back its text with the loaded file's line breaks") {
    // Two rules are checked. Text nobody has edited comes back exactly as read, mixed breaks
    // included; once edited, all its breaks take the form of the first one in the file. A file
    // with no break at all gets LF.
    struct Case {
        std::string name;
        std::string file;
        int lines;              // as shown
        std::string afterEdit;  // after typing X, Return, Y at the end
    };
    // A break at the end opens one more, empty line, so two lines that each end in a break count
    // as 3. In the mixed case the first break is CR LF, so after typing, the LF and the lone CR
    // come back as CR LF too. The NUL case needs the s suffix, as a plain literal would end at the
    // NUL when made into a string.
    const Case cases[] = {
        {"CR LF", "ld a,5\r\nret\r\n", 3, "ld a,5\r\nret\r\nX\r\nY"},
        {"LF", "ld a,5\nret\n", 3, "ld a,5\nret\nX\nY"},
        {"lone CR", "ld a,5\rret\r", 3, "ld a,5\rret\rX\rY"},
        {"no final break", "ld a,5\r\nret", 2, "ld a,5\r\nretX\r\nY"},
        {"mixed, the first break rules", "a\r\nb\nc\rd", 4, "a\r\nb\r\nc\r\ndX\r\nY"},
        {"NUL kept", "a\0b\r\n"s, 2, "a\0b\r\nX\r\nY"s},
        {"markup stays text", "<b>ld</b> &amp;\n", 2, "<b>ld</b> &amp;\nX\nY"},
        {"no break at all", "ret", 1, "retX\nY"},
        {"empty", "", 1, "X\nY"},
    };
    MainWindow main;
    // One window serves all the cases, and the same entry is picked each time. A break style left
    // over from the file before would show, for instance when LF follows CR LF.
    for (const Case& c : cases) {
        INFO(c.name);
        main.folder.Write("rand.txt", c.file);
        main.Pick("Random Number");
        CHECK(main.Text() == c.file);
        CHECK(main.rouTxt->blockCount() == c.lines);

        main.rouTxt->setFocus();
        // Ctrl+End puts the cursor behind the last character, so where the file ends in a break
        // the X starts a new line, and where it does not, the X joins the last one, as in "retX".
        QTest::keyClick(main.rouTxt, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(main.rouTxt, "X");
        QTest::keyClick(main.rouTxt, Qt::Key_Return);
        QTest::keyClicks(main.rouTxt, "Y");
        CHECK(main.Text() == c.afterEdit);
    }
}

TEST_CASE("a routine file that cannot be read is reported, and nothing else changes") {
    MainWindow main;
    main.Pick("De to OP1");
    const std::string before = RoutineFileText({"De to OP1", "De.txt"});
    REQUIRE(main.Text() == before);

    // The names are relative, so the files are taken from the current folder, the one the program
    // reads from and names in its message.
    std::filesystem::remove("Num.txt");
    std::filesystem::remove("Large.txt");
    // A folder by the file's name exists but cannot be read as a file. That tells error 75 from
    // error 53, which is for a name that is not there.
    std::filesystem::create_directory("Large.txt");
    struct Case {
        const char* routine;
        const char* start;
        const char* file;
    };
    const Case cases[] = {
        {"Numeric Input", "Run-time error '53':\n\nFile not found: \"Num.txt\" in the folder \"", "Num.txt"},
        {"Brumm's Large Sprite Routine",
         "Run-time error '75':\n\nPath/File access error: \"Large.txt\" in the folder \"", "Large.txt"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.file);
        main.desktop.messages.clear();
        main.Pick(c.routine);
        REQUIRE(main.desktop.messages.size() == 1);
        const auto& message = main.desktop.messages[0];
        CHECK(message.title == "Quarvel");
        // rfind with position 0 looks at the start only, so this asks whether the prompt begins
        // with the text. The rest holds the folder, which is checked separately below.
        CHECK(message.prompt.rfind(c.start, 0) == 0);
        CHECK(message.prompt.find(main.folder.Path().string()) != std::string::npos);
        CHECK(main.Text() == before);
        // A failed load must not count as an edit either: the document stays unmodified, as the
        // last good load left it.
        CHECK(main.rouTxt->document()->isModified() == false);
    }

    // The program goes on: the next pick works.
    main.desktop.messages.clear();
    main.Pick("Random Number");
    CHECK(main.Text() == RoutineFileText({"Random Number", "rand.txt"}));
    CHECK(main.desktop.messages.empty());
}

TEST_CASE("started from a folder without the files, a pick reports error 53 naming the folder as typed") {
    MainWindow main(false);
    // The folder's name looks like markup, so a message that dropped or escaped the tag would no
    // longer contain the name as it is.
    std::filesystem::create_directory("<b>routines");
    // The folder changes after the window is built, so the message can only be right if the
    // current folder is asked for at the time of the pick.
    std::filesystem::current_path("<b>routines");
    main.Pick("Brumm's Large Sprite Routine");
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].prompt.find("\"Large.txt\"") != std::string::npos);
    CHECK(main.desktop.messages[0].prompt.find("<b>routines\"") != std::string::npos);
    CHECK(main.Text() == "Dravik: www.drv.example\r\n");
}

TEST_CASE("the error message box is modal, plain text, titled, with one OK button and no icon") {
    quarvel::platform::qt::QtDesktop desktop;
    // Another window of the program's, which takes no click while the box is open.
    QPushButton other("other");
    other.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    bool inspected = false;
    // Set before the box opens: RunHandler does not return until the box is closed, so the checks
    // have to run inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QMessageBox*>(window); shown != nullptr && shown->isVisible()) box = shown;
        }
        REQUIRE(box != nullptr);
        CHECK(box->windowTitle() == "Quarvel");
        CHECK(box->text() == "Run-time error '53':\n\n<b>not bold</b>");
        CHECK(box->textFormat() == Qt::PlainText);
        CHECK(box->icon() == QMessageBox::NoIcon);
        CHECK(box->button(QMessageBox::Ok)->icon().isNull());
        CHECK(box->buttons().size() == 1);
        CHECK(box->standardButtons() == QMessageBox::Ok);
        // Modal as the program needs it: the other windows take no input.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
        CHECK(otherClicks == 0);
        inspected = true;
        // Last in the callback, since this closes the box and lets RunHandler return. All that
        // needs the box open has to come before it.
        box->button(QMessageBox::Ok)->click();
    });
    // RunHandler catches the RuntimeError and shows it: the number goes into the first line, and
    // the detail follows after an empty one. The tags in the detail show that it is not taken as
    // rich text.
    quarvel::platform::RunHandler(desktop, [] { throw quarvel::RuntimeError(53, "<b>not bold</b>"); });
    // The checks sit in a callback, so a box that never ran its loop would skip them without a
    // sound; this makes that a failure.
    CHECK(inspected);
    // Closed, the box leaves the other windows as they were.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
    CHECK(otherClicks == 1);
}

TEST_CASE("resizing the window moves and sizes nothing") {
    MainWindow main;
    std::vector<QRect> before;
    // Direct children only, which are the controls themselves; scroll bars and viewports inside
    // them are left out. The list is taken once, so its order matches the rectangles in before.
    const QList<QWidget*> children = main.widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) before.push_back(child->geometry());
    // Both directions are tried: 900 by 800 leaves room around the 408 by 461 layout, and 200 by
    // 150 cuts into it. A control tied to an edge, or sized by a Qt layout, would move in one or
    // the other.
    main.widget->resize(900, 800);
    QApplication::processEvents();
    CHECK(main.widget->size() == QSize(900, 800));
    for (size_t i = 0; i < before.size(); ++i) CHECK(children[static_cast<qsizetype>(i)]->geometry() == before[i]);
    main.widget->resize(200, 150);
    QApplication::processEvents();
    for (size_t i = 0; i < before.size(); ++i) CHECK(children[static_cast<qsizetype>(i)]->geometry() == before[i]);
}

TEST_CASE("the program ends with code 0 by Quit, by Alt+Q and by closing the main window") {
    struct Case {
        std::string name;
        std::function<void(MainWindow&)> end;
    };
    const Case cases[] = {
        {"Quit clicked", [](MainWindow& m) { m.Control<QPushButton>("Command3")->click(); }},
        {"Alt+Q", [](MainWindow& m) { QTest::keyClick(m.widget, Qt::Key_Q, Qt::AltModifier); }},
        {"main window closed while the About window is open",
         [](MainWindow& m) {
             m.Press("Command2");
             const QWidgetList windows = QApplication::topLevelWidgets();
             REQUIRE(std::any_of(windows.begin(), windows.end(),
                                 [](QWidget* w) { return w->objectName() == "Form2" && w->isVisible(); }));
             // About is still visible here, so an ending that waited for the last window to close
             // would leave the loop running.
             m.widget->close();
         }},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        MainWindow main;
        bool ended = false;
        // Queued before Run starts the loop, so it is carried out as soon as the loop runs. Ending
        // the program before the loop had begun would test something else.
        QTimer::singleShot(0, [&] {
            c.end(main);
            // Quit is the last thing that acts: a click behind it starts nothing.
            main.Control<QPushButton>("Command1")->click();
            ended = true;
        });
        // A stray second loop would hang here; the test's timeout catches that.
        const int code = main.desktop.Run(main.form.Window());
        CHECK(ended);
        CHECK(code == 0);
        // The click on Command1 after the end would have brought a confirmation; an empty list
        // shows that it did not act.
        CHECK(main.desktop.messages.empty());
    }
}

TEST_CASE("Add to Clip Board copies the whole text, leaves it selected and confirms") {
    struct Case {
        std::string name;
        std::string file;                       // loaded from Random Number's file; empty: nothing loaded
        std::function<void(MainWindow&)> edit;  // what the user does to the text before copying
        std::string copied;
    };
    // Return at the end adds a break in the file's own style. For "; r\r\n\tret\r\n" the text then
    // ends in two CR LF pairs followed by "call mine".
    const auto typeAtEnd = [](MainWindow& m) {
        m.rouTxt->setFocus();
        QTest::keyClick(m.rouTxt, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(m.rouTxt, Qt::Key_Return);
        QTest::keyClicks(m.rouTxt, "call mine");
    };
    // An empty file name field would not do for the emptied case, since it means that nothing is
    // loaded. That case loads a short text and then clears it through Type, so the copy has to put
    // an empty text on the clipboard.
    const Case cases[] = {
        {"banner line, nothing loaded", "", nullptr, "Dravik: www.drv.example\r\n"},
        {"routine with CR LF", "; r\r\n\tret\r\n", nullptr, "; r\r\n\tret\r\n"},
        {"routine with LF", "; r\n\tret\n", nullptr, "; r\n\tret\n"},
        {"mixed breaks, unedited, exactly as read", "a\r\nb\nc", nullptr, "a\r\nb\nc"},
        {"edited by the user, in the file's style", "; r\r\n\tret\r\n", typeAtEnd, "; r\r\n\tret\r\n\r\ncall mine"},
        {"emptied by the user", "; r\r\n", [](MainWindow& m) { m.Type(""); }, ""},
        {"typed over", "; r\r\n", [](MainWindow& m) { m.Type("<b>mine</b> \u00e9"); }, "<b>mine</b> \xc3\xa9"},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        MainWindow main;
        if (!c.file.empty()) {
            main.folder.Write("rand.txt", c.file);
            main.Pick("Random Number");
        }
        // A case with nullptr holds an empty std::function, and calling that would throw.
        if (c.edit) c.edit(main);
        // A known text that none of the cases copies. If the button did nothing, "before" would
        // still be there, which matters most where the copied text is empty.
        QGuiApplication::clipboard()->setText("before");

        main.Press("Command1");

        CHECK(QGuiApplication::clipboard()->text().toStdString() == c.copied);
        REQUIRE(main.desktop.messages.size() == 1);
        CHECK(main.desktop.messages[0].prompt == "Routine has been added");
        CHECK(main.desktop.messages[0].title == "Clip Borad");
        const QTextCursor cursor = main.rouTxt->textCursor();
        CHECK(cursor.selectionStart() == 0);
        // characterCount includes the final paragraph end, which is no part of the text and cannot
        // be selected. An emptied box counts 1, so its selection ends at 0.
        CHECK(cursor.selectionEnd() == main.rouTxt->document()->characterCount() - 1);
        CHECK(main.Text() == c.copied);
    }
}

TEST_CASE("an access key acts at once, before the keys typed behind it") {
    // Down right behind Alt+A, with no event loop between them: what is
    // copied must be the routine picked before Down.
    MainWindow main;
    main.Pick("Brumm's Large Sprite Routine");
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(main.widget, Qt::Key_A, Qt::AltModifier);
    // De to OP1 comes right after the entry picked above, so if the click were put off, Down would
    // load De.txt first and the copy would hold the wrong routine.
    QTest::keyClick(main.routines, Qt::Key_Down);
    QTest::qWait(300);  // Qt's own animated click would come now
    CHECK(QGuiApplication::clipboard()->text().toStdString() ==
          RoutineFileText({"Brumm's Large Sprite Routine", "Large.txt"}));
    // One message and no more: a second, delayed click from the same key would have added another
    // during the wait.
    CHECK(main.desktop.messages.size() == 1);
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));  // Down picked after
}

TEST_CASE("a key the window system gives before Qt has caught up with it acts where it would have gone") {
    // Qt keeps a window it has hidden as its focus window, as Qt on Wayland
    // lags behind the compositor: a key then comes to a window Qt does not
    // count active, or to a window Qt has hidden. With About open and Qt's
    // focus there, a key the window system gives the main window is the
    // main window's.
    enum class Focus { OnHidden, OnAbout };
    // What is picked at the start is always the large sprite routine, so in the Alt+A cases picked
    // names the entry already shown, and in the Down cases the one after it.
    struct Case {
        std::string name;
        Focus focus;
        bool toHidden;  // typed to the window just hidden, not to the main window
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool copies;         // Alt+A: copied and confirmed
        const char* picked;  // what the list shows after
    };
    const Case cases[] = {
        {"Alt+A to the main window", Focus::OnHidden, false, Qt::Key_A, Qt::AltModifier, true,
         "Brumm's Large Sprite Routine"},
        {"Down to the main window", Focus::OnHidden, false, Qt::Key_Down, Qt::NoModifier, false, "De to OP1"},
        {"Down to a window just closed", Focus::OnHidden, true, Qt::Key_Down, Qt::NoModifier, false, "De to OP1"},
        {"Alt+A to a window just closed", Focus::OnHidden, true, Qt::Key_A, Qt::AltModifier, true,
         "Brumm's Large Sprite Routine"},
        {"Down to the main window, About active", Focus::OnAbout, false, Qt::Key_Down, Qt::NoModifier, false,
         "De to OP1"},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        MainWindow main;
        main.Pick("Brumm's Large Sprite Routine");
        QGuiApplication::clipboard()->setText("before");
        QWidget closed;
        // The window has to be exposed before it is hidden, or Qt might never have made it its
        // focus window, and the lag would not arise.
        if (c.focus == Focus::OnHidden) {
            closed.show();
            REQUIRE(QTest::qWaitForWindowExposed(&closed));
            closed.hide();
        } else {
            main.Press("Command2");
            main.routines->setFocus();  // the main window's, for when it is active again
        }
        QTest::qWait(20);
        // The condition the test is about: Qt's focus window is not the main window. Were it the
        // main window, the key would take the ordinary way and the case would prove nothing.
        REQUIRE(QGuiApplication::focusWindow() != main.widget->windowHandle());
        // Typed to a QWindow, the key enters as if from the window system and Qt has to find its
        // receiver. The overload for a widget names the receiver, which would pass over the part
        // tested here.
        QTest::keyClick(c.toHidden ? closed.windowHandle() : main.widget->windowHandle(), c.key, c.modifiers);
        const std::string picked = RoutineFileText(*quarvel::FindRoutine(c.picked));
        CHECK(QTest::qWaitFor([&] { return main.Text() == picked; }, 10000));
        if (c.copies) {
            // After Alt+A the text wait above is met at once, as the entry was already shown, so
            // the message needs a wait of its own before the clipboard is read.
            CHECK(QTest::qWaitFor([&] { return main.desktop.messages.size() == 1; }, 10000));
            CHECK(QGuiApplication::clipboard()->text().toStdString() == picked);
        } else {
            // Nothing can be waited for when nothing should happen, so a stray copy is given 50 ms
            // to show itself.
            QTest::qWait(50);
            CHECK(main.desktop.messages.empty());
        }
    }
}

TEST_CASE("a key typed to the text box's menu before Qt has caught up with it acts in the menu") {
    MainWindow main;
    main.Type("");
    QGuiApplication::clipboard()->setText("\tld a,b\n");
    // The menu runs its own loop inside sendEvent, so openMenu returns only when it has closed.
    // Whatever acts in the menu must be set on a timer before the call.
    const auto openMenu = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), main.rouTxt->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(main.rouTxt->viewport(), &event);
    };
    // A menu opened and closed: Qt's focus is on no window yet, and the text
    // box has the focus again, when the next menu opens and its Paste is
    // chosen by its key as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget* menu = QApplication::activePopupWidget(); menu != nullptr) menu->close();
    });
    openMenu();
    quarvel::platform::qt::MakeActiveWindow(main.widget);  // as a key held meanwhile made it
    bool strayKey = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;  // strayKey stays false
        const QWindow* focus = QGuiApplication::focusWindow();
        // Records that Qt's focus was on no window, or on a hidden one, when the key was typed.
        // The REQUIRE at the end rejects a run in which that state did not come about.
        strayKey = focus == nullptr || !focus->isVisible();
        QTest::keyClick(menu->windowHandle(), Qt::Key_P);
        // Closes the menu if the key did not, or openMenu would not return. With the menu as the
        // timer's context, the call is dropped if the menu is destroyed first.
        QTimer::singleShot(100, menu, [menu] { menu->close(); });
    });
    openMenu();
    REQUIRE(strayKey);
    CHECK(main.Text() == "\tld a,b\r\n");
}

TEST_CASE("a key typed to About while an action runs acts in About once it has ended") {
    MainWindow main;
    main.Pick("De to OP1");
    main.Press("Command2");
    QWidget* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "Form2" && window->isVisible()) about = window;
    }
    REQUIRE(about != nullptr);
    // The main window has the focus again; Space is typed to About (to its
    // Close button) while the copy's confirmation is open.
    quarvel::platform::qt::MakeActiveWindow(main.widget);
    // Activation can arrive later through events, and the copy has to start from the main window,
    // so the test waits for it.
    REQUIRE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.widget; }, 10000));
    // Runs inside Press, while the confirmation is showing. It has to be taken away afterwards, or
    // the next message would type the key again.
    main.desktop.whileShowing = [&] { QTest::keyClick(about->windowHandle(), Qt::Key_Space); };
    main.Press("Command1");
    main.desktop.whileShowing = nullptr;
    CHECK(about->isVisible());  // held while the action ran
    // The key is delivered after the action, from the event loop, so it is waited for. That the
    // window was still visible just before shows that the key was kept back and not lost.
    CHECK(QTest::qWaitFor([&] { return !about->isVisible(); }, 10000));
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));
}

TEST_CASE("one thing at a time: a click that comes while another's handler runs starts nothing") {
    MainWindow main;
    main.Pick("De to OP1");
    // Counts Form2 only while visible, so a window of that name that exists but is hidden does not
    // pass for an open About.
    const auto aboutShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](QWidget* w) { return w->objectName() == "Form2" && w->isVisible(); });
    };
    // As a screen reader's "press" can, while the confirmation is open.
    main.desktop.whileShowing = [&] { main.Control<QPushButton>("Command2")->click(); };
    main.Press("Command1");
    main.desktop.whileShowing = nullptr;
    CHECK_FALSE(aboutShown());
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].prompt == "Routine has been added");

    // Once it has ended, the next click acts.
    main.Control<QPushButton>("Command2")->click();
    CHECK(aboutShown());
}

TEST_CASE("a paste into the text box, by key or its menu, takes the clipboard's plain text") {
    struct Case {
        std::string name;
        std::function<void(MainWindow&)> paste;
    };
    const Case cases[] = {
        {"Ctrl+V", [](MainWindow& m) { QTest::keyClick(m.rouTxt, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](MainWindow& m) { QTest::keyClick(m.rouTxt, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the menu's Paste",
         [](MainWindow& m) {
             bool chosen = false;
             // The menu, once it shows: its Paste chosen, then closed.
             QTimer watch;
             // The menu does not exist yet when the timer starts, so it is looked for every 20 ms.
             // The timer is stopped at the first find, so that one menu is handled once.
             watch.setInterval(20);
             QObject::connect(&watch, &QTimer::timeout, [&] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 if (menu == nullptr) return;
                 watch.stop();
                 for (QAction* action : menu->actions()) {
                     // Found by the name Qt gives the action, not by its caption, which carries an
                     // access key and may be translated.
                     if (action->objectName() != "edit-paste") continue;
                     action->trigger();
                     chosen = true;
                 }
                 menu->close();
             });
             watch.start();
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m.rouTxt->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(m.rouTxt->viewport(), &event);
             // Says only that the menu had a Paste action. Whether it pasted is judged by the
             // caller from the text, as the same function also runs with nothing to paste.
             CHECK(chosen);
         }},
        {"the menu's Paste, by its key",
         [](MainWindow& m) {
             // The key as the window system gives it, to the menu's window.
             QTimer watch;
             watch.setInterval(20);
             bool typed = false;
             QObject::connect(&watch, &QTimer::timeout, [&] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 if (menu == nullptr) return;
                 watch.stop();
                 QTest::keyClick(menu->windowHandle(), Qt::Key_P);
                 typed = true;
                 // With nothing to paste, Paste is disabled and the menu stays.
                 QTimer::singleShot(100, menu, [menu] { menu->close(); });
             });
             watch.start();
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m.rouTxt->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(m.rouTxt->viewport(), &event);
             CHECK(typed);
         }},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        MainWindow main;
        main.Type("");
        // The clipboard takes ownership of the data, so it is made with new and not deleted here;
        // a new object is needed for each call.
        auto* data = new QMimeData;
        data->setText("\tld a,\u00e9\n");
        // HTML is offered beside the text, so a box that preferred rich content would show "rich"
        // and not the line with the tab.
        data->setHtml("<b>rich</b>");
        QGuiApplication::clipboard()->setMimeData(data);
        c.paste(main);
        // In the line breaks of the text the box was given, the banner line's.
        CHECK(main.Text() == "\tld a,\xc3\xa9\r\n");

        // A clipboard with no text on it (empty, or a picture alone) pastes
        // nothing: the selection stays as it was.
        for (const bool picture : {false, true}) {
            CAPTURE(picture);
            auto* nothing = new QMimeData;
            if (picture) nothing->setImageData(QImage(4, 4, QImage::Format_RGB32));
            QGuiApplication::clipboard()->setMimeData(nothing);
            // With everything selected, a paste of an empty text would wipe the box. Text left as
            // it was shows that nothing was pasted at all.
            main.rouTxt->selectAll();
            c.paste(main);
            CHECK(main.Text() == "\tld a,\xc3\xa9\r\n");
        }
    }
}

TEST_CASE("a clipboard that cannot be set is reported, with no confirmation and the text kept") {
    MainWindow main;
    main.Pick("De to OP1");
    main.desktop.clipboardFails = true;
    QGuiApplication::clipboard()->setText("before");
    main.Press("Command1");
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].title == "Quarvel");
    CHECK(main.desktop.messages[0].prompt.rfind("Run-time error '521':\n\nCan't open Clipboard", 0) == 0);
    // The failed copy leaves the clipboard's old content, so this and the missing confirmation
    // agree that nothing was copied.
    CHECK(QGuiApplication::clipboard()->text() == "before");
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));

    // Once the clipboard works again, so does the button.
    main.desktop.clipboardFails = false;
    main.desktop.messages.clear();
    main.Press("Command1");
    CHECK(QGuiApplication::clipboard()->text().toStdString() == RoutineFileText({"De to OP1", "De.txt"}));
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].title == "Clip Borad");
}

TEST_CASE("a handler for a control the window lacks, or one that never clicks, is a fault when the window is built") {
    quarvel::platform::qt::QtDesktop desktop;
    struct Case {
        const char* name;
        const char* says;
    };
    // Both ways to go wrong: a name with no control in the table, and a control that exists but is
    // of a kind with no click.
    const Case cases[] = {
        {"Comand1", "a handler is given for Comand1, which no control is named"},
        {"rouTxt", "a handler is given for rouTxt, which never clicks"},
        {"Picture1", "a handler is given for Picture1, which never clicks"},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        CHECK_THROWS_WITH_AS(desktop.NewWindow(quarvel::Form1::Layout(), {{c.name, [] {}}}), c.says, std::logic_error);
        // Nothing of the window is left.
        for (QWidget* window : QApplication::topLevelWidgets()) CHECK(window->objectName() != "Form1");
    }
    // Not every control needs a handler, and a list counts as one that clicks, as Routines does
    // here beside the Print button.
    CHECK_NOTHROW(desktop.NewWindow(quarvel::Form1::Layout(), {{"Routines", [] {}}, {"Print", [] {}}}));
}

TEST_CASE("a control is taken by its name and kind; another kind or a name the window lacks says so") {
    MainWindow main;
    struct Case {
        const char* name;
        std::function<void()> take;
        const char* says;
    };
    // Take checks the kind at run time, and its message names both the kind found and the kind
    // asked for. The name is looked up first, so a misspelt one reports only that.
    const Case cases[] = {
        {"a picture as a label", [&] { main.form.Window().Take<quarvel::platform::Label>("Picture1"); },
         "Picture1 is a picture box, not a label"},
        {"a list as a text box", [&] { main.form.Window().Take<quarvel::platform::TextBox>("Routines"); },
         "Routines is a list box, not a text box"},
        {"a misspelt name", [&] { main.form.Window().Take<quarvel::platform::TextBox>("rouText"); },
         "no control named rouText"},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        CHECK_THROWS_WITH_AS(c.take(), c.says, std::logic_error);
    }
    quarvel::platform::PushButton& button = main.form.Window().Take<quarvel::platform::PushButton>("Command1");
    // The ampersand that marks the access key is part of the caption: it goes into the widget and
    // comes back from Caption() unchanged.
    button.SetCaption("&Copy");
    CHECK(main.Control<QPushButton>("Command1")->text() == "&Copy");
    CHECK(button.Caption() == "&Copy");
}

TEST_CASE("x11: a clipboard the X server keeps from the program is error 521, with no confirmation") {
    // Run by CTest under a real X server. X refuses a selection to a program
    // whose request is older than the last change of its owner: here another
    // program takes the clipboard after every event this one has seen, and a
    // click that is no X event brings no newer time.
    if (QGuiApplication::platformName() != "xcb") {
        MESSAGE("skipped: needs an X server (CTest runs it under Xvfb)");
        return;
    }
    MainWindow main;
    main.Pick("De to OP1");
    // Lets the program handle the events it still has, so that the last X time it knows lies
    // before the other program takes the clipboard. The shell command after it blocks, with no
    // event loop running, so no newer time comes in.
    QTest::qWait(300);
    // Taken, and seen to be taken, without this program looking at its events.
    REQUIRE(std::system("printf 'taken by another program' | xclip -i -selection clipboard && "
                        "for i in $(seq 50); do [ \"$(xclip -o -selection clipboard 2>/dev/null)\" = "
                        "'taken by another program' ] && exit 0; sleep 0.1; done; exit 1") == 0);
    main.Press("Command1");
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].title == "Quarvel");
    CHECK(main.desktop.messages[0].prompt.rfind("Run-time error '521':\n\nCan't open Clipboard", 0) == 0);
    CHECK(QGuiApplication::clipboard()->text() == "taken by another program");
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));
}

TEST_CASE("x11: a copy is kept to 4 MiB of UTF-8, however few letters it has; over it, error 521") {
    if (QGuiApplication::platformName() != "xcb") {
        MESSAGE("skipped: needs an X server (CTest runs it under Xvfb)");
        return;
    }
    struct Case {
        int euros;  // each three bytes of UTF-8, one letter
        std::string tail;
        bool kept;
    };
    // The limit is counted in bytes: 1,398,101 * 3 + 1 = 4,194,304, which is 4 * 1024 * 1024. A
    // second letter makes it 4,194,305, the number the message must give. A limit counted in
    // letters would let both through.
    const Case cases[] = {
        {1398101, "a", true},    // 4,194,304 bytes: the most
        {1398101, "ab", false},  // one byte more, with 1.4 million letters
    };
    for (const Case& c : cases) {
        CAPTURE(c.tail);
        MainWindow main;
        const QString text = QString(c.euros, QChar(0x20AC)) + QString::fromStdString(c.tail);
        // setPlainText leaves the document unmodified, so the mark that makes it count as edited
        // can only be set after it.
        main.rouTxt->setPlainText(text);
        main.rouTxt->document()->setModified(true);  // as if typed or pasted
        QGuiApplication::clipboard()->setText("before");
        main.Press("Command1");
        REQUIRE(main.desktop.messages.size() == 1);
        if (c.kept) {
            CHECK(main.desktop.messages[0].title == "Clip Borad");
            CHECK(QGuiApplication::clipboard()->text() == text);
        } else {
            CHECK(main.desktop.messages[0].prompt.rfind(
                      "Run-time error '521':\n\nCan't open Clipboard: the text is 4194305 bytes long", 0) == 0);
            CHECK(QGuiApplication::clipboard()->text() == "before");
        }
    }
}

TEST_CASE("x11: a program that takes the clipboard back at once makes every copy error 521, never confirmed") {
    if (QGuiApplication::platformName() != "xcb") {
        MESSAGE("skipped: needs an X server (CTest runs it under Xvfb)");
        return;
    }
    MainWindow main;
    main.Pick("De to OP1");
    // The shell starts the client in the background and prints its process number, which is the
    // one line read from the pipe. The client's own output goes to /dev/null so that it cannot mix
    // with that line.
    FILE* thief = popen(QUARVEL_KEEPER_CLIENT " steal >/dev/null & echo $!", "r");
    REQUIRE(thief != nullptr);
    char pid[32] = {};
    REQUIRE(std::fgets(pid, sizeof pid, thief) != nullptr);
    QTest::qWait(300);
    // Repeated, since a race between the two programs might go the right way once by chance; each
    // of the five has to end in the error.
    for (int copy = 0; copy < 5; ++copy) {
        CAPTURE(copy);
        main.desktop.messages.clear();
        main.Press("Command1");
        REQUIRE(main.desktop.messages.size() == 1);
        CHECK(main.desktop.messages[0].title == "Quarvel");
        CHECK(main.desktop.messages[0].prompt.rfind("Run-time error '521':\n\nCan't open Clipboard", 0) == 0);
    }
    // The client runs in the background and does not end with the shell, so it is stopped by its
    // number. The number still carries the line break fgets read, which only ends the command.
    std::system(("kill " + std::string(pid)).c_str());
    pclose(thief);
    // With the thief gone, a copy is a copy again.
    main.desktop.messages.clear();
    main.Press("Command1");
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].title == "Clip Borad");
}

TEST_CASE("screen readers: the windows are named by their captions, every control by its table") {
    MainWindow main;
    CHECK(main.widget->accessibleName() == "Quarvel");
    CHECK(QAccessible::queryAccessibleInterface(main.widget)->role() == QAccessible::Window);
    struct Expected {
        const char* control;
        QString name;
        // Whether the control also has an accessible description. The picture, the text box and
        // the list have one, while the four buttons make do with their names.
        bool described;
    };
    // Names carry no ampersand, unlike the captions: "&Quit" is read as "Quit". The other three
    // controls have no caption, so their names have to come from elsewhere in the table.
    const Expected controls[] = {
        {"Picture1", "Banner", true},      {"rouTxt", "Routine", true},
        {"Routines", "Routines", true},    {"Command1", "Add to Clip Board", false},
        {"Command2", "About", false},      {"Command3", "Quit", false},
        {"Print", "Print Routine", false},
    };
    for (const Expected& c : controls) {
        CAPTURE(c.control);
        const QWidget* widget = main.Control<QWidget>(c.control);
        CHECK(widget->accessibleName() == c.name);
        CHECK(widget->accessibleDescription().isEmpty() == !c.described);
    }
    main.Press("Command2");
    QWidget* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "Form2") about = window;
    REQUIRE(about != nullptr);
    CHECK(about->accessibleName() == "Form2");
    // A dialog, whose labels a screen reader reads as it opens.
    CHECK(QAccessible::queryAccessibleInterface(about)->role() == QAccessible::Dialog);
    for (const quarvel::platform::ControlSpec& row : quarvel::Form2::Layout().controls) {
        CAPTURE(row.name);
        const auto* widget = about->findChild<QWidget*>(QString::fromStdString(row.name));
        REQUIRE(widget != nullptr);
        CHECK_FALSE(widget->accessibleName().isEmpty());
        // A label's text is all it has to say, so its name must be that text word for word; for
        // the other kinds it is enough that there is a name.
        if (std::holds_alternative<quarvel::platform::LabelKind>(row.kind)) {
            CHECK(widget->accessibleName().toStdString() == row.text);
        }
    }
}
