/*
 * Turns a JPEG embedded in the executable into a GDI bitmap, then draws it, scaled for a DPI, over
 * a background of a given size. A file name becomes a resource name, that name yields the decoded
 * bitmap, and the bitmap is the source for the box. A failure to find, decode or allocate comes
 * back as a null bitmap, so results need a test before use.
 */
#include "platform/win32/win32_picture.h"

#include <ole2.h>
#include <olectl.h>

#include <cmath>
#include <cstring>
#include <cwctype>

#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

// A COM interface pointer released at the end of its scope.
template <typename Interface>
struct Released {
    Interface* pointer = nullptr;
    ~Released() {
        if (pointer != nullptr) pointer->Release();
    }
};

}  // namespace

std::wstring ResourceName(std::string_view file) {
    // The cut is at the first dot: "a.b.jpg" gives "A". With no dot, find returns npos and the
    // whole name is kept.
    std::wstring name = Widen(file.substr(0, file.find('.')));
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    return name;
}

OwnedBitmap LoadJpeg(const std::wstring& name) {
    HRSRC resource = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (resource == nullptr) return nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    if (bytes == nullptr || size == 0) return nullptr;

    // CreateStreamOnHGlobal needs a movable global block, which resource memory is not.
    OwnedGlobal copy(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!copy) return nullptr;
    void* to = GlobalLock(copy.get());
    if (to == nullptr) return nullptr;
    std::memcpy(to, bytes, size);
    GlobalUnlock(copy.get());

    Released<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(copy.get(), TRUE, &stream.pointer))) return nullptr;
    copy.release();  // the stream frees it now
    Released<IPicture> picture;
    if (FAILED(OleLoadPicture(stream.pointer, static_cast<LONG>(size), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&picture.pointer)))) {
        return nullptr;
    }
    OLE_HANDLE handle = 0;
    if (FAILED(picture.pointer->get_Handle(&handle))) return nullptr;
    // The picture owns its bitmap; a copy is ours.
    return OwnedBitmap(static_cast<HBITMAP>(
        CopyImage(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

OwnedBitmap PictureInBox(HBITMAP picture, int width, int height, double dpi, COLORREF background) {
    BITMAP info{};
    if (GetObjectW(picture, sizeof info, &info) == 0) return nullptr;
    // At 144 DPI a picture 200 pixels wide is shown 300 wide (200 * 144 / 96).
    const int shownWidth = static_cast<int>(std::lround(info.bmWidth * dpi / 96.0));
    const int shownHeight = static_cast<int>(std::lround(info.bmHeight * dpi / 96.0));
    const WindowDc screen(nullptr);
    const OwnedDc from(CreateCompatibleDC(screen.get())), to(CreateCompatibleDC(screen.get()));
    // Compatible with the screen, because a new memory context starts out monochrome.
    OwnedBitmap box(CreateCompatibleBitmap(screen.get(), width, height));
    const OwnedBrush fill(CreateSolidBrush(background));
    if (!from || !to || !box || !fill) return nullptr;
    {
        // This scope ends before the box is returned: a bitmap still selected into one device
        // context cannot be selected into another.
        const Selected source(from.get(), picture), target(to.get(), box.get());
        const RECT all{0, 0, width, height};
        FillRect(to.get(), &all, fill.get());
        SetStretchBltMode(to.get(), HALFTONE);
        // HALFTONE mode requires the brush origin to be set again after it is chosen.
        SetBrushOrgEx(to.get(), 0, 0, nullptr);
        StretchBlt(to.get(), 0, 0, shownWidth, shownHeight, from.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    return box;
}

}  // namespace quarvel::platform::win32
