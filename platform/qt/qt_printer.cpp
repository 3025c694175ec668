#include "platform/qt/qt_printer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <string>
#include <vector>

#include "platform/buffered_printer.h"
#include "platform/cups/module_loader.h"
#include "platform/desktop.h"
#include "platform/page_layout.h"
#include "platform/print_job.h"
#include "platform/qt/qt_control.h"

namespace quarvel::platform::qt {
namespace {

using cups::KeepWaiting;
using cups::OpenDestinationFunction;
using cups::PrintDestination;

// The CUPS module's function, the module loaded on the first call from beside
// the program (as built) or where it is installed, relative to the program's
// folder; error 482 when it cannot be loaded. On the user-interface thread.
OpenDestinationFunction PrintModule() {
    static std::string problem;
    static const OpenDestinationFunction open = [] {
        const QDir programFolder(QCoreApplication::applicationDirPath());
        std::vector<std::string> paths;
        for (const QString& folder : {QStringLiteral("."), QStringLiteral(QUARVEL_MODULE_DIR_FROM_BIN)}) {
            paths.push_back(QDir::cleanPath(programFolder.filePath(folder + "/" + cups::kModuleFile)).toStdString());
        }
        return cups::LoadModule(paths, problem);
    }();
    if (open == nullptr) FailPrinting("printing is not available: " + problem);
    return open;
}

class QtPrinter : public BufferedPrinter {
public:
    explicit QtPrinter(PrintJob& job) : job_(job) {}

protected:
    void Send(const std::string& text) override {
        const OpenDestinationFunction open = PrintModule();
        job_.Run([&](PrintProgress& progress) {
            try {
                LayOutAndSend(open, text, progress);
            } catch (...) {
                // Given up because the user cancelled (a server that kept the
                // job waiting, say): nothing is sent, and that is no error.
                if (!progress.Cancelled()) throw;
            }
        });
    }

private:
    // On the job's thread.
    static void LayOutAndSend(const OpenDestinationFunction& open, const std::string& text, PrintProgress& progress) {
        // Qt's text drawing starts timers, which want an event dispatcher on
        // this thread: making an event loop gives it one.
        const QEventLoop dispatcher;
        const KeepWaiting keepWaiting = [&progress](double waited) {
            progress.WaitingForServer(static_cast<int>(waited));
            return !progress.Cancelled();
        };
        const std::unique_ptr<PrintDestination> destination = open(keepWaiting);
        const PrintDestination::Paper paper = destination->DefaultPaper();
        const QPageSize page = paper.width > 0 && paper.height > 0
                                   ? QPageSize(QSizeF(paper.width, paper.height), QPageSize::Millimeter)
                                   : QPageSize(QPageSize::A4);
        QByteArray pdf;
        if (!RenderTextAsPdf(text, page, progress, pdf)) return;
        destination->Send(std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())),
                          [&progress](std::size_t sent, std::size_t total) {
                              progress.WaitingForServer(0);
                              progress.Sending(sent, total);
                              return !progress.Cancelled();
                          });
    }

    PrintJob& job_;
};

}  // namespace

std::unique_ptr<Printer> DefaultQtPrinter(PrintJob& job) { return std::make_unique<QtPrinter>(job); }

bool RenderTextAsPdf(std::string_view text, const QPageSize& pageSize, PrintProgress& progress, QByteArray& pdf) {
    progress.LayingOut(0, 0);
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(ToQString(kProgramTitle));
    writer.setTitle(QString::fromLatin1(kPrintDocumentName));
    writer.setPageSize(pageSize);
    writer.setResolution(300);
    // The page's own margins, the page layout's (page_layout.h), are drawn
    // by the text's place: the writer's whole paper is the painter's.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(PageLayout::kPoints);
    QPainter painter;
    if (!painter.begin(&writer)) FailPrinting("the document to print could not be started");
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &writer);
    const double unitsPerMm = writer.resolution() / 25.4;
    const double margin = PageLayout::kMarginMm * unitsPerMm;
    // A column as a line of them is drawn: forty of them measured whole, so
    // that rounding one does not cost a column on a line.
    const double column = metrics.horizontalAdvance(QString(40, QLatin1Char('0'))) / 40;
    const double line = LineHeight(unitsPerMm);
    const PageRoom room = RoomOnPage(writer.width(), writer.height(), unitsPerMm, column);
    const std::vector<PrintedPage> pages = LayOutPages(text, room);
    const int count = static_cast<int>(pages.size());
    for (const PrintedPage& page : pages) {
        if (progress.Cancelled()) return false;
        if (page.number > 1 && !writer.newPage()) {
            FailPrinting("page " + std::to_string(page.number) + " could not be started");
        }
        for (std::size_t row = 0; row < page.lines.size(); ++row) {
            const QString shown =
                QString::fromUtf8(page.lines[row].data(), static_cast<qsizetype>(page.lines[row].size()));
            painter.drawText(QPointF(margin, margin + static_cast<double>(row) * line + metrics.ascent()), shown);
        }
        // Its right edge at the right edge of the text's columns.
        const QString number = QString::number(page.number);
        painter.drawText(QPointF(margin + room.columns * column - metrics.horizontalAdvance(number),
                                 margin + (room.lines - 1) * line + metrics.ascent()),
                         number);
        progress.LayingOut(page.number, count);
    }
    if (!painter.end()) FailPrinting("the document to print could not be finished");
    return true;
}

}  // namespace quarvel::platform::qt
