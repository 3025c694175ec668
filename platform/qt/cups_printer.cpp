/*
 * Prints text on the default CUPS destination. DefaultCupsPrinter finds the destination and gives
 * a copy to a CupsPrinter, whose Send checks the queue's state, looks up its default paper, has
 * RenderTextAsPdf lay out the text and passes the result on in CUPS's fixed order: create the job,
 * start the document, write, finish. Errors reported by CUPS along that path leave as a
 * RuntimeError, so a normal return from Send means CUPS took the whole document, not that it is on
 * paper.
 */
#include "platform/qt/cups_printer.h"

#include <cups/cups.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>
#include <string>

#include "platform/buffered_printer.h"
#include "routines/runtime_error.h"

namespace platform::qt {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw quarvel::RuntimeError(quarvel::kPrinterError, "Printer error: " + what);
}

std::string Quoted(const char* name) { return std::string("\"") + name + '"'; }

struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

class CupsPrinter : public BufferedPrinter {
public:
    // Starting from an empty list makes a list of one, owned here, since the caller's list is
    // freed once DefaultCupsPrinter returns.
    explicit CupsPrinter(const cups_dest_t& dest) { destCount_ = cupsCopyDest(const_cast<cups_dest_t*>(&dest), 0, &dest_); }
    ~CupsPrinter() override { cupsFreeDests(destCount_, dest_); }
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

protected:
    void Send(const std::string& text) override {
        const std::string name = Quoted(dest_->name);
        // A stopped queue would hold the job without printing it.
        if (const char* state = cupsGetOption("printer-state", dest_->num_options, dest_->options);
            state != nullptr && std::string_view(state) == "5") {
            const char* why = cupsGetOption("printer-state-message", dest_->num_options, dest_->options);
            Fail("the printer " + name + " is stopped" +
                 (why != nullptr && *why != '\0' ? std::string(" (") + why + ")" : std::string()));
        }

        // Through the local server, which holds the queue (CUPS_SERVER, the
        // user's client.conf, or the system's own).
        http_t* const http = CUPS_HTTP_DEFAULT;
        const std::unique_ptr<cups_dinfo_t, DestInfoFree> info(cupsCopyDestInfo(http, dest_));
        if (!info) Fail("cannot ask the printer " + name + " about itself: " + cupsLastErrorString());

        // A4 stands when CUPS names no default size or gives one that is not positive.
        QPageSize page(QPageSize::A4);
        cups_size_t media{};
        if (cupsGetDestMediaDefault(http, dest_, info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &media) != 0 &&
            media.width > 0 && media.length > 0) {
            // CUPS measures in hundredths of a millimetre: 21590 by 27940 becomes 215.9 by 279.4
            // mm.
            page = QPageSize(QSizeF(media.width / 100.0, media.length / 100.0), QPageSize::Millimeter);
        }
        // Rendered before the job is created, so no open job waits on the layout.
        const QByteArray pdf = RenderTextAsPdf(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), page);

        int job = 0;
        if (cupsCreateDestJob(http, dest_, info.get(), &job, "Quarvel routine", 0, nullptr) != IPP_STATUS_OK ||
            job <= 0) {
            Fail("the printer " + name + " did not take the document: " + cupsLastErrorString());
        }
        // The first step that fails skips the rest. The closing 1 tells CUPS that this is the
        // job's last document.
        const bool sent =
            cupsStartDestDocument(http, dest_, info.get(), job, "routine", CUPS_FORMAT_PDF, 0, nullptr, 1) ==
                HTTP_STATUS_CONTINUE &&
            cupsWriteRequestData(http, pdf.constData(), static_cast<size_t>(pdf.size())) ==
                HTTP_STATUS_CONTINUE &&
            cupsFinishDestDocument(http, dest_, info.get()) == IPP_STATUS_OK;
        if (!sent) {
            // Read before the cancel, which is a CUPS request too and may replace the last error.
            const std::string why = cupsLastErrorString();
            cupsCancelDestJob(http, dest_, job);
            Fail("the document could not be sent to the printer " + name + ": " + why);
        }
    }

private:
    int destCount_ = 0;
    cups_dest_t* dest_ = nullptr;
};

}  // namespace

std::unique_ptr<Printer> DefaultCupsPrinter() {
    // The destructor frees the list on both ways out, the return and the throw.
    struct Dests {
        int count = 0;
        cups_dest_t* list = nullptr;
        ~Dests() { cupsFreeDests(count, list); }
    } dests;
    dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
    const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, dests.count, dests.list);
    if (dest == nullptr) {
        // Statuses up to this one are successes, so a server that simply has no default adds no
        // reason in brackets.
        const std::string why = cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? cupsLastErrorString() : "";
        Fail("there is no default printer" + (why.empty() ? std::string() : " (" + why + ")"));
    }
    return std::make_unique<CupsPrinter>(*dest);
}

QByteArray RenderTextAsPdf(const QString& text, const QPageSize& pageSize) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quarvel"));
        writer.setTitle(QStringLiteral("Quarvel routine"));
        writer.setPageSize(pageSize);
        writer.setResolution(300);

        QTextDocument document;
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(10);
        document.setDefaultFont(font);
        QTextOption option = document.defaultTextOption();
        // A word longer than the line is broken inside, as it would otherwise run off the page.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
        document.setPlainText(text);
        // The document has no page size of its own, so print() divides it to fit the writer's
        // pages and numbers them.
        document.print(&writer);
    }
    return pdf;
}

}  // namespace platform::qt
