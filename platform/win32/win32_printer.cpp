#include "platform/win32/win32_printer.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/buffered_printer.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handles.h"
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

class GdiPrinter : public BufferedPrinter {
public:
    GdiPrinter(std::wstring name, OwnedDc dc) : name_(std::move(name)), dc_(std::move(dc)) {}

protected:
    void Send(const std::string& text) override {
        HDC dc = dc_.get();
        const std::string name = "\"" + Narrow(name_) + "\"";
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = L"Quarvel routine";
        if (StartDocW(dc, &document) <= 0) {
            const DWORD error = GetLastError();
            Fail("the printer " + name + " did not take the document: " + SystemMessage(error));
        }
        const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        // Three-quarter-inch margins on the paper, measured from the printable area.
        const int left = std::max(0, dpiX * 3 / 4 - GetDeviceCaps(dc, PHYSICALOFFSETX));
        const int top = std::max(0, dpiY * 3 / 4 - GetDeviceCaps(dc, PHYSICALOFFSETY));

        const FontSpec mono{.face = "", .fallback = FontFamily::Monospace, .points = 10, .weight = 400};
        const std::wstring face = FaceFor(mono, L"");
        const OwnedFont font(CreateFontW(-MulDiv(10, dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         FIXED_PITCH | FF_MODERN, face.c_str()));
        const Selected selected(dc, font.get());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const int lineHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
        const int charWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
        const size_t columns = static_cast<size_t>(std::max(1, (width - 2 * left) / charWidth));
        const int rows = std::max(1, (height - 2 * top) / lineHeight - 2);  // two left for the page number

        const std::vector<std::wstring> lines = Lines(Widen(text), columns);
        bool printed = true;
        DWORD error = ERROR_SUCCESS;
        for (size_t first = 0, page = 1; first < lines.size() || page == 1; first += rows, ++page) {
            if (StartPage(dc) <= 0) {
                error = GetLastError();
                printed = false;
                break;
            }
            SelectObject(dc, font.get());
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            for (size_t row = 0; row < static_cast<size_t>(rows) && first + row < lines.size(); ++row) {
                const std::wstring& line = lines[first + row];
                TextOutW(dc, left, top + static_cast<int>(row) * lineHeight, line.c_str(), static_cast<int>(line.size()));
            }
            const std::wstring number = std::to_wstring(page);
            SetTextAlign(dc, TA_CENTER | TA_TOP);
            TextOutW(dc, width / 2, top + (rows + 1) * lineHeight, number.c_str(), static_cast<int>(number.size()));
            if (EndPage(dc) <= 0) {
                error = GetLastError();
                printed = false;
                break;
            }
        }
        if (!printed) {
            AbortDoc(dc);
            Fail("the document could not be printed on " + name + ": " + SystemMessage(error));
        }
        if (::EndDoc(dc) <= 0) {
            error = GetLastError();
            Fail("the printer " + name + " did not take the document: " + SystemMessage(error));
        }
    }

private:
    std::wstring name_;
    OwnedDc dc_;
};

}  // namespace

std::unique_ptr<Printer> DefaultGdiPrinter() {
    const auto noDefault = [](DWORD error) { Fail("there is no default printer (" + SystemMessage(error) + ")"); };
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) noDefault(GetLastError());
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) noDefault(GetLastError());
    name.resize(size > 0 ? size - 1 : 0);
    OwnedDc dc(CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr));
    if (!dc) {
        const DWORD error = GetLastError();
        Fail("cannot open the printer \"" + Narrow(name) + "\": " + SystemMessage(error));
    }
    return std::make_unique<GdiPrinter>(std::move(name), std::move(dc));
}

}  // namespace platform::win32
