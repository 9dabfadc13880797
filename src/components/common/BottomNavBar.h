#pragma once

#include <QFrame>
#include <QList>
#include <functional>

class QPushButton;

// The bottom bar of narrow windows: "Home", "POS", "NRX", "Stock", "Menu" (pages 0 to 4). The
// highlighted destination is the current page when it is below 5, otherwise "Home". Buttons are
// named "bottomNav<Label>".
class BottomNavBar : public QFrame {
    Q_OBJECT

public:
    explicit BottomNavBar(std::function<void(int)> onNavigate, QWidget* parent = nullptr);
    void setCurrentPage(int page);
    // The label of the highlighted destination.
    QString highlighted() const;

private:
    std::function<void(int)> _onNavigate;
    QList<QPushButton*> _buttons;
};
