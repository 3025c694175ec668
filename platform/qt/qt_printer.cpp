#include "platform/qt/qt_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>

#include "platform/buffered_printer.h"
#include "platform/qt/print_destination.h"

namespace platform::qt {
namespace {

class QtPrinter : public BufferedPrinter {
public:
    explicit QtPrinter(PrintJob& job) : job_(job) {}

protected:
    void Send(const std::string& text) override {
        const OpenDestinationFunction open = PrintModule();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double sourceDpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
        const QString document = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        job_.Run([&](PrintProgress& progress) { LayOutAndSend(open, document, sourceDpi, progress); });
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

    QTextDocument document;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);

    QPainter painter(&writer);
    if (!painter.isActive()) return false;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->setPaintDevice(&writer);
    // Margins of 2 cm, in the screen's measures, which the layout scales to
    // the paper's; the page number below the text, at the right.
    const qreal margin = 2 / 2.54 * sourceDpi;
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(margin);
    document.rootFrame()->setFrameFormat(frame);
    const QRectF body(0, 0, writer.width(), writer.height());
    const qreal deviceMargin = margin * writer.logicalDpiY() / sourceDpi;
    const QPointF pageNumberAt(body.width() - deviceMargin,
                               body.height() - deviceMargin + QFontMetrics(font, &writer).ascent() +
                                   5 * writer.logicalDpiY() / 72.0);
    document.setPageSize(body.size());

    const int pages = document.pageCount();
    for (int page = 1; page <= pages; ++page) {
        if (progress.Cancelled()) return false;
        if (page > 1 && !writer.newPage()) return false;
        painter.save();
        painter.translate(body.left(), body.top() - (page - 1) * body.height());
        const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        painter.setClipRect(view);
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.setClipping(false);
        painter.setFont(font);
        const QString number = QString::number(page);
        painter.drawText(qRound(pageNumberAt.x() - painter.fontMetrics().horizontalAdvance(number)),
                         qRound(pageNumberAt.y() + view.top()), number);
        painter.restore();
        progress.LayingOut(page, pages);
    }
    return painter.end();
}

}  // namespace platform::qt
