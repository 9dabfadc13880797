#pragma once

#include "StockBatchModel.h"

#include <QWidget>

class InventoryProvider;
class QFrame;
class QLabel;
class QListView;
class QPushButton;

// The expiry radar: three cards, top to bottom, of the in-stock batches that have expired, expire
// within 30 days, and expire within 90 days. The expired card offers "Return to Supplier" while it
// lists anything.
class ExpiryRadarTab : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* returnNotice = "Marked expired batches for return debit note.";

    explicit ExpiryRadarTab(InventoryProvider& inventory, QWidget* parent = nullptr);

    StockBatchModel* model(StockBatchModel::Kind kind) const;
    QLabel* header(StockBatchModel::Kind kind) const;
    QPushButton* returnButton() const { return _returnButton; }

    // Redraws the three cards from the inventory's current lists.
    void refresh();

private:
    struct Card {
        StockBatchModel::Kind kind;
        QString title;
        QLabel* header = nullptr;
        QLabel* empty = nullptr;
        QListView* list = nullptr;
        StockBatchModel* model = nullptr;
    };
    Card& _card(StockBatchModel::Kind kind);
    const Card& _card(StockBatchModel::Kind kind) const;
    QFrame* _buildCard(Card& card, const QString& emptyText, QWidget* parent);

    InventoryProvider& _inventory;
    std::vector<Card> _cards;
    QPushButton* _returnButton = nullptr;
};
