#pragma once

#include "Icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A rounded status label: an icon (or a small dot in the text colour) before the text, on a pale
// background with a faint border of the text colour. The three makers hold the shop's rules for
// expiry, stock and drug schedule; their looks are also available as values, so item delegates of
// large tables can paint the same pill without a widget per row:
//
//     layout->addWidget(StatusPill::stock(medicine.minStockAlert, medicine.currentStock));
//     StatusPill::paint(painter, cellRect, StatusPill::expiryLook(days, expired, urgent));
class StatusPill : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString text;
        QColor foreground;
        QColor background;
        Icons::Kind icon = Icons::Kind::Dot; // Dot: the small dot in the foreground colour
    };

    // Not expired with days left >= 0: "<n>d Left", red with a timer when urgent, else amber with a
    // clock; otherwise "EXPIRED" (days >= 0) or "EXPIRED (<n>d ago)", red with a danger sign.
    static Look expiryLook(int daysRemaining, bool isExpired, bool isUrgentExpiry);
    // Below 1: "Out of Stock" (red); above the minimum: "<n> In Stock" (green); else "Low: <n>" (amber).
    static Look stockLook(int minStockAlert, int currentStock, int looseTablets);
    // "NRX" red, "SCH H1" amber, "SCH H" blue, anything else "General" grey.
    static Look scheduleLook(const QString& scheduleType);

    static StatusPill* expiry(int daysRemaining, bool isExpired, bool isUrgentExpiry,
                              QWidget* parent = nullptr);
    static StatusPill* stock(int minStockAlert, int currentStock, int looseTablets = 0,
                             QWidget* parent = nullptr);
    static StatusPill* schedule(const QString& scheduleType, QWidget* parent = nullptr);

    explicit StatusPill(Look look, QWidget* parent = nullptr);

    const Look& look() const { return _look; }
    QString text() const { return _look.text; }
    void setLook(Look look);

    // Draws the pill at its natural size, vertically centred at the left of `box` (clipped to it).
    static void paint(QPainter& painter, const QRect& box, const Look& look, const QFont& font);
    static QSize naturalSize(const Look& look, const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look _look;
};
