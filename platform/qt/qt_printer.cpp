#include "platform/qt/qt_printer.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <vector>

#include "platform/buffered_printer.h"
#include "platform/qt/print_module.h"

namespace platform::qt {
namespace {

using cups::KeepWaiting;
using cups::OpenDestinationFunction;
using cups::PrintDestination;

class QtPrinter : public BufferedPrinter {
public:
    explicit QtPrinter(PrintJob& job) : job_(job) {}

protected:
    void Send(const std::string& text) override {
        const OpenDestinationFunction open = PrintModule();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double sourceDpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
        const QString document = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        job_.Run([&](PrintProgress& progress) {
            try {
                LayOutAndSend(open, document, sourceDpi, progress);
            } catch (...) {
                // Given up because the user cancelled (a server that kept the
                // job waiting, say): nothing is sent, and that is no error.
                if (!progress.Cancelled()) throw;
            }
        });
    }

private:
    // On the job's thread.
    static void LayOutAndSend(const OpenDestinationFunction& open, const QString& document, double sourceDpi,
                              PrintProgress& progress) {
        // Qt's text layout starts timers, which want an event dispatcher on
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
        if (!RenderTextAsPdf(document, page, sourceDpi, progress, pdf)) return;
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

bool RenderTextAsPdf(const QString& text, const QPageSize& pageSize, double sourceDpi, PrintProgress& progress,
                     QByteArray& pdf) {
    progress.LayingOut(0, 0);
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Quarvel"));
    writer.setTitle(QStringLiteral("Quarvel routine"));
    writer.setPageSize(pageSize);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(10);
    QPainter painter(&writer);
    if (!painter.isActive()) return false;
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &writer);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab stops as the screen's document has them (80 of its pixels).
    option.setTabStopDistance(80 * writer.logicalDpiX() / sourceDpi);

    // Margins of 2 cm; the page number below the text, at the right.
    const qreal margin = 2 / 2.54 * writer.logicalDpiY();
    const QRectF body(margin, margin, writer.width() - 2 * margin, writer.height() - 2 * margin);
    const QPointF pageNumberAt(body.right(), body.bottom() + metrics.ascent() + 5 * writer.logicalDpiY() / 72.0);

    // Laid out a paragraph at a time, so that a long document looks at
    // Cancel often, and drawn as it goes, page after page. The number of
    // pages is known at the end; until then it is estimated from how much
    // of the text is done.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    const qsizetype total = std::max<qsizetype>(1, text.size());
    qsizetype done = 0;
    int page = 1;
    qreal y = 0;
    int shownPermille = 0;  // the estimate never makes the progress go back
    const auto finishPage = [&] {
        const QString number = QString::number(page);
        painter.drawText(QPointF(pageNumberAt.x() - metrics.horizontalAdvance(number), pageNumberAt.y()), number);
        int estimate = std::max<int>(page, static_cast<int>(page * total / std::max<qsizetype>(1, done)));
        if (shownPermille > 0) estimate = std::min(estimate, std::max(page, 500 * page / shownPermille));
        shownPermille = 500 * page / estimate;
        progress.LayingOut(page, estimate);
    };
    for (const QString& paragraph : paragraphs) {
        if (progress.Cancelled()) return false;
        QTextLayout layout(paragraph, font, &writer);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        struct Placed {
            int line;
            int page;
            qreal y;
        };
        std::vector<Placed> placed;
        layout.beginLayout();
        int pageOfLine = page;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(body.width());
            if (y > 0 && y + line.height() > body.height()) {
                ++pageOfLine;
                y = 0;
            }
            line.setPosition(QPointF(0, 0));
            placed.push_back({line.lineNumber(), pageOfLine, y});
            y += line.height();
        }
        layout.endLayout();
        for (const Placed& at : placed) {
            if (at.page != page) {
                finishPage();
                if (progress.Cancelled() || !writer.newPage()) return false;
                page = at.page;
            }
            layout.lineAt(at.line).draw(&painter, QPointF(body.left(), body.top() + at.y));
        }
        done += paragraph.size() + 1;
    }
    done = total;
    finishPage();
    progress.LayingOut(page, page);
    return painter.end();
}

}  // namespace platform::qt
