/*
 * Shows the lines of the purchase draft and lets the user edit, remove or clear them. The provider
 * owns the draft: the card sends removals and clearing to it and passes edit requests on as a
 * signal. The provider's changed signal leads back to _refresh(), which updates the title,
 * switches between table and empty message and announces added lines.
 */
#include "DraftLinesCard.h"

#include "DraftLinesModel.h"
#include "FormParts.h"
#include "LineActionDelegate.h"
#include "core/AppTheme.h"
#include "providers/PurchaseProvider.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

// The widgets are created without a parent; adding them to the layouts gives them to the card,
// which then deletes them.
DraftLinesCard::DraftLinesCard(PurchaseProvider& purchases, QWidget* parent)
    : QFrame(parent), _purchases(purchases), _model(new DraftLinesModel(purchases, this)),
      _actions(new LineActionDelegate(this)), _title(new QLabel),
      _clear(FormParts::button(QStringLiteral("purchaseClearDraft"), QStringLiteral("Clear Draft"))),
      _empty(new QLabel(QStringLiteral("No items added to invoice yet. Add medicine line items above."))),
      _table(new QTableView) {
    setObjectName(QStringLiteral("draftLinesCard"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    _title->setObjectName(QStringLiteral("purchaseLinesTitle"));
    _title->setProperty("role", QStringLiteral("sectionTitle"));
    _clear->setProperty("role", QStringLiteral("link"));
    _clear->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    head->addWidget(_title, 1);
    head->addWidget(_clear);
    layout->addLayout(head);

    _empty->setObjectName(QStringLiteral("purchaseLinesEmpty"));
    _empty->setProperty("role", QStringLiteral("subtitle"));
    _empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(_empty);
    _table->setObjectName(QStringLiteral("purchaseLinesTable"));
    _table->setAccessibleName(QStringLiteral("Invoiced Line Items"));
    _table->setModel(_model);
    // Only the action column gets this delegate; the other columns keep the table's standard
    // drawing.
    _table->setItemDelegateForColumn(DraftLinesModel::Action, _actions);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop: arrows move among the lines, Tab goes on towards "Save & Inward Stock".
    _table->setTabKeyNavigation(false);
    _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->verticalHeader()->hide();
    // The medicine's name takes the spare width, so the figures and the actions stay in view
    // without scrolling sideways at 1280 wide and in the narrow layout.
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Comes after the call for all sections, which would otherwise overwrite the stretch of the
    // name column.
    _table->horizontalHeader()->setSectionResizeMode(DraftLinesModel::Name, QHeaderView::Stretch);
    _table->horizontalHeader()->setStretchLastSection(false);
    // Room for five lines: a typical supplier invoice is read without scrolling the table.
    _table->setMinimumHeight(_table->horizontalHeader()->sizeHint().height() +
                             visibleLines * _table->verticalHeader()->defaultSectionSize() +
                             2 * _table->frameWidth());
    layout->addWidget(_table, 1);

    // The lines from the keyboard: Enter edits the current line, Delete removes it.
    auto* edit = new QShortcut(QKeySequence(Qt::Key_Return), _table);
    // The key works only while the table itself has the focus, so Enter elsewhere on the page
    // keeps its usual meaning. Delete below is limited the same way, which leaves it free for
    // editing text fields.
    edit->setContext(Qt::WidgetShortcut);
    // Without a current line the index is invalid and the key does nothing.
    connect(edit, &QShortcut::activated, this, [this] {
        if (_table->currentIndex().isValid())
            emit editRequested(_table->currentIndex().row());
    });
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), _table);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (_table->currentIndex().isValid())
            _purchases.removeDraftItem(_table->currentIndex().row());
    });
    connect(_actions, &LineActionDelegate::editRequested, this, &DraftLinesCard::editRequested);
    // Goes straight to the provider. The card does not update itself here but relies on the
    // changed signal.
    connect(_actions, &LineActionDelegate::deleteRequested, &_purchases, &PurchaseProvider::removeDraftItem);
    connect(_clear, &QPushButton::clicked, &_purchases, &PurchaseProvider::clearDraft);
    connect(&_purchases, &PurchaseProvider::changed, this, &DraftLinesCard::_refresh);
    // Sets the first state, since the draft may already hold lines. They count as added, but no
    // outside receiver can be connected to lineAdded during construction.
    _refresh();
}

void DraftLinesCard::_refresh() {
    const qsizetype count = _purchases.draftItems().size();
    // Only growth counts: going from 2 to 3 lines is an addition, while an edit (3 to 3) or a
    // removal (3 to 2) leaves the scroll position alone.
    const bool added = count > _shownCount;
    // Stored before lineAdded is emitted, so if a receiver causes another refresh, the same line
    // is not announced twice.
    _shownCount = count;
    _title->setText(QStringLiteral("Invoiced Line Items (%1)").arg(count));
    _clear->setVisible(count > 0);
    _empty->setVisible(count == 0);
    _table->setVisible(count > 0);
    if (added) {
        // Scrolls after the table has been made visible, because it is hidden while the draft is
        // empty and the first line brings it back.
        _table->scrollToBottom();
        emit lineAdded();
    }
}
