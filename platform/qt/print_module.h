#pragma once

#include "platform/cups/print_destination.h"

namespace platform::qt {

// The CUPS module's function, the module loaded on the first call; error 482
// when the module cannot be loaded. On the user-interface thread.
cups::OpenDestinationFunction PrintModule();

}  // namespace platform::qt
