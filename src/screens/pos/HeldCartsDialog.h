#pragma once

#include <QDialog>

class PosProvider;
class QListWidget;

// "Parked / Held Carts": one row per parked cart, oldest first. Choosing a row (click or Enter)
// resumes it in place of the current lines; its delete button (or Delete) drops it. Both close.
class HeldCartsDialog : public QDialog {
    Q_OBJECT

public:
    explicit HeldCartsDialog(PosProvider& pos, QWidget* parent = nullptr);

    QListWidget* list() const { return _list; }
    // The delete button of a row, for the click handling and tests.
    QRect deleteButtonRect(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resume(int row);
    void remove(int row);

    PosProvider& _pos;
    QListWidget* _list;
};
