/*
 * Builds a page with just a heading, held at the top by the stretch below it.
 */
#include "PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent), _title(title) {
    setObjectName(QStringLiteral("placeholderPage"));
    setProperty("role", "page");
    // A plain QWidget subclass needs this to paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setProperty("role", "title");
    layout->addWidget(heading);
    layout->addStretch();
}
