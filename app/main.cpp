#include <QApplication>

#include "platform/qt/qt_desktop.h"
#include "ui/main/form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::qt::QtDesktop desktop;
    return platform::RunProgram(desktop, [&desktop] {
        Form1 form1(desktop);
        return desktop.Run(form1.Window());
    });
}
