/*
 * Starts Qt's application object with a message handler of its own in place, so that a failed
 * start ends in one plain line. StartToolkit lends a local list to WhileStarting through a global
 * pointer; the lines gathered there go to standard error after a good start.
 */
#include "platform/qt/qt_startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quarvel::platform::qt {
namespace {

// What the toolkit says while it starts, held back: said once it has
// started, and dropped when it cannot.
std::vector<std::string>* startingSaid = nullptr;
QtMessageHandler toolkitHandler = nullptr;

// With only QT_QPA_PLATFORM=xcb and DISPLAY=:0 set, gives "tried QT_QPA_PLATFORM=xcb, DISPLAY=:0".
std::string Tried() {
    std::string tried;
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr) continue;
        tried += (tried.empty() ? "" : ", ") + std::string(variable) + "=" + value;
    }
    return tried.empty() ? "neither WAYLAND_DISPLAY nor DISPLAY is set" : "tried " + tried;
}

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "quarvel: cannot start: no display could be reached (%s)\n", Tried().c_str());
        // Ends at once, running no destructors or exit handlers: the application object is still
        // half built.
        std::_Exit(1);
    }
    startingSaid->push_back(qFormatLogMessage(type, context, message).toStdString());
}

}  // namespace

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv) {
    std::vector<std::string> said;
    startingSaid = &said;
    toolkitHandler = qInstallMessageHandler(WhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    // Only after the handler is restored, since WhileStarting writes through this pointer
    // unchecked.
    startingSaid = nullptr;
    for (const std::string& line : said) std::fprintf(stderr, "%s\n", line.c_str());
    return application;
}

}  // namespace quarvel::platform::qt
