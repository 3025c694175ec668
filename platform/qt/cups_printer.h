#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <memory>

#include "platform/desktop.h"

namespace platform::qt {

// The default CUPS destination (the PRINTER or LPDEST variable, the user's
// lpoptions, then the server's default). Error 482 when there is none or the
// server cannot be reached. The document is laid out by Qt as PDF and handed
// to CUPS as one job, so that a queue that is stopped or refuses jobs is
// reported rather than the document silently lost.
std::unique_ptr<Printer> DefaultCupsPrinter();

// The text as a PDF document: a monospaced face, long text running onto
// further pages, the page number at the foot of each page.
QByteArray RenderTextAsPdf(const QString& text, const QPageSize& pageSize);

}  // namespace platform::qt
