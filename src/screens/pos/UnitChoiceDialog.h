#pragma once

#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QDialog>

class QPushButton;

// "Add <name> to Cart": a full strip or one loose tablet of the chosen batch. Enter or S picks the
// strip, T the loose tablet; Esc adds nothing.
class UnitChoiceDialog : public QDialog {
    Q_OBJECT

public:
    UnitChoiceDialog(const MedicineModel& medicine, const BatchModel& batch, QWidget* parent = nullptr);

    QPushButton* stripButton() const { return _strip; }
    QPushButton* tabletButton() const { return _tablet; }

signals:
    void unitChosen(const QString& unit); // "Strip" or "Tablet"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(const QString& unit);

    QPushButton* _strip;
    QPushButton* _tablet;
};
