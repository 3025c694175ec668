#pragma once

// The program's side of the CUPS module: loading it (dlopen) from the first
// of the places given that holds it.

#include <string>
#include <vector>

#include "platform/cups/print_destination.h"

namespace quarvel::platform::cups {

// The module's function, loaded from the first of `paths` that holds the
// module; nullptr, and in `problem` why, when none does.
OpenDestinationFunction LoadModule(const std::vector<std::string>& paths, std::string& problem);

}  // namespace quarvel::platform::cups
