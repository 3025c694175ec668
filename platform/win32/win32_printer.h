#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/print_job.h"
#include "platform/win32/win32_handles.h"

namespace quarvel::platform::win32 {

// A document for the default printer (GetDefaultPrinterW), error 482 when
// there is none. At EndDoc it is laid out and printed through GDI, run by
// `job` off the user-interface thread; error 482, in Windows' own words, when
// the printer cannot be opened or fails.
std::unique_ptr<Printer> DefaultGdiPrinter(PrintJob& job);

// One document on a named printer, on one thread (its device context is made
// and used there alone): opened (StartDoc), laid out page by page with each
// page reported, then sent whole (EndDoc) or, when cancelled or dropped,
// abandoned (AbortDoc) with nothing sent. Error 482, in Windows' words, when
// the printer cannot be opened or fails.
class GdiDocument {
public:
    GdiDocument(const std::wstring& printer, std::string text);
    ~GdiDocument();
    GdiDocument(const GdiDocument&) = delete;
    GdiDocument& operator=(const GdiDocument&) = delete;

    // Draws every page, asking before each whether to go on; false when
    // cancelled, the document then abandoned.
    bool LayOut(PrintProgress& progress);
    // Hands the document to the printer, unless it was cancelled by now.
    void Send(PrintProgress& progress);

private:
    void Abandon();
    // Error 482: `before` the printer's name `after`, then Windows' words
    // for `error`; the document abandoned first.
    [[noreturn]] void AbandonAndFail(const char* before, const char* after, unsigned long error);

    OwnedDc dc_;
    bool open_ = false;
    std::string name_, text_;
};

// The text as one document on the printer: laid out, then sent.
void PrintDocument(const std::wstring& printer, const std::string& text, PrintProgress& progress);

}  // namespace quarvel::platform::win32
