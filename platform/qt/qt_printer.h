#pragma once

#include <QByteArray>
#include <QPageSize>
#include <memory>
#include <string_view>

#include "platform/desktop.h"
#include "platform/print_job.h"

namespace quarvel::platform::qt {

// A document for the default printer. At EndDoc it is laid out by Qt as PDF
// and sent to CUPS as one job (print_destination.h), run by `job` off the
// user-interface thread. Cancelled, nothing is sent. Error 482 when there is
// no default printer, the server cannot be reached, or the job is refused.
std::unique_ptr<Printer> DefaultQtPrinter(PrintJob& job);

// The text (UTF-8, each line break an LF) as a PDF document, on pages as
// every backend prints (page_layout.h), reporting each page; returns false,
// with nothing made, when the job is cancelled; error 482 when the document
// cannot be made.
bool RenderTextAsPdf(std::string_view text, const QPageSize& pageSize, PrintProgress& progress, QByteArray& pdf);

}  // namespace quarvel::platform::qt
