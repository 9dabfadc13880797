#pragma once

#include <QLabel>

// The short outcome notice at the bottom of the window: green for success, red for failure, gone
// after 4 seconds. A new notice replaces the one showing. Any widget of the window will do:
//
//     BottomNotice::showSuccess(this, QStringLiteral("Shop settings updated!"));
//     BottomNotice::showError(this, QStringLiteral("Purchase entry error: ") + error.message());
//
// Tests find the notice with BottomNotice::current(widget) (objectName "bottomNotice").
class BottomNotice : public QLabel {
    Q_OBJECT

public:
    enum class Kind { Success, Error };
    static constexpr int durationMs = 4000;

    static BottomNotice* showSuccess(QWidget* anyWidgetInWindow, const QString& text);
    static BottomNotice* showError(QWidget* anyWidgetInWindow, const QString& text);
    static BottomNotice* show(QWidget* anyWidgetInWindow, const QString& text, Kind kind);
    // The notice showing now in that widget's window, or null.
    static BottomNotice* current(const QWidget* anyWidgetInWindow);

    Kind kind() const { return _kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomNotice(QWidget* window, const QString& text, Kind kind);
    void place();

    Kind _kind;
};
