/*
 * Paints one catalogue row and turns clicks on its painted buttons into actionRequested signals.
 * The buttons are not widgets: actionRect alone says where they are, and painting, clicks and
 * tooltips all ask it, so a button moved there moves for all three. Painting works inwards from
 * both edges, the lead icon on the left and the buttons on the right, then the stock pill, and the
 * texts get the width that remains. Each step returns the box or edge that a later one needs, so
 * their order is fixed.
 */
#include "CatalogueRowDelegate.h"

#include "CatalogueListModel.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kIconButton = 32;
constexpr int kBatchesWidth = 76;
constexpr int kBatchesHeight = 28;
constexpr int kPadding = 12;
constexpr int kLeadSize = 40;

QString tooltipOf(CatalogueRowDelegate::Action action) {
    switch (action) {
    case CatalogueRowDelegate::Action::Batches:
        return QStringLiteral("Batches");
    case CatalogueRowDelegate::Action::Edit:
        return QStringLiteral("Edit Product Details");
    case CatalogueRowDelegate::Action::Delete:
        return QStringLiteral("Delete Product");
    }
    // Reached just for a value outside the enum; the switch has no default, so a compiler can warn
    // when a new action is left out.
    return {};
}

// The schedule icon: a red shield for register medicines, otherwise an indigo capsule. Returns its box.
QRect paintLead(QPainter* painter, const QRect& rect, bool nrx) {
    const QColor leadColor = AppTheme::status(nrx ? AppTheme::Status::Red : AppTheme::Status::Indigo);
    // Centred on the row's height. In a row that starts at 0 the box covers x 12 to 51.
    const QRect lead(rect.left() + kPadding, rect.center().y() - kLeadSize / 2, kLeadSize, kLeadSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::paleBackground(leadColor));
    painter->drawRoundedRect(lead, 10, 10);
    // Nine pixels off each side of the 40 pixel box leave an icon of 22.
    const QRect leadIcon = lead.adjusted(9, 9, -9, -9);
    if (nrx)
        Icons::paint(*painter, leadIcon, Icons::Kind::ShieldFilled, leadColor);
    else
        Icons::paint(*painter, leadIcon, Icons::Kind::Medication, leadColor);
    return lead;
}

// The delete and edit icons and the outlined "Batches" button. Returns the button's box.
QRect paintActions(QPainter* painter, const QStyleOptionViewItem& option) {
    using Action = CatalogueRowDelegate::Action;
    const QPalette& palette = option.palette;
    const QRect deleteBox = CatalogueRowDelegate::actionRect(option.rect, Action::Delete);
    const QRect editBox = CatalogueRowDelegate::actionRect(option.rect, Action::Edit);
    const QRect batchesBox = CatalogueRowDelegate::actionRect(option.rect, Action::Batches);
    // The icon is drawn at 18 pixels inside a box of 32, and the whole box takes the click.
    Icons::paint(*painter, deleteBox.adjusted(7, 7, -7, -7), Icons::Kind::Delete,
                 AppTheme::status(AppTheme::Status::Red));
    Icons::paint(*painter, editBox.adjusted(7, 7, -7, -7), Icons::Kind::Pencil,
                 palette.color(QPalette::Text));
    QColor outline = palette.color(QPalette::Text);
    outline.setAlphaF(0.3f);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(Qt::NoBrush);
    // The half pixel inset puts the one pixel line on pixel centres, so antialiasing does not blur
    // it over two.
    painter->drawRoundedRect(QRectF(batchesBox).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont buttonFont = option.font;
    buttonFont.setPointSizeF(option.font.pointSizeF() * 0.9);
    buttonFont.setBold(true);
    painter->setFont(buttonFont);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(batchesBox, Qt::AlignCenter, QStringLiteral("Batches"));
    return batchesBox;
}

// The stock pill, left of the "Batches" button but never over the lead icon. Returns its left edge.
int paintStock(QPainter* painter, const QStyleOptionViewItem& option, const StatusPill::Look& stock,
               const QRect& lead, const QRect& batchesBox) {
    const QRect rect = option.rect;
    const QSize stockSize = StatusPill::naturalSize(stock, option.font);
    // The pill ends 12 pixels before the button and grows to the left. With the button at 436 and
    // a pill 90 wide it starts at 436 - 12 - 90 = 334. In a narrow row the left side stops 12
    // pixels after the lead icon, and the pill gets less than its natural width.
    const int stockLeft = qMax(lead.right() + kPadding, batchesBox.left() - 12 - stockSize.width());
    StatusPill::paint(*painter,
                      QRect(stockLeft, rect.top(), batchesBox.left() - 12 - stockLeft, rect.height()), stock,
                      option.font);
    return stockLeft;
}

// Title (name and schedule pill) over the details line, inside `text`.
void paintTexts(QPainter* painter, const QStyleOptionViewItem& option, const QRect& text,
                const CatalogueListModel& model, int row) {
    const QPalette& palette = option.palette;
    const int lineHeight = text.height() / 2;
    QFont bold = option.font;
    bold.setBold(true);
    // The name is painted bold, so it must be measured bold as well.
    const QFontMetrics boldMetrics(bold);
    const StatusPill::Look schedule = model.schedule(row);
    const QSize scheduleSize = StatusPill::naturalSize(schedule, option.font);
    // The name gives way to the pill, not the other way round: with 259 pixels of text and a pill
    // 60 wide it is cut at 259 - 60 - 8 = 191. The lower bound of 0 keeps the width from turning
    // negative in a narrow row.
    const QString name = boldMetrics.elidedText(model.medicineAt(row).name, Qt::ElideRight,
                                                qMax(0, text.width() - scheduleSize.width() - 8));
    const int nameWidth = boldMetrics.horizontalAdvance(name);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(text.left(), text.top(), nameWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      name);
    // Starts after the width the name really takes, so the pill follows a short name closely
    // instead of standing in a column.
    StatusPill::paint(
        *painter,
        QRect(text.left() + nameWidth + 8, text.top(), qMax(0, text.width() - nameWidth - 8), lineHeight),
        schedule, option.font);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.9);
    painter->setFont(small);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    // Takes the height left by the first line, so an odd pixel is not lost: 47 splits into 23 and
    // 24.
    const QRect details(text.left(), text.top() + lineHeight, text.width(), text.height() - lineHeight);
    painter->drawText(details, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(model.subtitle(row), Qt::ElideRight, details.width()));
}

} // namespace

// Places the buttons from the right edge inwards. In a row from 0 to 599 delete starts at 599 - 12
// - 32 + 1 = 556, edit at 556 - 4 - 32 = 520 and "Batches" at 520 - 8 - 76 = 436. The 1 is added
// because QRect::right() is the last pixel inside the row, not the one after it.
QRect CatalogueRowDelegate::actionRect(const QRect& row, Action action) {
    const int middle = row.center().y();
    const int deleteLeft = row.right() - kPadding - kIconButton + 1;
    const int editLeft = deleteLeft - 4 - kIconButton;
    switch (action) {
    case Action::Delete:
        return {deleteLeft, middle - kIconButton / 2, kIconButton, kIconButton};
    case Action::Edit:
        return {editLeft, middle - kIconButton / 2, kIconButton, kIconButton};
    case Action::Batches:
        return {editLeft - 8 - kBatchesWidth, middle - kBatchesHeight / 2, kBatchesWidth, kBatchesHeight};
    }
    return {};
}

void CatalogueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The texts come from the model's own methods, so the view must show a CatalogueListModel
    // directly. With another model, a proxy included, the row is left unpainted.
    const auto* model = qobject_cast<const CatalogueListModel*>(index.model());
    if (!model)
        return;
    const int row = index.row();
    const MedicineModel& medicine = model->medicineAt(row);
    const QPalette& palette = option.palette;
    const QRect rect = option.rect;
    // The view uses one painter for many rows, so pen, brush, font and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) {
        QColor selected = palette.color(QPalette::Highlight);
        // A light tint, so the texts can keep their ordinary colours on a selected row.
        selected.setAlphaF(0.12f);
        painter->fillRect(rect, selected);
    }

    const QRect lead = paintLead(painter, rect, medicine.isNRX());
    // Right side, from the right edge: delete, edit, "Batches", the stock pill.
    const QRect batchesBox = paintActions(painter, option);
    const int stockLeft = paintStock(painter, option, model->stock(row), lead, batchesBox);

    // Continuing the example of a row 600 wide, the texts run from 51 + 12 = 63 to 334 - 12 = 322.
    const int textLeft = lead.right() + kPadding;
    const int textRight = stockLeft - kPadding;
    const QRect text(textLeft, rect.top() + 8, qMax(0, textRight - textLeft), rect.height() - 16);
    paintTexts(painter, option, text, *model, row);

    QColor divider = palette.color(QPalette::Text);
    divider.setAlphaF(0.08f);
    painter->setPen(divider);
    // Drawn after the selection tint, so the line between rows stays visible on a selected row.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

QSize CatalogueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A view may ask before it has given the row a width; 600 stands in until then.
    return {option.rect.width() > 0 ? option.rect.width() : 600, rowHeight};
}

bool CatalogueRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Acts when the left button is let go, so one click sends one signal. The mouse position and
    // option.rect are both in the viewport's coordinates and can be compared directly.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            for (const Action action : {Action::Batches, Action::Edit, Action::Delete}) {
                if (actionRect(option.rect, action).contains(mouse->position().toPoint())) {
                    emit actionRequested(action, index.row());
                    // True marks the event as handled, and the base class does not see it.
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CatalogueRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip) {
        for (const Action action : {Action::Batches, Action::Edit, Action::Delete}) {
            // The same boxes as for clicks, so a tooltip names the action that a click at that
            // spot would ask for.
            if (actionRect(option.rect, action).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tooltipOf(action), view);
                return true;
            }
        }
    }
    // Away from the buttons the base class decides, from the model's own tooltip role.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
