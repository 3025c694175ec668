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
#include "platform/print_job.h"

namespace platform::win32 {
namespace {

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

// Prints the text on the named printer, as one document, reporting each page
// and asking between pages whether to go on; cancelled, the document is
// abandoned before anything is sent. On the print job's own thread: the
// device context is made and used there alone.
void PrintDocument(const std::wstring& printer, const std::string& text, PrintProgress& progress) {
    const std::string name = "\"" + Narrow(printer) + "\"";
    const OwnedDc owned(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr));
    if (!owned) {
        const DWORD error = GetLastError();
        FailPrinting("cannot open the printer " + name + ": " + SystemMessage(error));
    }
    HDC dc = owned.get();
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"Quarvel routine";
    if (StartDocW(dc, &document) <= 0) {
        const DWORD error = GetLastError();
        FailPrinting("the printer " + name + " did not take the document: " + SystemMessage(error));
    }
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    // Three-quarter-inch margins on the paper, measured from the printable area.
    const int left = std::max(0, dpiX * 3 / 4 - GetDeviceCaps(dc, PHYSICALOFFSETX));
    const int top = std::max(0, dpiY * 3 / 4 - GetDeviceCaps(dc, PHYSICALOFFSETY));

    const FontSpec mono{.face = "", .fallback = FontFamily::Monospace, .points = 10, .weight = 400};
    const std::wstring face = FaceFor(mono, L"");
    const OwnedFont font(CreateFontW(-MulDiv(10, dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                                     face.c_str()));
    const Selected selected(dc, font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading));
    const int charWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    const size_t columns = static_cast<size_t>(std::max(1, (width - 2 * left) / charWidth));
    const size_t rows = static_cast<size_t>(std::max(1, (height - 2 * top) / lineHeight - 2));  // two for the number

    const std::vector<std::wstring> lines = Lines(Widen(text), columns);
    const int pages = static_cast<int>(std::max<size_t>(1, (lines.size() + rows - 1) / rows));
    progress.LayingOut(0, pages);
    for (int page = 1; page <= pages; ++page) {
        if (progress.Cancelled()) {
            AbortDoc(dc);
            return;
        }
        if (StartPage(dc) <= 0) {
            const DWORD error = GetLastError();
            AbortDoc(dc);
            FailPrinting("the document could not be printed on " + name + ": " + SystemMessage(error));
        }
        SelectObject(dc, font.get());
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        const size_t first = static_cast<size_t>(page - 1) * rows;
        for (size_t row = 0; row < rows && first + row < lines.size(); ++row) {
            const std::wstring& line = lines[first + row];
            TextOutW(dc, left, top + static_cast<int>(row) * lineHeight, line.c_str(), static_cast<int>(line.size()));
        }
        const std::wstring number = std::to_wstring(page);
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        TextOutW(dc, width / 2, top + static_cast<int>(rows + 1) * lineHeight, number.c_str(),
                 static_cast<int>(number.size()));
        if (EndPage(dc) <= 0) {
            const DWORD error = GetLastError();
            AbortDoc(dc);
            FailPrinting("the document could not be printed on " + name + ": " + SystemMessage(error));
        }
        progress.LayingOut(page, pages);
    }
    if (progress.Cancelled()) {
        AbortDoc(dc);
        return;
    }
    progress.Sending(0, 1);
    if (::EndDoc(dc) <= 0) {
        const DWORD error = GetLastError();
        FailPrinting("the printer " + name + " did not take the document: " + SystemMessage(error));
    }
    progress.Sending(1, 1);
}

class GdiPrinter : public BufferedPrinter {
public:
    GdiPrinter(std::wstring name, PrintJob& job) : name_(std::move(name)), job_(job) {}

protected:
    void Send(const std::string& text) override {
        job_.Run([&](PrintProgress& progress) { PrintDocument(name_, text, progress); });
    }

private:
    std::wstring name_;
    PrintJob& job_;
};

}  // namespace

std::unique_ptr<Printer> DefaultGdiPrinter(PrintJob& job) {
    const auto noDefault = [](DWORD error) { FailPrinting("there is no default printer (" + SystemMessage(error) + ")"); };
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) noDefault(GetLastError());
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) noDefault(GetLastError());
    name.resize(size > 0 ? size - 1 : 0);
    return std::make_unique<GdiPrinter>(std::move(name), job);
}

}  // namespace platform::win32
