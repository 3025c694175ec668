// The list box: single selection, sorted or not, in colours of its own, in
// the largest font in which every entry shows whole. It clicks each time an
// entry becomes selected, and when the selected entry is clicked again.

#include <algorithm>
#include <cwchar>

#include "platform/list_font.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

class ListBox final : public Win32Control, public platform::ListBox {
public:
    ListBox(const ControlSpec& spec, const ListBoxKind& kind, Win32ControlSite& site)
        : Win32Control(spec, site, L"LISTBOX",
                       WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (kind.sorted ? LBS_SORT : 0),
                       WS_EX_CLIENTEDGE, {}, NameSource::Label) {
        for (const std::string& item : kind.items) {
            SendMessageW(Hwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        }
    }

    std::string Text() const override {
        const LRESULT row = SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0);
        return row == LB_ERR ? std::string() : Narrow(Entry(static_cast<int>(row)));
    }
    ControlRef Ref() override { return static_cast<platform::ListBox*>(this); }
    std::optional<WORD> ClickNotification() const override { return LBN_SELCHANGE; }

    void Place(double dpi) override {
        Win32Control::Place(dpi);
        FitFontToEntries(dpi);
    }

protected:
    // Clicking the entry that is already selected changes no selection, so
    // the list box says nothing; it is a pick all the same (the routine is
    // read again): say so once the click is done.
    LRESULT Procedure(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_LBUTTONDOWN) return CallSystem(message, wParam, lParam);
        const LRESULT hit = SendMessageW(Hwnd(), LB_ITEMFROMPOINT, 0, lParam);
        const LRESULT selected = SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0);
        const bool again = HIWORD(hit) == 0 && selected != LB_ERR && static_cast<LRESULT>(LOWORD(hit)) == selected;
        const LRESULT result = CallSystem(message, wParam, lParam);
        if (again) {
            PostMessageW(GetParent(Hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Hwnd()), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(Hwnd()));
        }
        return result;
    }

private:
    std::wstring Entry(int row) const {
        std::wstring text(static_cast<size_t>(SendMessageW(Hwnd(), LB_GETTEXTLEN, row, 0)) + 1, L'\0');
        SendMessageW(Hwnd(), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::wcslen(text.c_str()));
        return text;
    }

    void FitFontToEntries(double dpi) {
        RECT inside{};
        GetClientRect(Hwnd(), &inside);
        const int count = static_cast<int>(SendMessageW(Hwnd(), LB_GETCOUNT, 0, 0));
        const ListRoom room{.width = inside.right,
                            .height = inside.bottom,
                            .margins = 4,
                            .scrollBarWidth = MetricForDpi(SM_CXVSCROLL, dpi),
                            .entries = count};
        FontSpec trying = spec_.font.value_or(FontSpec{});
        if (trying.points <= 0) trying.points = -MessageFont(dpi / FontScale()).lfHeight * 72.0 / dpi;
        const double start = trying.points;
        double inControl = start;  // the size of the font the control has
        const auto setSize = [&](double points) {
            if (points == inControl) return;
            FontSpec sized = trying;
            sized.points = points;
            SetFont(MakeFont(sized, dpi, FontScale()));
            inControl = points;
        };
        const double fitting = FitListFont(start, room, [&](double points) {
            // Measured in the control itself: its entries' height follows its font.
            setSize(points);
            int widest = 0;
            for (int row = 0; row < count; ++row) widest = std::max(widest, TextWidth(Hwnd(), Font(), Entry(row)));
            return ListMeasure{.widest = static_cast<double>(widest),
                               .entryHeight = static_cast<int>(SendMessageW(Hwnd(), LB_GETITEMHEIGHT, 0, 0))};
        });
        setSize(fitting);
    }
};

}  // namespace
}  // namespace quarvel::platform::win32

void quarvel::platform::win32::Make(const ControlSpec& row, const ListBoxKind& kind, Win32ControlSite& site) {
    site.Add(std::make_unique<win32::ListBox>(row, kind, site));
}
