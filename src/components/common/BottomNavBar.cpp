/*
 * Builds a row of five checkable buttons, where a button's position is also its page number. A
 * click marks the button and then calls the navigation callback; setCurrentPage() alone only moves
 * the mark.
 */
#include "BottomNavBar.h"

#include "Accessibility.h"
#include "Icons.h"
#include "core/AppTheme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
struct Destination {
    const char* label;
    Icons::Kind icon;
};
// The position in this array is the page number sent to the callback, so reordering the entries
// changes where each one leads.
const Destination destinations[] = {{"Home", Icons::Kind::Home},
                                    {"POS", Icons::Kind::Cart},
                                    {"NRX", Icons::Kind::ShieldOutlined},
                                    {"Stock", Icons::Kind::Products},
                                    {"Menu", Icons::Kind::Menu}};
} // namespace

BottomNavBar::BottomNavBar(std::function<void(int)> onNavigate, QWidget* parent)
    : QFrame(parent), _onNavigate(std::move(onNavigate)) {
    setObjectName(QStringLiteral("bottomNavBar"));
    setFixedHeight(62);
    setAttribute(Qt::WA_StyledBackground);
    const auto& theme = AppTheme::lightTheme();
    setStyleSheet(QStringLiteral("BottomNavBar { background: palette(base); border-top: 1px solid %1; }"
                                 "QPushButton { border: none; background: transparent; }"
                                 "QPushButton:checked { color: %2; font-weight: 700; background: %3; }")
                      .arg(AppTheme::css(theme.border), AppTheme::css(theme.secondary),
                           AppTheme::css(AppTheme::paleBackground(theme.secondary))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    // The 5 has to match the length of destinations, and setCurrentPage() uses the same limit.
    for (int page = 0; page < 5; ++page) {
        const QString label = QString::fromLatin1(destinations[page].label);
        auto* button =
            new QPushButton(Icons::icon(destinations[page].icon, theme.mutedText, 20), label, this);
        button->setObjectName(QStringLiteral("bottomNav") + label);
        button->setAccessibleName(label);
        button->setCheckable(true);
        // Its accessible action is a click, so a screen reader's toggle navigates as a click does.
        Accessibility::markChoice(button);
        button->setMinimumHeight(48);
        connect(button, &QPushButton::clicked, this, [this, page] {
            // The click has already toggled the button, so a second click on the current one would
            // unmark it without this call.
            setCurrentPage(page);
            if (_onNavigate)
                _onNavigate(page);
        });
        _buttons.append(button);
        row->addWidget(button, 1);
    }
    setCurrentPage(0);
}

void BottomNavBar::setCurrentPage(int page) {
    // Pages without a button here fall back to the first one: page 3 marks "Stock", page 7 marks
    // "Home".
    const int index = page >= 0 && page < 5 ? page : 0;
    for (int i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setChecked(i == index);
}

QString BottomNavBar::highlighted() const {
    // setCurrentPage() leaves exactly one button checked, so the first one found is the answer.
    for (QPushButton* button : _buttons)
        if (button->isChecked())
            return button->text();
    return {};
}
