#include "platform/win32/win32_printer.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/buffered_printer.h"
#include "routines/unicode_text.h"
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

}  // namespace

GdiDocument::GdiDocument(const std::wstring& printer, std::string text)
    // Shown as every name of the outside world is: nothing in it reorders or
    // breaks the message, and a long one is shortened.
    : name_("\"" + quarvel::ShownInMessage(Narrow(printer)) + "\""), text_(std::move(text)) {
    dc_.reset(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr));
    if (!dc_) Fail("cannot open the printer ", "", GetLastError());
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = L"Quarvel routine";
    if (StartDocW(dc_.get(), &document) <= 0) Fail("the printer ", " did not take the document", GetLastError());
    open_ = true;
}

GdiDocument::~GdiDocument() { Abandon(); }

void GdiDocument::Fail(const char* before, const char* after, unsigned long error) {
    Abandon();
    FailPrinting(before + name_ + after + ": " + SystemMessage(error));
}

void GdiDocument::Abandon() {
    if (open_) AbortDoc(dc_.get());
    open_ = false;
}

bool GdiDocument::LayOut(PrintProgress& progress) {
    HDC dc = dc_.get();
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

    const std::vector<std::wstring> lines = Lines(Widen(text_), columns);
    const int pages = static_cast<int>(std::max<size_t>(1, (lines.size() + rows - 1) / rows));
    progress.LayingOut(0, pages);
    for (int page = 1; page <= pages; ++page) {
        if (progress.Cancelled()) {
            Abandon();
            return false;
        }
        if (StartPage(dc) <= 0) Fail("the document could not be printed on ", "", GetLastError());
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
        if (EndPage(dc) <= 0) Fail("the document could not be printed on ", "", GetLastError());
        progress.LayingOut(page, pages);
    }
    return true;
}

void GdiDocument::Send(PrintProgress& progress) {
    // Cancel pressed while the last page was laid out: nothing has left
    // for the printer yet.
    if (!open_ || progress.Cancelled()) {
        Abandon();
        return;
    }
    progress.Sending(0, 1);
    open_ = false;
    if (::EndDoc(dc_.get()) <= 0) Fail("the printer ", " did not take the document", GetLastError());
    progress.Sending(1, 1);
}

void PrintDocument(const std::wstring& printer, const std::string& text, PrintProgress& progress) {
    GdiDocument document(printer, text);
    if (document.LayOut(progress)) document.Send(progress);
}

namespace {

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
    const auto noDefault = [](DWORD error) {
        FailPrinting("there is no default printer (" + SystemMessage(error) + ")");
    };
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) noDefault(GetLastError());
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) noDefault(GetLastError());
    name.resize(size > 0 ? size - 1 : 0);
    return std::make_unique<GdiPrinter>(std::move(name), job);
}

}  // namespace platform::win32
