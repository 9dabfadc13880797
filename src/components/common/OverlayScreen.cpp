/*
 * Lays a full-window page over a window as its direct child, with a title bar above the given
 * content. Opening shows, raises and focuses the new screen, so several can be stacked, and the
 * top one is found by searching the window's children. An event filter on the window keeps the
 * screen at its size. The back button and Escape both end in closeScreen.
 */
#include "OverlayScreen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OverlayScreen* OverlayScreen::open(QWidget* anyWidgetInWindow, const QString& title, QWidget* content) {
    auto* screen = new OverlayScreen(anyWidgetInWindow->window(), title, content);
    screen->show();
    screen->raise();
    screen->setFocus();
    return screen;
}

OverlayScreen* OverlayScreen::top(const QWidget* anyWidgetInWindow) {
    // Raising a widget moves it to the end of its parent's children, so the search runs backwards
    // to meet the top-most first. Hidden ones are skipped because a closed screen stays a child
    // until its deferred deletion.
    const auto open =
        anyWidgetInWindow->window()->findChildren<OverlayScreen*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (!(*it)->isHidden())
            return *it;
    return nullptr;
}

OverlayScreen::OverlayScreen(QWidget* window, const QString& title, QWidget* content)
    : QWidget(window), _title(title), _content(content) {
    setObjectName(QStringLiteral("overlayScreen"));
    setProperty("role", "page");
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);

    auto* bar = _bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("overlayBar"));
    bar->setFixedHeight(58);
    auto* back = new QPushButton(QStringLiteral("Back"), bar);
    back->setObjectName(QStringLiteral("overlayBackButton"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setProperty("role", "link");
    auto* heading = _heading = new QLabel(title, bar);
    heading->setObjectName(QStringLiteral("overlayTitle"));
    heading->setProperty("role", "sectionTitle");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 0, 12, 0);
    barLayout->addWidget(back);
    barLayout->addWidget(heading, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    content->setParent(this);
    layout->addWidget(content, 1);

    connect(back, &QPushButton::clicked, this, &OverlayScreen::closeScreen);
    // A child widget is not resized with its parent by itself, so the window's resize events are
    // watched.
    window->installEventFilter(this);
    setGeometry(window->rect());
}

// The widget takes the heading's place and its stretch, so it fills the bar between the back
// button and any added actions. The heading is hidden, not deleted.
void OverlayScreen::setTitleWidget(QWidget* widget) {
    auto* layout = static_cast<QHBoxLayout*>(_bar->layout());
    widget->setParent(_bar);
    layout->insertWidget(layout->indexOf(_heading), widget, 1);
    _heading->hide();
    layout->setStretchFactor(_heading, 0);
}

void OverlayScreen::addBarWidget(QWidget* widget) {
    widget->setParent(_bar);
    _bar->layout()->addWidget(widget);
}

// Hiding takes effect at once, while deletion waits for the event loop, since this can run inside
// the screen's own key handler or its button's click.
void OverlayScreen::closeScreen() {
    hide();
    deleteLater();
}

bool OverlayScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlayScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeScreen();
        return;
    }
    QWidget::keyPressEvent(event);
}
