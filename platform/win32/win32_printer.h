#pragma once

#include <memory>

#include "platform/desktop.h"

namespace platform::win32 {

// The default printer (GetDefaultPrinterW) as a GDI printer DC; error 482
// when there is none or it cannot be opened.
std::unique_ptr<Printer> DefaultGdiPrinter();

}  // namespace platform::win32
