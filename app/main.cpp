/*
 * Runs the main form on the Qt desktop unless the command line already gave an exit status.
 */
#include <cstdio>

#include "app/command_line.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_startup.h"
#include "ui/main/form1.h"

int main(int argc, char* argv[]) {
    if (const auto answered = quarvel::AnswerCommandLine(argc, argv, stdout, stderr)) return *answered;
    const auto application = quarvel::platform::qt::StartToolkit(argc, argv);
    quarvel::platform::qt::QtDesktop desktop;
    return quarvel::platform::RunProgram(desktop, [&desktop] {
        // Local to the callback, so the form is destroyed before the desktop it was given.
        quarvel::Form1 form1(desktop);
        return desktop.Run(form1.Window());
    });
}
