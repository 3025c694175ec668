// Fuzzes the text box's rules (platform/controls.h) through a box that shows
// line breaks as the Windows edit control does (CR LF) and as Qt does
// (U+2029). For any text:
// - unedited, the box gives back exactly what it was given, whole or as a
//   whole selection;
// - edited without a change, it gives back the text with every line break in
//   the given text's style;
// - a part of it, selected, comes back in that style too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fake_text_box.h"
#include "platform/line_breaks.h"
#include "routines/text_decoding.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // What a box is given is always decoded text.
    const std::string text = quarvel::DecodeRoutineBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    struct Box {
        quarvel::platform::LineBreak native;
        const char* shownBreak;
    };
    for (const Box kind :
         {Box{quarvel::platform::LineBreak::CrLf, "\r\n"}, Box{quarvel::platform::LineBreak::Lf, "\u2029"}}) {
        // Qt's document cannot hold U+2029 other than as its own line break.
        if (std::string_view(kind.shownBreak) == "\u2029" && text.find("\u2029") != std::string::npos) continue;
        FakeTextBox box(kind.native, kind.shownBreak);
        box.SetText(text);
        Require(box.Text() == text);
        box.SetSelection(0, box.TextLength());
        Require(box.SelectedText() == text);

        const quarvel::platform::LineBreak style = quarvel::platform::LineBreakStyle(text, kind.native);
        const std::string expected = quarvel::platform::WithLineBreaks(text, style);
        box.Type(box.shown);  // edited, to the same text
        Require(box.Text() == expected);
        box.SetSelection(0, box.TextLength());
        Require(box.SelectedText() == expected);

        // A part between two line breaks as the box shows them.
        const std::size_t first = box.shown.find(kind.shownBreak);
        if (first != std::string::npos) {
            box.SetSelection(first, box.TextLength() - first);
            const std::string part = box.SelectedText();
            Require(part == expected.substr(expected.size() - part.size()));
            Require(part.rfind(quarvel::platform::LineBreakChars(style), 0) == 0);
        }
    }
    return 0;
}
