#pragma once

#include <QApplication>
#include <memory>

namespace quarvel::platform::qt {

// The toolkit, started on the desktop the environment names. Where no
// display can be reached (neither WAYLAND_DISPLAY nor DISPLAY set, or none
// that answers), the program says so in one line, naming what it tried, and
// ends with exit status 1, where the toolkit would abort.
std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv);

}  // namespace quarvel::platform::qt
