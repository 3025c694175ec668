#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_startup.h"
#include "ui/main/form1.h"

int main(int argc, char* argv[]) {
    const auto application = platform::qt::StartToolkit(argc, argv);
    platform::qt::QtDesktop desktop;
    return platform::RunProgram(desktop, [&desktop] {
        Form1 form1(desktop);
        return desktop.Run(form1.Window());
    });
}
