/*
 * Turns a font description into a GDI font and measures text with it. MakeFont starts from the
 * user's message font and replaces its face, size and weight; FaceFor picks the face by asking
 * FaceInstalled about one candidate after another. The caller owns the font that comes back. The
 * two measuring functions borrow a font and select it into the window's device context just for
 * the call.
 */
#include "platform/win32/win32_fonts.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {
namespace {

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero stops the enumeration: one match is enough.
    return 0;
}

}  // namespace

bool FaceInstalled(const std::wstring& face) {
    // A longer name would not fit the field with its null, and cut short it could match a
    // different face.
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW wanted{};
    // The zeroed value would mean the ANSI character set and miss faces without it; this one
    // matches a face in any set.
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool found = false;
    const WindowDc screen(nullptr);
    EnumFontFamiliesExW(screen.get(), &wanted, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring FaceFor(const FontSpec& spec, const std::wstring& platformDefault) {
    const std::wstring named = Widen(spec.face);
    if (FaceInstalled(named)) return named;
    static const wchar_t* const serif[] = {L"Times New Roman", L"DejaVu Serif", L"Liberation Serif", L"Georgia"};
    static const wchar_t* const mono[] = {L"Courier New", L"Consolas", L"Lucida Console", L"DejaVu Sans Mono",
                                          L"Liberation Mono"};
    switch (spec.fallback) {
        case FontFamily::Serif:
            for (const wchar_t* face : serif)
                if (FaceInstalled(face)) return face;
            break;
        case FontFamily::Monospace:
            for (const wchar_t* face : mono)
                if (FaceInstalled(face)) return face;
            break;
        case FontFamily::SansSerif:
            break;
    }
    // An empty name leaves the choice to GDI, which goes by the pitch and family that MakeFont
    // sets for these two families.
    return spec.fallback == FontFamily::SansSerif ? platformDefault : std::wstring();
}

LOGFONTW MessageFont(double dpi) { return NonClientMetrics(dpi).lfMessageFont; }

OwnedFont MakeFont(const FontSpec& spec, double dpi, double fontScale) {
    // The DPI passed in already includes the user's font scale, and so does the message font.
    // Dividing keeps it from counting twice: 120 with a scale of 1.25 asks for the font at 96. The
    // scale must not be zero.
    LOGFONTW font = MessageFont(dpi / fontScale);
    const std::wstring face = FaceFor(spec, font.lfFaceName);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
    std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    // A negative height asks for the character height without internal leading: 9 points at 96 DPI
    // give -12. With no size given, the message font's own height stays.
    if (spec.points > 0) font.lfHeight = -static_cast<LONG>(std::lround(spec.points * dpi / 72.0));
    font.lfWeight = spec.weight;
    font.lfItalic = FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    switch (spec.fallback) {
        case FontFamily::Monospace:
            font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            break;
        case FontFamily::Serif:
            font.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
            break;
        case FontFamily::SansSerif:
            break;
    }
    return OwnedFont(CreateFontIndirectW(&font));
}

int TextWidth(HWND window, HFONT font, const std::wstring& text) {
    const WindowDc dc(window);
    // Declared after the device context, so it is destroyed first, while the context is still
    // held.
    const Selected selected(dc.get(), font);
    // Starts at zero, so a failed measurement gives a width of 0.
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int LineHeight(HWND window, HFONT font) {
    const WindowDc dc(window);
    const Selected selected(dc.get(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    // Ascent plus descent; the external leading a font suggests between lines is not in it.
    return metrics.tmHeight;
}

}  // namespace quarvel::platform::win32
