/*
 * Lets the user pick the bill's customer by mouse or by keyboard alone. Each change of the search
 * text refills the model from the CustomerProvider, and a click or Enter hands the chosen row to
 * the PosProvider and accepts the dialog. The walk-in button clears the selection instead, and
 * "New Customer" changes nothing on the bill but tells the owner to carry on.
 */
#include "CustomerSelectDialog.h"

#include "CustomerListModel.h"
#include "CustomerRowDelegate.h"
#include "providers/CustomerProvider.h"
#include "providers/PosProvider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

CustomerSelectDialog::CustomerSelectDialog(PosProvider& pos, CustomerProvider& customers, QWidget* parent)
    : QDialog(parent), _pos(pos), _customers(customers), _search(new QLineEdit),
      _model(new CustomerListModel(this)), _list(new QListView) {
    setObjectName(QStringLiteral("customerSelectDialog"));
    setWindowTitle(QStringLiteral("Select or Add Customer Profile"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Select or Add Customer Profile"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(title);
    _search->setObjectName(QStringLiteral("customerSearch"));
    _search->setPlaceholderText(QStringLiteral("Search by patient name or phone number..."));
    _search->setAccessibleName(QStringLiteral("Search customers"));
    _search->setClearButtonEnabled(true);
    layout->addWidget(_search);

    auto* walkIn =
        new QPushButton(QStringLiteral("Walk-in Customer\nStandard quick cash sale (No khata account)"));
    walkIn->setObjectName(QStringLiteral("customerWalkIn"));
    walkIn->setAccessibleName(QStringLiteral("Walk-in Customer"));
    walkIn->setAutoDefault(false);
    walkIn->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    layout->addWidget(walkIn);

    _list->setObjectName(QStringLiteral("customerList"));
    _list->setAccessibleName(QStringLiteral("Customers"));
    _list->setModel(_model);
    // Read once, when the dialog is built: the highlight marks the customer the bill had on
    // opening.
    const auto selected = pos.selectedCustomer();
    _list->setItemDelegate(new CustomerRowDelegate(*_model, selected ? selected->id : QString(), _list));
    _list->setUniformItemSizes(true);
    _list->setMinimumSize(420, 280);
    layout->addWidget(_list, 1);

    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("customerClose"));
    auto* add = new QPushButton(QStringLiteral("New Customer"));
    add->setObjectName(QStringLiteral("customerNew"));
    add->setProperty("role", QStringLiteral("primary"));
    for (QPushButton* button : {close, add}) {
        button->setAccessibleName(button->text());
        // In a dialog, push buttons are auto-default and Enter could press one of them. Turning
        // this off leaves Enter to the search field and the list.
        button->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(add);
    layout->addLayout(buttons);

    connect(_search, &QLineEdit::textChanged, this, &CustomerSelectDialog::refilter);
    connect(walkIn, &QPushButton::clicked, this, [this] {
        // No value means no selected customer, which is how a walk-in sale is expressed.
        _pos.selectCustomer(std::nullopt);
        accept();
    });
    connect(_list, &QListView::clicked, this, &CustomerSelectDialog::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] {
        // Accepting first hides this dialog before the receiver of the signal opens anything of
        // its own.
        accept();
        emit newCustomerRequested();
    });
    _search->installEventFilter(this);
    _list->installEventFilter(this);
    // Fills the list before the first key is typed; the search is still empty, so all customers
    // appear.
    refilter();
    _search->setFocus();
}

// Starts from the provider's full list each time and not from the rows shown, so deleting a letter
// brings customers back.
void CustomerSelectDialog::refilter() {
    _model->setCustomers(_customers.customers(), _search->text());
}

void CustomerSelectDialog::choose(const QModelIndex& index) {
    // Enter in the list can arrive while no row is current; the dialog then stays open.
    if (!index.isValid())
        return;
    _pos.selectCustomer(_model->customerAt(index.row()));
    accept();
}

// Watches the search field and the list, so that typing, moving down and confirming work without
// the mouse. A handled key returns true and does not reach the field, the list or the dialog.
bool CustomerSelectDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down leaves the search field only if there is a row to land on; with no match the focus
        // stays where the text can be corrected.
        if (watched == _search && key == Qt::Key_Down && _model->rowCount() > 0) {
            _list->setFocus();
            _list->setCurrentIndex(_model->index(0));
            return true;
        }
        if (watched == _search && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter takes the only match; with several it moves into the list.
            if (_model->rowCount() == 1)
                choose(_model->index(0));
            else if (_model->rowCount() > 1) {
                _list->setFocus();
                _list->setCurrentIndex(_model->index(0));
            }
            // Also taken when nothing matches, so Enter then has no effect.
            return true;
        }
        if (watched == _list && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Goes through choose(), so Enter on the current row ends exactly as a click on it
            // does.
            choose(_list->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
