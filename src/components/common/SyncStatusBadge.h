#pragma once

#include "Accessibility.h"

#include <QColor>
#include <QWidget>

class AppContext;
class QLabel;
class Spinner;

// The chip in the shell's top bar that tells whether the shop's changes have reached the cloud,
// redrawn on every announcement of SyncService. A click (or Enter/Space) opens SyncDetailsDialog.
class SyncStatusBadge : public QWidget, public AccessiblePressable {
    Q_OBJECT

public:
    explicit SyncStatusBadge(AppContext& context, QWidget* parent = nullptr);

    // Assistive tools press it as a button: the same as a click.
    void accessiblePress() override { emit clicked(); }

    QString text() const;
    QColor color() const { return _color; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void openDetails();

    AppContext& _context;
    QColor _color;
    QLabel* _icon;
    Spinner* _spinner;
    QLabel* _text;
};
