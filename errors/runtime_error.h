#pragma once

// The errors the program reports to its user, by number and description:
// raised by the routine library and by the desktop services alike.

#include <stdexcept>
#include <string>

namespace quarvel {

// Error numbers as the program reports them to the user.
enum ErrorNumber : int {
    kOutOfMemory = 7,
    kFileNotFound = 53,
    kPathFileAccessError = 75,
    kPrinterError = 482,
    kCantOpenClipboard = 521,
};

// An error raised by an operation and reported to the user by number and
// description. The description is UTF-8 text.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}

    int Number() const noexcept { return number_; }
    std::string Description() const { return what(); }

private:
    int number_;
};

// Printing failed: error 482, with what went wrong in the printer's words.
// Raised by the print job, each backend's printer and the CUPS module.
[[noreturn]] inline void FailPrinting(const std::string& what) {
    throw RuntimeError(kPrinterError, "Printer error: " + what);
}

}  // namespace quarvel
