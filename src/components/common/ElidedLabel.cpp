#include "ElidedLabel.h"

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // The layout may give it less than its text needs: the text is cut, not the layout widened.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    _fullText = text;
    setAccessibleName(text);
    refit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::refit() {
    const int room = contentsRect().width();
    const QString shown = fontMetrics().elidedText(_fullText, Qt::ElideRight, std::max(0, room));
    setText(shown);
    setToolTip(shown == _fullText ? QString() : _fullText);
}
