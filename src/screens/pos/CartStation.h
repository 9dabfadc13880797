#pragma once

#include <QFrame>

class CartLineDelegate;
class CartLinesModel;
class CartTotals;
class PosProvider;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The counter's right side: the bill's customer, its date, the controlled-drug banner, the lines,
// the totals, and "Hold Cart" / "Pay & Bill [F4]". Redrawn from the cart on every change. The
// dialogs it asks for (customer, held carts, discount, date) are opened by the screen.
class CartStation : public QFrame {
    Q_OBJECT

public:
    static constexpr int kCompactHeight = 560;

    explicit CartStation(PosProvider& pos, QWidget* parent = nullptr);

    QListView* lines() const { return _lines; }
    bool isCompact() const { return _compact; }

signals:
    void customerRequested();
    void heldCartsRequested();
    void discountRequested();
    void billDateRequested();
    void payRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The station's parts, top to bottom; each is added to the station's layout as it is built.
    void buildCustomerLine(QVBoxLayout* layout);
    QToolButton* buildDateLine(QVBoxLayout* layout);
    void buildNrxBanner(QVBoxLayout* layout);
    void buildLineStack(QVBoxLayout* layout);
    void buildTotalsAndButtons(QVBoxLayout* layout);
    void redraw();
    void setCompact(bool compact);

    PosProvider& _pos;
    bool _compact = false;
    QPushButton* _customerRow;
    QLabel* _customerAvatar;
    QLabel* _customerName;
    QLabel* _customerPhone;
    QToolButton* _heldButton;
    QLabel* _heldBadge;
    QToolButton* _clearButton;
    QLabel* _billDate;
    QLabel* _billDateTag;
    QLabel* _nrxBanner;
    QStackedWidget* _lineStack;
    QListView* _lines;
    CartLinesModel* _model;
    CartLineDelegate* _delegate;
    CartTotals* _totals;
    QPushButton* _hold;
    QPushButton* _pay;
};
