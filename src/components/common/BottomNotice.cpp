/*
 * Shows a short coloured message as a child of the window, near its bottom edge. show() removes
 * any earlier notice, and the new one places itself, follows the window's size and deletes itself
 * when its time is up.
 */
#include "BottomNotice.h"

#include "core/AppTheme.h"

#include <QEvent>
#include <QTimer>

namespace {
const QString kObjectName = QStringLiteral("bottomNotice");
}

BottomNotice* BottomNotice::showSuccess(QWidget* anyWidgetInWindow, const QString& text) {
    return show(anyWidgetInWindow, text, Kind::Success);
}

BottomNotice* BottomNotice::showError(QWidget* anyWidgetInWindow, const QString& text) {
    return show(anyWidgetInWindow, text, Kind::Error);
}

BottomNotice* BottomNotice::current(const QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow)
        return nullptr;
    // Looks at direct children only, so a notice inside a dialog that belongs to this window is
    // not taken for the window's own.
    return anyWidgetInWindow->window()->findChild<BottomNotice*>(kObjectName, Qt::FindDirectChildrenOnly);
}

BottomNotice* BottomNotice::show(QWidget* anyWidgetInWindow, const QString& text, Kind kind) {
    if (!anyWidgetInWindow)
        return nullptr;
    QWidget* window = anyWidgetInWindow->window();
    // One notice at a time: the newest outcome is the one that matters.
    while (BottomNotice* previous = current(window)) {
        // deleteLater() waits for the event loop, so the notice has to leave the window now;
        // otherwise current() would keep finding it and this loop would not end.
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    auto* notice = new BottomNotice(window, text, kind);
    // Named in full because the static show() of this class hides the inherited one.
    notice->QLabel::show();
    notice->raise();
    return notice;
}

BottomNotice::BottomNotice(QWidget* window, const QString& text, Kind kind)
    : QLabel(text, window), _kind(kind) {
    setObjectName(kObjectName);
    setAccessibleName(text);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    const QColor color =
        AppTheme::status(kind == Kind::Success ? AppTheme::Status::Green : AppTheme::Status::Red);
    setStyleSheet(QStringLiteral("QLabel#bottomNotice { background: %1; color: white; border-radius: 8px;"
                                 " padding: 10px 18px; font-weight: 600; }")
                      .arg(AppTheme::css(color)));
    window->installEventFilter(this);
    place();
    // The timer is tied to this notice, so it does not fire if the notice is deleted sooner.
    QTimer::singleShot(durationMs, this, [this] {
        hide();
        deleteLater();
    });
}

void BottomNotice::place() {
    const QWidget* window = parentWidget();
    if (!window)
        return;
    // A window 400 wide allows 368, one of 1000 stops at 560, and one of 180 still gets 200.
    const int maxWidth = qMax(200, qMin(560, window->width() - 32));
    setMaximumWidth(maxWidth);
    // The size has to be settled first, since the position below is worked out from it.
    adjustSize();
    move((window->width() - width()) / 2, window->height() - height() - 24);
}

bool BottomNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
