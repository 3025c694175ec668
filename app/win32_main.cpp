#include <windows.h>

#include <cstdlib>

#include "platform/win32/win32_desktop.h"
#include "ui/main/form1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    quarvel::platform::win32::Win32Desktop desktop;
    return quarvel::platform::RunProgram(desktop, [&desktop] {
        quarvel::Form1 form1(desktop);
        return desktop.Run(form1.Window());
    });
}

// The program never lets an exception escape (every handler's errors are
// reported), so the standard library's verbose handler for one that does is
// dead weight: with it comes the whole C++ demangler, a fifth of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
