#pragma once

// The line the routine text box holds before any routine is picked: the
// maker's short name and web address, 23 characters and CR LF.
namespace quarvel {

inline constexpr char kBannerLine[] = "Dravik: www.drv.example\r\n";

}  // namespace quarvel
