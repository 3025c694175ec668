// A picture box: a picture from the program's resources, from its top-left
// corner, scaled with the screen as every length is, cut at the box's edges.
//
// A static control of the common controls 6 may show a copy of the bitmap it
// is given, which it gives back when the next one is set and never frees
// itself: the copy is taken back and freed whenever the picture changes and
// before the control goes, however it goes.

#include "platform/win32/win32_control.h"
#include "platform/win32/win32_picture.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

class PictureBox final : public Win32Control, public platform::PictureBox {
public:
    PictureBox(const ControlSpec& spec, const PictureBoxKind& kind, Win32ControlSite& site)
        : Win32Control(spec, site, L"STATIC", SS_BITMAP, 0, Widen(AccessibleName(spec))),
          picture_(kind.picture),
          background_(site.FormBack()) {}
    ~PictureBox() override {
        if (Hwnd() != nullptr) SetImage(nullptr);
    }

    ControlRef Ref() override { return static_cast<platform::PictureBox*>(this); }
    std::optional<WORD> ClickNotification() const override { return std::nullopt; }

    void Place(double dpi) override {
        Win32Control::Place(dpi);
        const RECT r = Bounds(dpi);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (const OwnedBitmap picture = LoadJpeg(ResourceName(picture_))) {
            OwnedBitmap shown = PictureInBox(picture.get(), width, height, dpi, background_);
            SetImage(shown.get());
            shown_ = std::move(shown);  // the one shown before is no longer in use
        }
        // A bitmap static sizes itself to its bitmap; the box keeps its own size.
        SetWindowPos(Hwnd(), nullptr, r.left, r.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

protected:
    LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DESTROY) SetImage(nullptr);
        return CallSystem(message, wParam, lParam);
    }

private:
    // Shows the bitmap; frees the control's own copy of the one shown before.
    void SetImage(HBITMAP bitmap) {
        const auto previous = reinterpret_cast<HBITMAP>(
            SendMessageW(Hwnd(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
        if (previous != nullptr && previous != shown_.get()) DeleteObject(previous);
    }

    std::string picture_;  // its resource name
    COLORREF background_;
    OwnedBitmap shown_;
};

}  // namespace
}  // namespace quarvel::platform::win32

void quarvel::platform::win32::Make(const ControlSpec& row, const PictureBoxKind& kind, Win32ControlSite& site) {
    site.Add(std::make_unique<win32::PictureBox>(row, kind, site));
}
