#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <memory>

#include "platform/desktop.h"
#include "platform/print_job.h"

namespace platform::qt {

// A document for the default printer. At EndDoc it is laid out by Qt as PDF
// and sent to CUPS as one job (print_destination.h), run by `job` off the
// user-interface thread. Cancelled, nothing is sent. Error 482 when there is
// no default printer, the server cannot be reached, or the job is refused.
std::unique_ptr<Printer> DefaultQtPrinter(PrintJob& job);

// The text as a PDF document: a monospaced face at 10 points, 2 cm margins,
// long lines wrapped, further pages, the page number at the foot of each
// page; tab stops as the screen's text has them (`sourceDpi` is the
// screen's). Laid out a paragraph at a time, reporting each page; returns
// false, with nothing made, when the job is cancelled; error 482 when the
// document cannot be made.
bool RenderTextAsPdf(const QString& text, const QPageSize& pageSize, double sourceDpi, PrintProgress& progress,
                     QByteArray& pdf);

}  // namespace platform::qt
