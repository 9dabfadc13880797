#pragma once

#include <QWidget>

class QLabel;

// A screen opened on top of the window's content (notifications, support chat, legal pages): it
// covers the whole window, has a back button and its title at the top, and closes back to what was
// underneath with the back button or Escape.
//
//     OverlayScreen::open(this, QStringLiteral("Notifications"), new NotificationsScreen(ctx));
class OverlayScreen : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `content`. Returns the screen (deleted when closed).
    static OverlayScreen* open(QWidget* anyWidgetInWindow, const QString& title, QWidget* content);
    // The top-most open overlay of that widget's window, or null.
    static OverlayScreen* top(const QWidget* anyWidgetInWindow);

    QString title() const { return _title; }
    QWidget* content() const { return _content; }
    void closeScreen();

    // Shows `widget` in the title bar in place of the plain title (the title stays the screen's name).
    void setTitleWidget(QWidget* widget);
    // Adds an action (a button, for example) at the right of the title bar.
    void addBarWidget(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    OverlayScreen(QWidget* window, const QString& title, QWidget* content);

    QString _title;
    QWidget* _content;
    QLabel* _heading;
    QWidget* _bar;
};
