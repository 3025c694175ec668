#pragma once

// The errors the program reports to its user, by number and description:
// raised by the routine library and by the desktop services alike. Each
// error's description is written here once; a message adds to it what went
// wrong (Fail).

#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvel {

// Error numbers as the program reports them to the user.
enum ErrorNumber : int {
    kOutOfMemory = 7,
    kInternalError = 51,
    kFileNotFound = 53,
    kPathFileAccessError = 75,
    kPrinterError = 482,
    kCantOpenClipboard = 521,
};

// The description each number is reported with.
struct ErrorKind {
    ErrorNumber number;
    std::string_view description;
};
inline constexpr ErrorKind kErrors[] = {
    {kOutOfMemory, "Out of memory"},   {kInternalError, "Internal error"},
    {kFileNotFound, "File not found"}, {kPathFileAccessError, "Path/File access error"},
    {kPrinterError, "Printer error"},  {kCantOpenClipboard, "Can't open Clipboard"},
};

// The description of the number, from the table.
constexpr std::string_view Describe(ErrorNumber number) {
    for (const ErrorKind& kind : kErrors) {
        if (kind.number == number) return kind.description;
    }
    return "Internal error";
}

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

// The description of an error: its number's, then what went wrong ("Printer
// error: the printer \"x\" is stopped"); the number's alone when the detail
// is empty. A name of the outside world (a file's, a printer's) goes into
// the detail through ShownInMessage (routines/unicode_text.h).
inline std::string DescriptionOf(ErrorNumber number, std::string_view detail) {
    std::string description(Describe(number));
    if (!detail.empty()) {
        description += ": ";
        description += detail;
    }
    return description;
}

// Raises the error.
[[noreturn]] inline void Fail(ErrorNumber number, std::string_view detail) {
    throw RuntimeError(number, DescriptionOf(number, detail));
}

// Printing failed: error 482, with what went wrong in the printer's words.
// Raised by the print job, each backend's printer and the CUPS module.
[[noreturn]] inline void FailPrinting(std::string_view what) { Fail(kPrinterError, what); }

}  // namespace quarvel
