// Quarvel's own start, as app/main.cpp makes it, with the first paint of its
// main window reported (first_paint.h).

#include <QApplication>

#include "first_paint.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_window.h"
#include "ui/main/form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    quarvel::platform::qt::QtDesktop desktop;
    FirstPaint probe;
    return quarvel::platform::RunProgram(desktop, [&] {
        quarvel::Form1 form1(desktop);
        dynamic_cast<quarvel::platform::qt::QtWindow&>(form1.Window()).Widget()->installEventFilter(&probe);
        return desktop.Run(form1.Window());
    });
}
