#pragma once

// The two controls whose behaviour Qt's widgets do not give as they stand.

#include <QListWidget>
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <string_view>

#include "platform/line_breaks.h"

namespace platform::qt {

// A list box whose click fires each time an entry becomes selected, by mouse
// or keyboard, and also when the selected entry is clicked again. Moving the
// focus into the list selects nothing and fires nothing.
class ListBox : public QListWidget {
public:
    ListBox(QWidget* parent, std::function<void()> onClick);

    std::string SelectedText() const;

    // Picks a font no larger than the current one in which every entry
    // shows whole within the list's width.
    void FitFontToEntries();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onClick_;
};

// A multi-line text box, both scroll bars, no wrapping, that gives back the
// text it was given with that text's line breaks (see line_breaks.h).
class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(QWidget* parent);

    void SetText(std::string_view text);
    std::string Text() const;

    // The selection, in the document's characters (a line break is one).
    std::size_t TextLength() const;
    void SetSelection(std::size_t start, std::size_t length);
    std::string SelectedText() const;

private:
    std::string WithLoadedBreaks(QString raw) const;

    std::string given_;  // exact text last set, returned while unedited
    LineBreak style_ = LineBreak::Lf;
};

}  // namespace platform::qt
