#pragma once

class QAbstractButton;
class QListView;
class QWidget;

// A widget of our own that acts as a push button (the sync badge): assistive tools see a button, and
// its press action calls accessiblePress().
class AccessiblePressable {
public:
    virtual ~AccessiblePressable() = default;
    virtual void accessiblePress() = 0;
};

// How the program's controls reach assistive tools (screen readers, automation), where Qt's own
// interfaces fall short.
namespace Accessibility {

// Combo boxes named by their label (Qt on Linux names them by their current value); lists of painted
// rows whose rows carry what they show, report where they are drawn and do not show while their
// list is hidden; tabs that report which one is selected; the icons inside text fields named or
// shown as pictures. Called by the application
// root before any screen is built; the functions below call it too.
void install();

// Checkable buttons that stand for one option of a choice (sidebar entries, payment-mode tiles, the
// preview's layout) become radio buttons whose actions press them exactly as a click does. Qt's own
// interface offers only "Toggle", which flips the check mark without the click. Call before the
// button is first asked for its interface (in its owner's constructor).
void markChoice(QAbstractButton* button);

// The same for a widget that is also an AccessiblePressable: a button pressed by its action.
void markPressable(QWidget* widget);

// A popup list of suggestions (a completer's) shown to assistive tools as the last child of `owner`
// while it is open, its rows walkable and the highlighted one selected and focused. Qt leaves popup
// windows out of the application's tree, so otherwise the list cannot be reached at all.
void showSuggestionsWithin(QWidget* owner, QListView* suggestions);

} // namespace Accessibility
