#include "platform/qt/qt_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QIcon>
#include <QPalette>

#include "platform/qt/qt_control.h"
#include "platform/qt/qt_desktop.h"

namespace platform::qt {
namespace {

using Maker = MadeControl (*)(const ControlSpec&, const ControlContext&);

// Indexed by ControlKind: both come from the same list.
#define QUARVEL_QT_MAKER_ENTRY(kind) &Make##kind,
constexpr Maker kMakers[] = {QUARVEL_CONTROL_KINDS(QUARVEL_QT_MAKER_ENTRY)};
#undef QUARVEL_QT_MAKER_ENTRY

// A window is a frame to a screen reader (a plain top-level widget would be
// a "filler"), named by its caption.
QAccessibleInterface* FormAccessible(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<FormWidget*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallFormAccessibility() { QAccessible::installFactory(FormAccessible); }

void FormWidget::closeEvent(QCloseEvent* event) {
    closed_();
    QWidget::closeEvent(event);
}

QtWindow::QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers)
    : FormWindow(desktop, std::move(handlers)),
      form_(std::make_unique<FormWidget>([this] { ClosedByWindowSystem(); })) {
    const double dpi = desktop.DotsPerInch();
    form_->setObjectName(ToQString(spec.name));
    form_->setWindowTitle(ToQString(spec.caption));
    form_->setAccessibleName(ToQString(spec.caption));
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
    for (const ControlSpec& row : spec.controls) {
        const ControlContext context{
            .form = form_.get(), .dpi = dpi, .click = [this, name = row.name] { Clicked(name); }};
        const MadeControl made = kMakers[static_cast<std::size_t>(row.kind)](row, context);
        AddControl(*made.control);
        if (made.widget->focusPolicy() == Qt::NoFocus) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, made.widget);
        previous = made.widget;
    }
    CheckHandlers();
}

QtWindow::~QtWindow() = default;

void QtWindow::Show() {
    form_->show();
    form_->raise();
    form_->activateWindow();
}

void QtWindow::Hide() { form_->hide(); }

}  // namespace platform::qt
