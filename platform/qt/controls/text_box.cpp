// The text box: multi-line, both scroll bars, no wrapping, editable, with the
// line-break rules of platform::TextBox. The document separates lines with
// U+2029; Qt turns every CR LF, LF and CR it is given into one.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "platform/qt/qt_control.h"

namespace quarvel::platform::qt {
namespace {

constexpr std::string_view kParagraphSeparator = "\u2029";

class TextBox final : public QPlainTextEdit, public QtControl, public platform::TextBox {
public:
    TextBox(const ControlSpec& spec, const QtControlSite& site)
        : QPlainTextEdit(site.Form()), QtControl(*this, spec, site), platform::TextBox(LineBreak::Lf) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setTabChangesFocus(true);
        SetColors(this, spec, QPalette::Base, QPalette::Text);
        SetText(spec.text);
    }

    ControlRef Ref() override { return static_cast<platform::TextBox*>(this); }

protected:
    // A paste takes the clipboard's text in one step. Qt's own paste holds
    // the clipboard's data object while it asks it one form after another,
    // and on X11 and Wayland each question lets events in: another
    // program's copy meanwhile deletes the object under it.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Paste)) {
            Paste();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-paste")) continue;
            // Its triggered signal alone: Qt's accessibility hears of the
            // action's end through another of its signals.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { Paste(); });
        }
        menu->exec(event->globalPos());
    }
    void Paste() {
        if (isReadOnly()) return;
        const QString text = QGuiApplication::clipboard()->text();
        if (!text.isEmpty()) insertPlainText(text);
    }

    void Display(std::string_view text) override { setPlainText(ToQString(text)); }  // marks it unedited
    bool Edited() const override { return document()->isModified(); }
    std::string Shown() const override { return ToUtf8(document()->toRawText()); }
    std::string_view ShownBreak() const override { return kParagraphSeparator; }

    // characterCount() counts the separator after the last line too.
    std::size_t ShownLength() const override {
        return static_cast<std::size_t>(std::max(0, document()->characterCount() - 1));
    }
    std::pair<std::size_t, std::size_t> ShownSelection() const override {
        const QTextCursor cursor = textCursor();
        return {static_cast<std::size_t>(cursor.selectionStart()), static_cast<std::size_t>(cursor.selectionEnd())};
    }
    std::string ShownSelectedText() const override { return ToUtf8(textCursor().selectedText()); }
    void SelectShown(std::size_t start, std::size_t end) override {
        QTextCursor cursor(document());
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
};

}  // namespace
}  // namespace quarvel::platform::qt

void quarvel::platform::qt::Make(const ControlSpec& row, const TextBoxKind&, QtControlSite& site) {
    site.Add(std::make_unique<qt::TextBox>(row, site));
}
