#include "platform/win32/win32_printer.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/line_breaks.h"
#include "platform/win32/win32_text.h"
#include "routines/runtime_error.h"

namespace platform::win32 {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw quarvel::RuntimeError(quarvel::kPrinterError, "Printer error: " + what);
}

// The text as lines of at most `columns` characters, tabs stopping every 8.
std::vector<std::wstring> Lines(const std::wstring& text, size_t columns) {
    std::vector<std::wstring> lines(1);
    for (const wchar_t c : text) {
        if (c == L'\n') {
            lines.emplace_back();
            continue;
        }
        if (c == L'\t') {
            do {
                if (lines.back().size() == columns) lines.emplace_back();
                lines.back().push_back(L' ');
            } while (lines.back().size() % 8 != 0);
            continue;
        }
        if (lines.back().size() == columns) lines.emplace_back();
        lines.back().push_back(c == L'\0' ? L'\x2400' : c);
    }
    return lines;
}

class GdiPrinter : public Printer {
public:
    GdiPrinter(std::wstring name, HDC dc) : name_(std::move(name)), dc_(dc) {}
    ~GdiPrinter() override { DeleteDC(dc_); }
    GdiPrinter(const GdiPrinter&) = delete;
    GdiPrinter& operator=(const GdiPrinter&) = delete;

    void Print(std::string_view text) override { text_.append(text); }

    void EndDoc() override {
        const std::string name = "\"" + Narrow(name_) + "\"";
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = L"Quarvel routine";
        if (StartDocW(dc_, &document) <= 0) {
            Fail("the printer " + name + " did not take the document: " + SystemMessage(GetLastError()));
        }
        const int dpiX = GetDeviceCaps(dc_, LOGPIXELSX), dpiY = GetDeviceCaps(dc_, LOGPIXELSY);
        const int width = GetDeviceCaps(dc_, HORZRES), height = GetDeviceCaps(dc_, VERTRES);
        // Three-quarter-inch margins on the paper, measured from the printable area.
        const int left = std::max(0, dpiX * 3 / 4 - GetDeviceCaps(dc_, PHYSICALOFFSETX));
        const int top = std::max(0, dpiY * 3 / 4 - GetDeviceCaps(dc_, PHYSICALOFFSETY));

        const FontSpec mono{.face = "", .fallback = FontFamily::Monospace, .points = 10, .weight = 400};
        const std::wstring face = FaceFor(mono, L"");
        HFONT font = CreateFontW(-MulDiv(10, dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                                 face.c_str());
        HGDIOBJ previous = SelectObject(dc_, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_, &metrics);
        const int lineHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
        const int charWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
        const size_t columns = static_cast<size_t>(std::max(1, (width - 2 * left) / charWidth));
        const int rows = std::max(1, (height - 2 * top) / lineHeight - 2);  // two left for the page number

        const std::vector<std::wstring> lines = Lines(Widen(WithLineBreaks(text_, LineBreak::Lf)), columns);
        bool printed = true;
        for (size_t first = 0, page = 1; printed && (first < lines.size() || page == 1); first += rows, ++page) {
            printed = StartPage(dc_) > 0;
            if (!printed) break;
            SelectObject(dc_, font);
            SetTextAlign(dc_, TA_LEFT | TA_TOP);
            for (size_t row = 0; row < static_cast<size_t>(rows) && first + row < lines.size(); ++row) {
                const std::wstring& line = lines[first + row];
                TextOutW(dc_, left, top + static_cast<int>(row) * lineHeight, line.c_str(), static_cast<int>(line.size()));
            }
            const std::wstring number = std::to_wstring(page);
            SetTextAlign(dc_, TA_CENTER | TA_TOP);
            TextOutW(dc_, width / 2, top + (rows + 1) * lineHeight, number.c_str(), static_cast<int>(number.size()));
            printed = EndPage(dc_) > 0;
        }
        SelectObject(dc_, previous);
        DeleteObject(font);
        if (!printed) {
            const DWORD error = GetLastError();
            AbortDoc(dc_);
            Fail("the document could not be printed on " + name + ": " + SystemMessage(error));
        }
        if (::EndDoc(dc_) <= 0) Fail("the printer " + name + " did not take the document: " + SystemMessage(GetLastError()));
    }

private:
    std::wstring name_;
    HDC dc_;
    std::string text_;
};

}  // namespace

std::unique_ptr<Printer> DefaultGdiPrinter() {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) Fail("there is no default printer (" + SystemMessage(GetLastError()) + ")");
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) Fail("there is no default printer (" + SystemMessage(GetLastError()) + ")");
    name.resize(size > 0 ? size - 1 : 0);
    HDC dc = CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
    if (dc == nullptr) Fail("cannot open the printer \"" + Narrow(name) + "\": " + SystemMessage(GetLastError()));
    return std::make_unique<GdiPrinter>(std::move(name), dc);
}

}  // namespace platform::win32
