/*
 * Paints a combo box by hand so that its label can be shortened. _option() collects the state and
 * _elided() cuts its text to the style's edit field; paintEvent() and shownText() both go through
 * them, so the reported text matches the drawn one.
 */
#include "ElidingComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

QStyleOptionComboBox ElidingComboBox::_option() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // As QComboBox draws it: the hint, in its colour, while nothing is chosen.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    return option;
}

QString ElidingComboBox::_elided(const QStyleOptionComboBox& option) const {
    const QRect room =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, room.width());
}

QString ElidingComboBox::shownText() const {
    return _elided(_option());
}

void ElidingComboBox::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option = _option();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame and arrow are already drawn; the label alone takes the cut text.
    option.currentText = _elided(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
