/*
 * Lays a customer's details and ledger over the whole window as a child widget rather than a
 * separate dialog. open() is the way in: the constructor copies the customer, fills the panel from
 * top to bottom and computes the first geometry, then open() shows the result. After that the
 * height lives in _fraction alone, and place() turns it into pixels after a drag, an arrow key or
 * a window resize. Escape, the edit and close buttons and a click outside the panel all end in
 * closeSheet(), which hides at once and leaves deletion to the event loop.
 */
#include "CustomerSheet.h"

#include "CustomerDirectoryModel.h"
#include "KhataEntryDelegate.h"
#include "components/common/Icons.h"
#include "components/common/PartyLedgerModel.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A null role leaves the property unset; callers pass it for labels that carry their own style
// sheet or need none.
QLabel* label(const QString& text, const char* role, QWidget* parent) {
    auto* item = new QLabel(text, parent);
    if (role)
        item->setProperty("role", QString::fromLatin1(role));
    return item;
}

// The button has no text, so the tip doubles as the accessible name that a screen reader
// announces.
QToolButton* iconButton(const QString& name, const QString& tip, Icons::Kind icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("role", QStringLiteral("icon"));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(Icons::icon(icon, AppTheme::lightTheme().primary, 18));
    return button;
}

// A titled line of the sheet ("Prescribing Doctor", "Chronic Care / Health Notes").
QWidget* detailBlock(const QString& name, const QString& title, const QString& text, QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(name);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label(title, "fieldLabel", block));
    auto* body = label(text, nullptr, block);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(body);
    return block;
}

} // namespace

// The widget must not be null, since its window() is taken at once to cover the whole top-level
// window. The returned pointer dangles once a closed sheet has been deleted.
CustomerSheet* CustomerSheet::open(QWidget* anyWidgetInWindow, const CustomerModel& customer,
                                   QList<LedgerEntryModel> ledger) {
    auto* sheet = new CustomerSheet(anyWidgetInWindow->window(), customer, std::move(ledger));
    // A child added to a visible window stays hidden until shown. raise() puts it above its
    // siblings, and the focus lets Escape reach keyPressEvent() straight away.
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    return sheet;
}

// The window becomes the Qt parent; place() and eventFilter() rely on parentWidget() being that
// same window.
CustomerSheet::CustomerSheet(QWidget* window, const CustomerModel& customer, QList<LedgerEntryModel> ledger)
    : QWidget(window), _customer(customer), _panel(new QFrame(this)),
      _model(new PartyLedgerModel(&KhataEntryDelegate::describe, this)) {
    setObjectName(QStringLiteral("customerSheet"));
    setAccessibleName(customer.name);
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // #customerSheet selector keeps the dimming colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#customerSheet { background: rgba(0, 0, 0, 90); }"));
    setFocusPolicy(Qt::StrongFocus);

    _panel->setObjectName(QStringLiteral("customerSheetPanel"));
    _panel->setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(20, 6, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(makeHandle(), 0, Qt::AlignHCenter);
    layout->addWidget(makeHeader());
    layout->addWidget(makeDuesBox());
    // A missing name and one made only of blanks both become an empty string, so neither leaves a
    // title with nothing under it. The notes below get the same treatment.
    const QString doctor = customer.doctorName.value_or(QString()).trimmed();
    if (!doctor.isEmpty())
        layout->addWidget(
            detailBlock(QStringLiteral("sheetDoctor"), QStringLiteral("Prescribing Doctor"), doctor, _panel));
    const QString notes = customer.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        layout->addWidget(detailBlock(QStringLiteral("sheetNotes"),
                                      QStringLiteral("Chronic Care / Health Notes"), notes, _panel));
    layout->addWidget(label(QStringLiteral("Transaction & Khata Ledger History"), "sectionTitle", _panel));

    // The entries must be in the model before rowCount() picks the branch. With none, no view is
    // created and history() stays null, so its callers have to check.
    _model->setEntries(std::move(ledger));
    if (_model->rowCount() == 0) {
        auto* empty = label(QStringLiteral("No past credit transactions found."), "subtitle", _panel);
        empty->setObjectName(QStringLiteral("sheetHistoryEmpty"));
        layout->addWidget(empty);
        layout->addStretch(1);
    } else {
        _history = new QListView(_panel);
        _history->setObjectName(QStringLiteral("sheetHistory"));
        _history->setAccessibleName(QStringLiteral("Transaction & Khata Ledger History"));
        // Neither setModel() nor setItemDelegate() takes ownership: the model belongs to the
        // sheet, the delegate to the view.
        _history->setModel(_model);
        _history->setItemDelegate(new KhataEntryDelegate(_history));
        // Holds because the delegate's sizeHint() gives one fixed size; rows of varying height
        // would be laid out wrongly with it.
        _history->setUniformItemSizes(true);
        _history->setFrameShape(QFrame::NoFrame);
        _history->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(_history, 1);
    }

    // The sheet is in no layout of the window, so it has to watch the window's resize events to
    // keep covering it.
    window->installEventFilter(this);
    place();
}

QWidget* CustomerSheet::makeHandle() {
    // The grip: drag it, or focus it and use the arrow keys.
    _handle = new QWidget(_panel);
    _handle->setObjectName(QStringLiteral("customerSheetHandle"));
    _handle->setAccessibleName(QStringLiteral("Resize sheet"));
    _handle->setFixedSize(80, 14);
    _handle->setCursor(Qt::SizeVerCursor);
    _handle->setFocusPolicy(Qt::StrongFocus);
    _handle->setAttribute(Qt::WA_StyledBackground);
    _handle->setStyleSheet(
        QStringLiteral("#customerSheetHandle { border-top: 4px solid %1; margin: 5px 20px; }")
            .arg(AppTheme::css(AppTheme::lightTheme().border)));
    // The handle is a plain QWidget without handlers of its own; its drags and arrow keys are
    // dealt with in the sheet's eventFilter().
    _handle->installEventFilter(this);
    return _handle;
}

QWidget* CustomerSheet::makeHeader() {
    auto* header = new QWidget(_panel);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* avatar = label(CustomerDirectoryModel::avatarLetter(_customer), nullptr, header);
    // A radius of 24 px on a 48 px square gives a circle, so the two numbers change together.
    avatar->setFixedSize(48, 48);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 24px; font-size: 20px; "
                                         "font-weight: 700;")
                              .arg(AppTheme::css(AppTheme::paleBackground(AppTheme::lightTheme().primary)),
                                   AppTheme::css(AppTheme::lightTheme().primary)));
    auto* names = new QVBoxLayout;
    auto* name = label(_customer.name, "sectionTitle", header);
    name->setObjectName(QStringLiteral("sheetName"));
    auto* phone = label(QStringLiteral("Phone: ") + _customer.phone, "subtitle", header);
    phone->setObjectName(QStringLiteral("sheetPhone"));
    names->addWidget(name);
    names->addWidget(phone);
    auto* edit = iconButton(QStringLiteral("sheetEditButton"), QStringLiteral("Edit Customer Profile"),
                            Icons::Kind::Pencil, header);
    auto* close =
        iconButton(QStringLiteral("sheetCloseButton"), QStringLiteral("Close"), Icons::Kind::Cancel, header);
    auto* share = new QPushButton(QStringLiteral("Share Statement"), header);
    share->setObjectName(QStringLiteral("sheetShareButton"));
    share->setAccessibleName(share->text());
    share->setAutoDefault(false);
    row->addWidget(avatar);
    row->addLayout(names, 1);
    row->addWidget(share);
    row->addWidget(edit);
    row->addWidget(close);
    connect(edit, &QToolButton::clicked, this, [this] {
        // The local copy keeps the signal's argument independent of a sheet that is about to go.
        // Closing first hides the sheet before a listener reacts, and emitting afterwards still
        // works because deleteLater() only schedules the deletion.
        const CustomerModel customer = _customer;
        closeSheet();
        emit editRequested(customer);
    });
    connect(close, &QToolButton::clicked, this, &CustomerSheet::closeSheet);
    connect(share, &QPushButton::clicked, this, [this] { emit shareRequested(_customer); });
    return header;
}

QWidget* CustomerSheet::makeDuesBox() {
    // This one test colours the box, its border and the dues figure alike; the credit limit keeps
    // the neutral text colour.
    const bool owes = _customer.hasDues();
    const QColor tone = AppTheme::status(owes ? AppTheme::Status::Red : AppTheme::Status::Green);
    auto* box = new QFrame(_panel);
    box->setObjectName(QStringLiteral("sheetDuesBox"));
    box->setStyleSheet(
        QStringLiteral("#sheetDuesBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::paleBackground(tone)), AppTheme::css(tone)));
    auto* row = new QHBoxLayout(box);
    // The labels belong to the box at once, but the returned column has no owner until addLayout()
    // adopts it.
    const auto figure = [box](const QString& title, const QString& value, const QString& name,
                              const QString& color) {
        auto* column = new QVBoxLayout;
        column->addWidget(label(title, "fieldLabel", box));
        auto* amount = label(value, nullptr, box);
        amount->setObjectName(name);
        amount->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(color));
        column->addWidget(amount);
        return column;
    };
    row->addLayout(figure(QStringLiteral("Outstanding Dues"),
                          Formatters::currency(_customer.outstandingBalance), QStringLiteral("sheetDues"),
                          AppTheme::css(tone)),
                   1);
    row->addLayout(figure(QStringLiteral("Credit Limit"), Formatters::currency(_customer.creditLimit),
                          QStringLiteral("sheetCreditLimit"), QStringLiteral("palette(text)")),
                   1);
    return box;
}

// Out-of-range values are pulled in, not refused: 0.95 becomes 0.9. Drags and arrow keys rely on
// this and do no checks of their own.
void CustomerSheet::setHeightFraction(double fraction) {
    _fraction = std::clamp(fraction, minFraction, maxFraction);
    place();
}

void CustomerSheet::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    // In a window 1000 px high, 0.7 gives a panel of 700 px starting at y = 300, so its lower edge
    // stays on the window's.
    const int height = static_cast<int>(window->height() * _fraction);
    _panel->setGeometry(0, window->height() - height, window->width(), height);
}

void CustomerSheet::closeSheet() {
    hide();
    // Deletion waits for the event loop because this can run inside a click handler of one of the
    // sheet's own buttons.
    deleteLater();
}

bool CustomerSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == _handle) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The handle moves with the panel during the drag, so the pointer is measured against
            // the sheet, which stays still.
            const double y = mapFromGlobal(mouse->globalPosition().toPoint()).y();
            // The panel's top follows the pointer: y = 200 in a sheet 800 px high gives 1 - 0.25 =
            // 0.75, a panel of 600 px. The max() avoids dividing by zero.
            setHeightFraction(1.0 - y / std::max(1, height()));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // From 0.7, two presses of Up reach the upper limit and two of Down the lower one;
                // further presses change nothing.
                setHeightFraction(_fraction + (key == Qt::Key_Up ? 0.1 : -0.1));
                return true;
            }
        }
    }
    // The window's resize event also ends here and is not consumed, so the window still handles it
    // itself.
    return QWidget::eventFilter(watched, event);
}

// Keys the focused child ignores travel up to the sheet, so Escape also works while the handle has
// the focus.
void CustomerSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeSheet();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Clicks that labels inside the panel ignore arrive here too, which is why the position is tested
// against the panel's geometry.
void CustomerSheet::mouseReleaseEvent(QMouseEvent* event) {
    // A click on the dimmed page above the panel closes the sheet.
    if (!_panel->geometry().contains(event->position().toPoint()))
        closeSheet();
}
