// The list box: single selection, sorted or not, in colours of its own. It
// clicks each time an entry becomes selected, by mouse or keyboard, and when
// the selected entry is clicked again; moving the focus into it selects
// nothing and clicks nothing.

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QtMath>

#include "platform/list_font.h"
#include "platform/qt/qt_control.h"

namespace quarvel::platform::qt {
namespace {

class ListBox final : public QListWidget, public QtControl, public platform::ListBox {
public:
    ListBox(const ControlSpec& spec, const ListBoxKind& kind, const QtControlSite& site)
        : QListWidget(site.Form()), QtControl(*this, spec, site) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(this, &QListWidget::itemSelectionChanged, this, [this] {
            if (!selectedItems().isEmpty()) Click();
        });
        SetColors(this, spec, QPalette::Base, QPalette::Text);
        setSortingEnabled(kind.sorted);
        for (const std::string& item : kind.items) addItem(ToQString(item));
        if (kind.sorted) sortItems(Qt::AscendingOrder);
    }

    std::string Text() const override {
        const QList<QListWidgetItem*> items = selectedItems();
        return items.isEmpty() ? std::string() : ToUtf8(items.first()->text());
    }
    ControlRef Ref() override { return static_cast<platform::ListBox*>(this); }

    void Place(double dpi, double scale) override {
        QtControl::Place(dpi, scale);
        FitFontToEntries();
        // No entry cut in half at the foot: the list as tall as the whole
        // entries its place holds.
        resize(width(), WholeEntriesHeight(height(), 2 * frameWidth(), sizeHintForRow(0)));
    }

private:
    // The largest font, no larger than the current one, in which every entry
    // shows whole within the list's width.
    void FitFontToEntries() {
        const int frame = 2 * frameWidth();
        const ListRoom room{
            .width = width() - frame,
            .height = height() - frame,
            .margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2),
            .scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
            .entries = count(),
        };
        QFont font = this->font();
        // Every entry at the first size; after it only the widest, which
        // stays the widest as the size shrinks (each shaping costs).
        int widestRow = -1;  // known after the first size
        font.setPointSizeF(FitListFont(font.pointSizeF(), room, [&](double points) {
            QFont trying = font;
            trying.setPointSizeF(points);
            const QFontMetricsF metrics(trying);
            qreal widest = 0;
            if (widestRow >= 0) {
                widest = metrics.horizontalAdvance(item(widestRow)->text());
            } else {
                for (int row = 0; row < count(); ++row) {
                    const qreal width = metrics.horizontalAdvance(item(row)->text());
                    if (width > widest) widest = width, widestRow = row;
                }
            }
            return ListMeasure{.widest = widest, .entryHeight = qCeil(metrics.height())};
        }));
        setFont(font);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QListWidgetItem* hit = itemAt(event->position().toPoint());
        const bool wasSelected = hit != nullptr && hit->isSelected();
        QListWidget::mousePressEvent(event);
        // Picking the entry that is already selected changes no selection,
        // but it is a pick all the same: the routine is read again.
        if (wasSelected && hit->isSelected() && event->button() == Qt::LeftButton) Click();
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Moving the focus in makes the first entry current without selecting
        // it; Down or Home should then pick that entry rather than skip it.
        const bool firstPick = selectedItems().isEmpty() && currentRow() == 0 && event->modifiers() == Qt::NoModifier &&
                               (event->key() == Qt::Key_Down || event->key() == Qt::Key_Home);
        if (firstPick) {
            setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            TellFocus(0);
            return;
        }
        // Any other key that picks the entry current already (the first
        // entry's first letter, as the first pick) is told the same way.
        const int current = currentRow();
        const bool noneSelected = selectedItems().isEmpty();
        QListWidget::keyPressEvent(event);
        if (noneSelected && !selectedItems().isEmpty() && currentRow() == current) TellFocus(current);
    }

private:
    // The entry picked was current already: Qt tells the screen reader of its
    // selection alone, which it does not speak. The focus on it it speaks, as
    // for every other entry picked.
    void TellFocus(int row) {
        if (!QAccessible::isActive()) return;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
};

}  // namespace
}  // namespace quarvel::platform::qt

void quarvel::platform::qt::Make(const ControlSpec& row, const ListBoxKind& kind, QtControlSite& site) {
    site.Add(std::make_unique<qt::ListBox>(row, kind, site));
}
