#include "platform/qt/qt_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include "platform/qt/qt_control.h"
#include "platform/qt/qt_desktop.h"

namespace quarvel::platform::qt {
namespace {

// A window is a frame or a dialog to a screen reader, as its table says (a
// plain top-level widget would be a "filler"), named by its caption.
QAccessibleInterface* FormAccessible(const QString&, QObject* object) {
    // Qt asks this factory about other objects too; null leaves those to the other factories.
    auto* form = dynamic_cast<FormWidget*>(object);
    if (form == nullptr) return nullptr;
    return new QAccessibleWidget(form, form->Role() == WindowRole::Dialog ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

void InstallFormAccessibility() { QAccessible::installFactory(FormAccessible); }

void FormWidget::closeEvent(QCloseEvent* event) {
    // Told first, while the widget is still as the user saw it; the base class then accepts the
    // event.
    closed_();
    QWidget::closeEvent(event);
}

void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placed_();
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placed_();
}

QtWindow::QtWindow(QtDesktop& desktop, const WindowSpec& spec, Handlers handlers)
    : FormWindow(desktop, std::move(handlers)),
      desktop_(desktop),
      clientTwips_{spec.clientWidth, spec.clientHeight},
      frame_(spec.frame) {
    // Told when the window system closes the window, and when it shows or
    // moves it.
    const auto closed = [this] { OnClosedBySystem(); };
    const auto placed = [this] { Fit(); };
    form_ = std::make_unique<FormWidget>(spec.role, closed, placed);
    form_->setObjectName(ToQString(spec.name));
    // The program's windows share a title; each names what it is to the
    // window system (X11's WM_WINDOW_ROLE), for a window manager's rules.
    form_->setWindowRole(ToQString(spec.name));
    form_->setWindowTitle(ToQString(spec.caption));
    form_->setAccessibleName(ToQString(spec.caption));
    form_->setAccessibleDescription(ToQString(spec.accessibleDescription));
    if (spec.frame == FrameStyle::FixedSingle) {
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

    scale_ = Fitted();
    SizeForm();
    controls_.reserve(spec.controls.size());
    QtControlSite site(form_.get(), desktop.DotsPerInch() * scale_, scale_, *this);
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
    // Name and reference are taken before the move, which leaves `control` null; the object itself
    // stays where it is.
    const ControlRef ref = control->Ref();
    controls_.push_back(std::move(control));
    AddControl(name, ref);
}

void QtWindow::Clicked(const QtControl& control) { OnClick(control.Name()); }

void QtWindow::Show() {
    form_->show();
    FollowScreen();
    form_->raise();
    form_->activateWindow();
}

double QtWindow::Fitted() const {
    const QScreen* screen = form_->screen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    // Known once the window system has framed the window; none before.
    const QRect frame = form_->frameGeometry();
    const QRect client = form_->geometry();
    const ScreenRoom room{
        .dotsPerInch = desktop_.DotsPerInch(),
        .workArea = {work.width(), work.height()},
        .frame = {frame.width() - client.width(), frame.height() - client.height()},
    };
    return FittedScale(desktop_.FontScale(), clientTwips_, room);
}

void QtWindow::Fit() {
    const double scale = Fitted();
    if (scale == scale_) return;
    scale_ = scale;
    SizeForm();
    for (const auto& control : controls_) control->Place(desktop_.DotsPerInch() * scale_, scale_);
}

void QtWindow::SizeForm() {
    // Twips at the screen's DPI, at the scale; the controls' own font, the
    // user's, as much smaller than it as the scale is than the font's.
    const double dpi = desktop_.DotsPerInch() * scale_;
    const double fontScale = desktop_.FontScale();
    if (scale_ < fontScale) {
        QFont font = QApplication::font();
        if (font.pointSizeF() > 0) {
            font.setPointSizeF(font.pointSizeF() * scale_ / fontScale);
        } else {
            font.setPixelSize(qRound(font.pixelSize() * scale_ / fontScale));
        }
        form_->setFont(font);
    } else {
        form_->setFont(QFont());
    }
    const QSize client(TwipsToPixels(clientTwips_.width, dpi), TwipsToPixels(clientTwips_.height, dpi));
    if (frame_ == FrameStyle::FixedSingle) {
        form_->setFixedSize(client);
    } else {
        form_->resize(client);
    }
}

void QtWindow::FollowScreen() {
    QWindow* window = form_->windowHandle();
    if (window == nullptr || screenChanged_) return;
    const auto followWorkArea = [this](QScreen* screen) {
        QObject::disconnect(workAreaChanged_);
        if (screen != nullptr) {
            workAreaChanged_ =
                QObject::connect(screen, &QScreen::availableGeometryChanged, form_.get(), [this] { Fit(); });
        }
    };
    screenChanged_ =
        QObject::connect(window, &QWindow::screenChanged, form_.get(), [this, followWorkArea](QScreen* screen) {
            followWorkArea(screen);
            Fit();
        });
    followWorkArea(window->screen());
}

void QtWindow::Hide() { form_->hide(); }

}  // namespace quarvel::platform::qt
