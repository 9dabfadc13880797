#pragma once

#include <QWidget>

// An empty page carrying only its title: stands in for a page of the shell (or a screen opened on
// top) whose own screen has not been built yet.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
    QString title() const { return _title; }

private:
    QString _title;
};
