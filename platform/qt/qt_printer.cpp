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
#include <memory>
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

namespace {

// The number of pages while the text is still being laid out, estimated from
// how much of it is done; the estimate never makes the progress go back.
class PageEstimate {
public:
    explicit PageEstimate(qsizetype total) : total_(std::max<qsizetype>(1, total)) {}

    qsizetype Total() const { return total_; }

    // After `page` pages, with `done` characters of the text laid out.
    int After(int page, qsizetype done) {
        int estimate = std::max<int>(page, static_cast<int>(page * total_ / std::max<qsizetype>(1, done)));
        if (shownPermille_ > 0) estimate = std::min(estimate, std::max(page, 500 * page / shownPermille_));
        shownPermille_ = 500 * page / estimate;
        return estimate;
    }

private:
    qsizetype total_;
    int shownPermille_ = 0;
};

// PDF pages being drawn: a monospaced face at 10 points, 2 cm margins, the
// page number below the text, at the right. Paragraphs are laid out and
// drawn one at a time, page after page, so that a long document looks at
// Cancel often.
class PdfPages {
public:
    PdfPages(QByteArray& pdf, const QPageSize& pageSize, double sourceDpi, PrintProgress& progress,
             qsizetype textLength)
        : buffer_(&pdf), progress_(progress), estimate_(textLength) {
        pdf.clear();
        buffer_.open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(&buffer_);
        writer_->setCreator(QStringLiteral("Quarvel"));
        writer_->setTitle(QStringLiteral("Quarvel routine"));
        writer_->setPageSize(pageSize);
        writer_->setResolution(300);
        writer_->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);

        font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font_.setStyleHint(QFont::TypeWriter);
        font_.setPointSizeF(10);
        if (!painter_.begin(writer_.get())) return;
        painter_.setFont(font_);
        painter_.setPen(Qt::black);
        option_.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Tab stops as the screen's document has them (80 of its pixels).
        option_.setTabStopDistance(80 * writer_->logicalDpiX() / sourceDpi);

        const qreal margin = 2 / 2.54 * writer_->logicalDpiY();
        body_ = QRectF(margin, margin, writer_->width() - 2 * margin, writer_->height() - 2 * margin);
        pageNumberAt_ = QPointF(body_.right(), body_.bottom() + Metrics().ascent() + 5 * writer_->logicalDpiY() / 72.0);
    }

    bool Ready() const { return painter_.isActive(); }

    // Lays the paragraph out and draws it, starting new pages as it needs
    // them. False when the job is cancelled; error 482 when a page cannot be
    // started.
    bool Draw(const QString& paragraph) {
        QTextLayout layout(paragraph, font_, writer_.get());
        layout.setTextOption(option_);
        layout.setCacheEnabled(true);
        for (const Placed& at : Place(layout)) {
            if (at.page != page_) {
                FinishPage();
                if (progress_.Cancelled()) return false;
                if (!writer_->newPage()) FailPrinting("page " + std::to_string(at.page) + " could not be started");
                page_ = at.page;
            }
            layout.lineAt(at.line).draw(&painter_, QPointF(body_.left(), body_.top() + at.y));
        }
        done_ += paragraph.size() + 1;
        return true;
    }

    // Numbers the last page and ends the document; the page count is known
    // now. Error 482 when the document could not be made.
    void Finish() {
        done_ = estimate_.Total();
        FinishPage();
        progress_.LayingOut(page_, page_);
        if (!painter_.end()) FailPrinting("the document to print could not be finished");
    }

private:
    // Where a line of a paragraph goes: its page, and its place down the page.
    struct Placed {
        int line;
        int page;
        qreal y;
    };

    std::vector<Placed> Place(QTextLayout& layout) {
        std::vector<Placed> placed;
        layout.beginLayout();
        int pageOfLine = page_;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(body_.width());
            if (y_ > 0 && y_ + line.height() > body_.height()) {
                ++pageOfLine;
                y_ = 0;
            }
            line.setPosition(QPointF(0, 0));
            placed.push_back({line.lineNumber(), pageOfLine, y_});
            y_ += line.height();
        }
        layout.endLayout();
        return placed;
    }

    void FinishPage() {
        const QString number = QString::number(page_);
        painter_.drawText(QPointF(pageNumberAt_.x() - Metrics().horizontalAdvance(number), pageNumberAt_.y()), number);
        progress_.LayingOut(page_, estimate_.After(page_, done_));
    }

    QFontMetricsF Metrics() const { return QFontMetricsF(font_, writer_.get()); }

    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QFont font_;
    QPainter painter_;
    QTextOption option_;
    QRectF body_;
    QPointF pageNumberAt_;
    PrintProgress& progress_;
    PageEstimate estimate_;
    qsizetype done_ = 0;
    int page_ = 1;
    qreal y_ = 0;
};

}  // namespace

bool RenderTextAsPdf(const QString& text, const QPageSize& pageSize, double sourceDpi, PrintProgress& progress,
                     QByteArray& pdf) {
    progress.LayingOut(0, 0);
    PdfPages pages(pdf, pageSize, sourceDpi, progress, text.size());
    if (!pages.Ready()) FailPrinting("the document to print could not be started");
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (progress.Cancelled() || !pages.Draw(paragraph)) return false;
    }
    pages.Finish();
    return true;
}

}  // namespace platform::qt
