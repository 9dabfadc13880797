#pragma once

#include "data/models/InvoiceModel.h"

#include <QDialog>
#include <QList>

class PosProvider;
class SettingsService;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The modal step in which the bill is paid: the payment mode, the cash counted, and the completion
// that records the sale. Keyboard: 1–4 (or Left/Right on the tiles) choose the mode and keep the
// focus on the chosen tile; Tab goes into the mode's panel; Enter presses the focused button, and on
// a tile or a field completes with "Direct Complete"; Esc goes back to the cart.
class PaymentDialog : public QDialog {
    Q_OBJECT

public:
    static const QStringList& modes(); // "Cash", "UPI / QR", "Card / POS", "Credit (Khata)"

    PaymentDialog(PosProvider& pos, SettingsService& settings, QWidget* parent = nullptr);

    bool isProcessing() const { return _processing; }

signals:
    // After the dialog closed on a recorded sale: show the success dialog, or with `openPreview`
    // the invoice preview.
    void saleCompleted(const InvoiceModel& invoice, bool openPreview);
    // A red message for the user (credit without an account, a failed checkout).
    void failed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addHeader(QVBoxLayout* layout);
    void addModeTiles(QVBoxLayout* layout);
    void addButtons(QVBoxLayout* layout);
    QWidget* buildCashPanel();
    QWidget* buildUpiPanel();
    QWidget* buildCardPanel();
    QWidget* buildCreditPanel();
    void selectMode(const QString& mode);
    void focusChosenTile();
    void setTendered(double amount);
    void redraw();
    void completeCheckout(bool openPreview);
    double payable() const;

    PosProvider& _pos;
    SettingsService& _settings;
    bool _processing = false;
    bool _completed = false;

    QLabel* _billFor;
    QLabel* _totalPayable;
    QList<QToolButton*> _tiles;
    QStackedWidget* _panels;
    QLineEdit* _tenderedEdit = nullptr;
    QLabel* _changeLabel = nullptr;
    QLabel* _cashStatus = nullptr;
    QLabel* _upiCode = nullptr;
    QLabel* _upiVpa = nullptr;
    QLabel* _upiAmount = nullptr;
    QLabel* _upiMissing = nullptr;
    QLabel* _creditAccount = nullptr;
    QLabel* _creditDetails = nullptr;
    QLabel* _creditBalance = nullptr;
    QPushButton* _back;
    QPushButton* _complete;
    QPushButton* _print;
};
