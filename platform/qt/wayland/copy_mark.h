#pragma once

#include <string>

namespace platform::wayland {

// The MIME type that marks a copy of Quarvel's on Wayland:
// "application/x-quarvel-copy" with the copy's own token as a parameter. An
// offer that lists it is that copy (or the keeper's, which keeps it).
inline std::string CopyMarkType(const std::string& token) { return "application/x-quarvel-copy;token=" + token; }

}  // namespace platform::wayland
