#pragma once

// The main window on Qt's offscreen platform, in a folder of routine files,
// with the message box replaced by a record of what it was asked to show.

#include <doctest/doctest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "errors/runtime_error.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_window.h"
#include "routines/catalog.h"
#include "temp_folder.h"
#include "ui/main/form1.h"

class TestDesktop : public quarvel::platform::qt::QtDesktop {
public:
    struct Message {
        std::string prompt, title;
    };
    std::vector<Message> messages;
    bool clipboardFails = false;  // the window system refuses the clipboard
    int endings = 0;              // times the program was told to end

    void EndProgramImpl() override {
        ++endings;
        QtDesktop::EndProgramImpl();
    }

    // What happens while a message is shown, as if it were open.
    std::function<void()> whileShowing;

    void ShowMessageImpl(std::string_view prompt, std::string_view title) override {
        messages.push_back({std::string(prompt), std::string(title)});
        if (whileShowing) whileShowing();
    }

    void SetClipboardTextImpl(std::string_view text) override {
        if (clipboardFails) {
            throw quarvel::RuntimeError(quarvel::kCantOpenClipboard, "Can't open Clipboard: refused in this test");
        }
        QtDesktop::SetClipboardTextImpl(text);
    }
};

// The text each routine file holds in these tests.
inline std::string RoutineFileText(const quarvel::RoutineEntry& entry) {
    return "; " + std::string(entry.FileName) + "\r\n; " + std::string(entry.DisplayName) + "\r\n\tret\r\n";
}

inline const std::vector<std::string> kListOrder = {
    "Brumm's Large Sprite Routine",
    "De to OP1",
    "Detect Program",
    "Ditmo Sprite Routine",
    "Fast Buffer copy Routine",
    "Kestrin Find Pixel Routine",
    "Numeric Input",
    "OP1 to De",
    "Random Number",
    "String Input",
};

// A main window, shown and active, in a folder holding the ten routine files.
struct MainWindow {
    TempFolder folder;
    TestDesktop desktop;
    quarvel::Form1 form{desktop};
    QWidget* widget = nullptr;
    QListWidget* routines = nullptr;
    QPlainTextEdit* rouTxt = nullptr;

    explicit MainWindow(bool withFiles = true) {
        if (withFiles) {
            for (const auto& entry : quarvel::RoutineCatalog) folder.Write(entry.FileName, RoutineFileText(entry));
        }
        widget = dynamic_cast<quarvel::platform::qt::QtWindow&>(form.Window()).Widget();
        routines = Control<QListWidget>("Routines");
        rouTxt = Control<QPlainTextEdit>("rouTxt");
        desktop.SetMainWidget(widget);
        form.Window().Show();
        widget->activateWindow();
        REQUIRE(QTest::qWaitForWindowActive(widget));
    }

    template <typename T>
    T* Control(const char* name) const {
        T* control = widget->findChild<T*>(name);
        REQUIRE_MESSAGE(control != nullptr, name);
        return control;
    }

    // The routine text as the window's code reads it.
    std::string Text() { return form.Window().Take<quarvel::platform::TextBox>("rouTxt").Text(); }

    // Picks the routine of this name in the list, with the mouse.
    void Pick(const std::string& name) {
        const QList<QListWidgetItem*> found = routines->findItems(QString::fromStdString(name), Qt::MatchExactly);
        REQUIRE_MESSAGE(found.size() == 1, name);
        const QRect rect = routines->visualItemRect(found.front());
        QTest::mouseClick(routines->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Presses a button of the main window with the mouse.
    void Press(const char* button) { QTest::mouseClick(Control<QWidget>(button), Qt::LeftButton); }

    // Replaces the text box's text as if the user had typed it.
    void Type(const QString& text) {
        rouTxt->setFocus();
        rouTxt->selectAll();
        QTest::keyClick(rouTxt, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(rouTxt, QString(c));
            } else {  // no key of its own: as a keyboard layout or input method delivers it
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(rouTxt, &press);
            }
        }
    }
};
