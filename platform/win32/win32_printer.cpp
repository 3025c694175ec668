#include "platform/win32/win32_printer.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/buffered_printer.h"
#include "platform/page_layout.h"
#include "platform/print_job.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "routines/unicode_text.h"

namespace quarvel::platform::win32 {
GdiDocument::GdiDocument(const std::wstring& printer, std::string text)
    // Shown as every name of the outside world is: nothing in it reorders or
    // breaks the message, and a long one is shortened.
    : name_("\"" + quarvel::ShownInMessage(Narrow(printer)) + "\""), text_(std::move(text)) {
    dc_.reset(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr));
    if (!dc_) AbandonAndFail("cannot open the printer ", "", GetLastError());
    const std::wstring documentName = Widen(kPrintDocumentName);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = documentName.c_str();
    if (StartDocW(dc_.get(), &document) <= 0)
        AbandonAndFail("the printer ", " did not take the document", GetLastError());
    open_ = true;
}

GdiDocument::~GdiDocument() { Abandon(); }

void GdiDocument::AbandonAndFail(const char* before, const char* after, unsigned long error) {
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
    // Device units are the printable area's; the page's margins are
    // measured from the paper's edges, where the printable area starts
    // PHYSICALOFFSET in.
    const double unitsPerMm = dpiY / 25.4;
    const int margin = static_cast<int>(PageLayout::kMarginMm * unitsPerMm);
    const int left =
        std::max(0, static_cast<int>(PageLayout::kMarginMm * dpiX / 25.4) - GetDeviceCaps(dc, PHYSICALOFFSETX));
    const int top = std::max(0, margin - GetDeviceCaps(dc, PHYSICALOFFSETY));

    const FontSpec mono{.face = "", .fallback = FontFamily::Monospace, .points = PageLayout::kPoints, .weight = 400};
    const OwnedFont font = MakeFont(mono, dpiY);
    const Selected selected(dc, font.get());
    // A column as a line of them is drawn: forty of them measured whole, so
    // that rounding one does not cost a column on a line.
    const std::wstring forty(40, L'0');
    SIZE zeros{};
    GetTextExtentPoint32W(dc, forty.c_str(), 40, &zeros);
    const int line = std::max(1, static_cast<int>(std::lround(platform::LineHeight(unitsPerMm))));
    const double column = std::max(1.0, zeros.cx / 40.0);
    const PageRoom room =
        RoomOnPage(GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT), unitsPerMm, column);
    const std::vector<PrintedPage> pages = LayOutPages(text_, room);
    const int count = static_cast<int>(pages.size());
    progress.LayingOut(0, count);
    for (const PrintedPage& page : pages) {
        if (progress.Cancelled()) {
            Abandon();
            return false;
        }
        if (StartPage(dc) <= 0) AbandonAndFail("the document could not be printed on ", "", GetLastError());
        SelectObject(dc, font.get());
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        for (std::size_t row = 0; row < page.lines.size(); ++row) {
            const std::wstring shown = Widen(page.lines[row]);
            TextOutW(dc, left, top + static_cast<int>(row) * line, shown.c_str(), static_cast<int>(shown.size()));
        }
        // Its right edge at the right edge of the text's columns.
        const std::wstring number = std::to_wstring(page.number);
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        TextOutW(dc, left + static_cast<int>(std::lround(room.columns * column)), top + (room.lines - 1) * line,
                 number.c_str(), static_cast<int>(number.size()));
        if (EndPage(dc) <= 0) AbandonAndFail("the document could not be printed on ", "", GetLastError());
        progress.LayingOut(page.number, count);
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
    if (::EndDoc(dc_.get()) <= 0) AbandonAndFail("the printer ", " did not take the document", GetLastError());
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

}  // namespace quarvel::platform::win32
