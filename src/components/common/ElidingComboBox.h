#pragma once

#include <QComboBox>
#include <QStyleOptionComboBox>

// A selector whose shown entry is cut with an ellipsis when it is wider than the box, instead of
// being clipped mid-letter; the open list still shows every entry whole.
class ElidingComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // The shown entry's text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStyleOptionComboBox _option() const;
    QString _elided(const QStyleOptionComboBox& option) const;
};
