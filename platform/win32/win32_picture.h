#pragma once

// Pictures from the program's resources: the banner JPEG decoded by Windows'
// own OLE picture, and shown from its top-left corner in a box.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/win32_handles.h"

namespace quarvel::platform::win32 {

// "banner.jpg" -> "BANNER": resources are named after their file, without extension.
std::wstring ResourceName(std::string_view file);

// The JPEG held as an RCDATA resource of that name; null when it is missing
// or cannot be decoded.
OwnedBitmap LoadJpeg(const std::wstring& name);

// The picture from its top-left corner in a box of the given size, scaled
// from 96 DPI to the given one as every length is; what the picture does not
// cover gets the background. (A static control would stretch a picture to
// its box.)
OwnedBitmap PictureInBox(HBITMAP picture, int width, int height, double dpi, COLORREF background);

}  // namespace quarvel::platform::win32
