#include "platform/qt/qt_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_desktop.h"

namespace platform::qt {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(const Color& color) {
    if (const Rgb* rgb = std::get_if<Rgb>(&color)) return QColor(rgb->red, rgb->green, rgb->blue);
    // The window system's title-bar text colour is not exposed here; the
    // classic one is white, which also reads on the list's dark grey.
    return QColor(Qt::white);
}

QFont ToQFont(const FontSpec& spec, const QFont& platformDefault) {
    QFont font = platformDefault;
    QString family = ToQString(spec.face);
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) {
        switch (spec.fallback) {
            case FontFamily::Monospace:
                family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
                font.setStyleHint(QFont::TypeWriter);
                font.setFixedPitch(true);
                break;
            case FontFamily::Serif:
                family = QStringLiteral("serif");
                font.setStyleHint(QFont::Serif);
                break;
            case FontFamily::SansSerif:
                family = platformDefault.family();
                break;
        }
    }
    font.setFamily(family);
    if (spec.points > 0) font.setPointSizeF(spec.points);
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    return font;
}

void SetColors(QWidget* widget, const ControlSpec& spec, QPalette::ColorRole back, QPalette::ColorRole fore) {
    if (!spec.backColor && !spec.foreColor) return;
    QPalette palette = widget->palette();
    if (spec.backColor) palette.setColor(back, ToQColor(*spec.backColor));
    if (spec.foreColor) palette.setColor(fore, ToQColor(*spec.foreColor));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

void FormWidget::closeEvent(QCloseEvent* event) {
    if (isMain) {
        desktop_.EndProgram();
    } else {
        closedBySystem = true;
    }
    QWidget::closeEvent(event);
}

QtWindow::QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers)
    : desktop_(desktop), handlers_(std::move(handlers)), form_(std::make_unique<FormWidget>(desktop)) {
    const double dpi = desktop.DotsPerInch();
    form_->setObjectName(ToQString(spec.name));
    form_->setWindowTitle(ToQString(spec.caption));
    const QSize client(TwipsToPixels(spec.clientWidth, dpi), TwipsToPixels(spec.clientHeight, dpi));
    form_->resize(client);
    if (spec.frame == FrameStyle::FixedSingle) {
        form_->setFixedSize(client);
        form_->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint);
    }
    if (!spec.icon.empty()) form_->setWindowIcon(QIcon(":/" + ToQString(spec.icon)));
    if (spec.backColor) {
        QPalette palette = form_->palette();
        palette.setColor(QPalette::Window, ToQColor(*spec.backColor));
        form_->setPalette(palette);
        form_->setAutoFillBackground(true);
    }

    QWidget* previous = nullptr;
    for (const ControlSpec& control : spec.controls) {
        QWidget* widget = MakeControl(control, dpi);
        widget->setObjectName(ToQString(control.name));
        controls_.emplace(control.name, widget);
        if (widget->focusPolicy() == Qt::NoFocus) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QtWindow::~QtWindow() = default;

QWidget* QtWindow::MakeControl(const ControlSpec& spec, double dpi) {
    QWidget* parent = form_.get();
    auto click = [this, name = spec.name] {
        const auto handler = handlers_.find(name);
        if (handler != handlers_.end()) RunHandler(desktop_, handler->second);
    };

    QWidget* widget = nullptr;
    switch (spec.kind) {
        case ControlKind::PictureBox: {
            auto* picture = new QLabel(parent);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            picture->setPixmap(QPixmap(":/" + ToQString(spec.picture)));
            widget = picture;
            break;
        }
        case ControlKind::TextBox: {
            auto* box = new TextBox(parent);
            SetColors(box, spec, QPalette::Base, QPalette::Text);
            box->SetText(spec.text);
            widget = box;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new ListBox(parent, click);
            SetColors(list, spec, QPalette::Base, QPalette::Text);
            list->setSortingEnabled(spec.sorted);
            for (const std::string& item : spec.items) list->addItem(ToQString(item));
            if (spec.sorted) list->sortItems(Qt::AscendingOrder);
            widget = list;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(ToQString(spec.text), parent);
            QObject::connect(button, &QPushButton::clicked, button, click);
            widget = button;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(ToQString(spec.text), parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment((spec.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            SetColors(label, spec, QPalette::Window, QPalette::WindowText);
            widget = label;
            break;
        }
    }
    if (spec.font) widget->setFont(ToQFont(*spec.font, widget->font()));
    int height = TwipsToPixels(spec.bounds.height, dpi);
    if (spec.kind == ControlKind::Label) {
        // A face that stands in for a missing one can have a taller line than
        // the box was drawn for; grow downwards rather than cut the letters.
        height = std::max(height, QFontMetrics(widget->font()).height());
    }
    widget->setGeometry(TwipsToPixels(spec.bounds.left, dpi), TwipsToPixels(spec.bounds.top, dpi),
                        TwipsToPixels(spec.bounds.width, dpi), height);
    if (auto* list = dynamic_cast<ListBox*>(widget)) list->FitFontToEntries();
    return widget;
}

QWidget* QtWindow::Control(std::string_view name) const {
    const auto found = controls_.find(name);
    if (found == controls_.end()) {
        throw std::logic_error("no control named " + std::string(name));
    }
    return found->second;
}

TextBox& QtWindow::TextBoxNamed(std::string_view name) const {
    auto* box = dynamic_cast<TextBox*>(Control(name));
    if (box == nullptr) throw std::logic_error(std::string(name) + " is not a text box");
    return *box;
}

std::size_t QtWindow::TextLength(std::string_view control) const { return TextBoxNamed(control).TextLength(); }

void QtWindow::SetSelection(std::string_view control, std::size_t start, std::size_t length) {
    TextBoxNamed(control).SetSelection(start, length);
}

std::string QtWindow::SelectedText(std::string_view control) const { return TextBoxNamed(control).SelectedText(); }

void QtWindow::Show() {
    form_->show();
    form_->raise();
    form_->activateWindow();
}

void QtWindow::Hide() { form_->hide(); }

std::string QtWindow::Text(std::string_view control) const {
    QWidget* widget = Control(control);
    if (auto* box = dynamic_cast<TextBox*>(widget)) return box->Text();
    if (auto* list = dynamic_cast<ListBox*>(widget)) return list->SelectedText();
    if (auto* button = dynamic_cast<QPushButton*>(widget)) return button->text().toStdString();
    if (auto* label = dynamic_cast<QLabel*>(widget)) return label->text().toStdString();
    return {};
}

void QtWindow::SetText(std::string_view control, std::string_view text) {
    QWidget* widget = Control(control);
    if (auto* box = dynamic_cast<TextBox*>(widget)) {
        box->SetText(text);
    } else if (auto* button = dynamic_cast<QPushButton*>(widget)) {
        button->setText(ToQString(text));
    } else if (auto* label = dynamic_cast<QLabel*>(widget)) {
        label->setText(ToQString(text));
    }
}

}  // namespace platform::qt
