#include "platform/qt/qt_controls.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace platform::qt {

ListBox::ListBox(QWidget* parent, std::function<void()> onClick)
    : QListWidget(parent), onClick_(std::move(onClick)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!selectedItems().isEmpty() && onClick_) onClick_();
    });
}

std::string ListBox::SelectedText() const {
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? std::string() : items.first()->text().toStdString();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    const bool wasSelected = hit != nullptr && hit->isSelected();
    QListWidget::mousePressEvent(event);
    // Picking the entry that is already selected changes no selection, but
    // it is a pick all the same: the routine is read again.
    if (wasSelected && hit->isSelected() && event->button() == Qt::LeftButton && onClick_) onClick_();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // Moving the focus in makes the first entry current without selecting it;
    // Down or Home should then pick that entry rather than skip past it.
    const bool firstPick = selectedItems().isEmpty() && currentRow() == 0 && event->modifiers() == Qt::NoModifier &&
                           (event->key() == Qt::Key_Down || event->key() == Qt::Key_Home);
    if (firstPick) {
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ListBox::FitFontToEntries() {
    // Room for text: the list's inside, less a vertical scroll bar when the
    // entries do not all fit, less the item's own margins.
    const int frame = 2 * frameWidth();
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2);
    QFont font = this->font();
    for (;;) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int row = 0; row < count(); ++row) {
            widest = std::max(widest, metrics.horizontalAdvance(item(row)->text()));
        }
        const bool needsScrollBar = metrics.height() * count() > height() - frame;
        const int room = width() - frame - margins -
                         (needsScrollBar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
        if (widest <= room || font.pointSizeF() <= 6.0) break;
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    setFont(font);
}

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

void TextBox::SetText(std::string_view text) {
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    setPlainText(shown);  // marks the document unmodified
    given_.assign(text);
    style_ = LineBreakStyle(text, LineBreak::Lf);
}

// The document separates lines with U+2029; they go out in the style of the
// text that was loaded.
std::string TextBox::WithLoadedBreaks(QString raw) const {
    const std::string_view breakChars = LineBreakChars(style_);
    raw.replace(QChar::ParagraphSeparator,
                QString::fromLatin1(breakChars.data(), static_cast<qsizetype>(breakChars.size())));
    return raw.toStdString();
}

std::string TextBox::Text() const {
    if (!document()->isModified()) return given_;
    return WithLoadedBreaks(document()->toRawText());
}

std::size_t TextBox::TextLength() const {
    // characterCount() includes the separator after the last line.
    return static_cast<std::size_t>(std::max(0, document()->characterCount() - 1));
}

void TextBox::SetSelection(std::size_t start, std::size_t length) {
    const std::size_t end = TextLength();
    start = std::min(start, end);
    length = std::min(length, end - start);
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

std::string TextBox::SelectedText() const {
    const QTextCursor cursor = textCursor();
    const bool whole = cursor.selectionStart() == 0 && static_cast<std::size_t>(cursor.selectionEnd()) == TextLength();
    if (whole) return Text();
    return WithLoadedBreaks(cursor.selectedText());
}

}  // namespace platform::qt
