#pragma once

#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/print_job.h"

namespace platform::win32 {

// Keeps the windows alive while a print job runs (see Win32Desktop).
using WaitForJob = std::function<void(PrintProgress&, const std::function<bool()>& ended)>;

// A document for the default printer (GetDefaultPrinterW), error 482 when
// there is none. At EndDoc it is laid out and printed through GDI on a
// thread of its own while `wait` keeps the windows answering; error 482,
// in Windows' own words, when the printer cannot be opened or fails.
std::unique_ptr<Printer> DefaultGdiPrinter(WaitForJob wait);

}  // namespace platform::win32
