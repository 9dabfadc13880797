#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as its width allows, ending in "…" when cut; the
// whole text stays its tooltip and its accessible name.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return _fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();

    QString _fullText;
};
