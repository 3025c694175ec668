#pragma once

// A printer document as both backends make it: Print gathers the text, and
// EndDoc sends the whole of it at once, as one document, so that a document
// is never half sent and each one is complete or not there at all.

#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "platform/line_breaks.h"

namespace quarvel::platform {

class BufferedPrinter : public Printer {
public:
    void Print(std::string_view text) final { text_.append(text); }
    void EndDoc() final { Send(WithLineBreaks(text_, LineBreak::Lf)); }

protected:
    // Lays out and sends the document: the text gathered, each line break an
    // LF. Throws error 482 when the printer does not take it.
    virtual void Send(const std::string& text) = 0;

private:
    std::string text_;
};

}  // namespace quarvel::platform
