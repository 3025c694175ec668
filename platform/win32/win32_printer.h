#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/print_job.h"

namespace platform::win32 {

// A document for the default printer (GetDefaultPrinterW), error 482 when
// there is none. At EndDoc it is laid out and printed through GDI, run by
// `job` off the user-interface thread; error 482, in Windows' own words, when
// the printer cannot be opened or fails.
std::unique_ptr<Printer> DefaultGdiPrinter(PrintJob& job);

}  // namespace platform::win32
