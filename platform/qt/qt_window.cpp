#include "platform/qt/qt_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QIcon>
#include <QPalette>

#include "platform/qt/qt_control.h"
#include "platform/qt/qt_desktop.h"

namespace quarvel::platform::qt {
namespace {

// A window is a frame or a dialog to a screen reader, as its table says (a
// plain top-level widget would be a "filler"), named by its caption.
QAccessibleInterface* FormAccessible(const QString&, QObject* object) {
    auto* form = dynamic_cast<FormWidget*>(object);
    if (form == nullptr) return nullptr;
    return new QAccessibleWidget(form, form->Role() == WindowRole::Dialog ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

void InstallFormAccessibility() { QAccessible::installFactory(FormAccessible); }

void FormWidget::closeEvent(QCloseEvent* event) {
    closed_();
    QWidget::closeEvent(event);
}

QtWindow::QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers)
    : FormWindow(desktop, std::move(handlers)),
      form_(std::make_unique<FormWidget>(spec.role, [this] { OnClosedBySystem(); })) {
    // Twips at the screen's DPI, scaled with the user's font.
    const double fontScale = desktop.FontScale();
    const double dpi = desktop.DotsPerInch() * fontScale;
    form_->setObjectName(ToQString(spec.name));
    form_->setWindowTitle(ToQString(spec.caption));
    form_->setAccessibleName(ToQString(spec.caption));
    form_->setAccessibleDescription(ToQString(spec.accessibleDescription));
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

    controls_.reserve(spec.controls.size());
    QtControlSite site(form_.get(), dpi, fontScale, *this);
    for (const ControlSpec& row : spec.controls) {
        std::visit([&](const auto& kind) { Make(row, kind, site); }, row.kind);
    }
    // Tab order is table order: the controls were made in it.
    QWidget* previous = nullptr;
    for (QWidget* control : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->focusPolicy() == Qt::NoFocus) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, control);
        previous = control;
    }
    CheckHandlers();
}

QtWindow::~QtWindow() = default;

void QtWindow::Keep(std::unique_ptr<QtControl> control) {
    const std::string& name = control->Name();
    const ControlRef ref = control->Ref();
    controls_.push_back(std::move(control));
    AddControl(name, ref);
}

void QtWindow::Clicked(const QtControl& control) { OnClick(control.Name()); }

void QtWindow::Show() {
    form_->show();
    form_->raise();
    form_->activateWindow();
}

void QtWindow::Hide() { form_->hide(); }

}  // namespace quarvel::platform::qt
