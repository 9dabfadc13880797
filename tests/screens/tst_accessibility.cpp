// The program as a screen reader or an automation tool meets it: every screen of the shell walked
// through Qt's accessibility interfaces (names, values, roles, states, positions), and the choices
// that used to tick themselves without doing anything driven by their accessible actions.
#include "components/common/AppSidebar.h"
#include "components/common/PdfPreviewWidget.h"
#include "components/common/SyncDetailsDialog.h"
#include "components/dialogs/AddMedicineDialog.h"
#include "components/dialogs/NrxComplianceDialog.h"
#include "components/dialogs/PaymentDialog.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/pos/InvoicePreviewScreen.h"
#include "services/SettingsService.h"
#include "support/AppHarness.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QListView>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

namespace {

QString describe(QAccessibleInterface* iface) {
    const QObject* object = iface->object();
    return QStringLiteral("%1 '%2' (%3)")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("item"),
             object ? object->objectName() : QString(), iface->text(QAccessible::Name));
}

bool interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Whether a control holds a value a user typed or chose, which must not stand in for its name.
bool hasValue(QAccessible::Role role) {
    return role == QAccessible::ComboBox || role == QAccessible::EditableText || role == QAccessible::SpinBox;
}

// Walks the shown part of the tree under `iface` and lists what a screen reader could not name, what
// is named by its value, and rows that claim a place outside their list.
void walk(QAccessibleInterface* iface, QStringList& faults, int depth = 0) {
    if (!iface || depth > 60 || iface->state().invisible)
        return;
    const QAccessible::Role role = iface->role();
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (interactive(role)) {
        if (name.isEmpty())
            faults << QStringLiteral("no name: ") + describe(iface);
        const QString value = iface->text(QAccessible::Value).trimmed();
        if (hasValue(role) && !value.isEmpty() && name == value)
            faults << QStringLiteral("named by its value: ") + describe(iface);
    }
    if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree) {
        const QRect list = iface->rect();
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* row = iface->child(i);
            if (!row || row->state().invisible || row->state().offscreen)
                continue;
            const QRect place = row->rect();
            if (!place.isEmpty() && !list.intersects(place))
                faults << QStringLiteral("row %1 outside its list: ").arg(i) + describe(iface);
            if (row->role() == QAccessible::Cell || row->role() == QAccessible::ListItem) {
                if (row->text(QAccessible::Name).trimmed().isEmpty())
                    faults << QStringLiteral("row %1 without a name: ").arg(i) + describe(iface);
            }
        }
        return; // the rows are the list's: their parts are painted
    }
    // The icons inside a field belong to it; the field itself was checked above.
    if (role == QAccessible::EditableText)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), faults, depth + 1);
}

QStringList faultsOf(QWidget* top) {
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(top), faults);
    return faults;
}

QAccessibleActionInterface* actions(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->actionInterface() : nullptr;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> _app;

    MainNavigationShell* shell() { return _app->root->shell(); }

    // The sidebar's entry for a page (the drawer holds a second, hidden sidebar).
    QAbstractButton* entry(int page) {
        return shell()
            ->findChild<AppSidebar*>(QStringLiteral("appSidebar"))
            ->findChild<QAbstractButton*>(QStringLiteral("navEntry%1").arg(page));
    }

    // A medicine with stock, a customer and one recorded sale, so lists have rows to name.
    void seedShop() {
        MedicineModel dolo;
        dolo.name = QStringLiteral("Dolo 650");
        dolo.genericName = QStringLiteral("Paracetamol");
        dolo.category = QStringLiteral("Cough & Cold");
        dolo.scheduleType = QStringLiteral("Schedule H");
        DatabaseHelper::instance().insertMedicine(dolo);
        BatchModel batch{.medicineId = dolo.id,
                         .batchNumber = QStringLiteral("DL-1"),
                         .expiryDate = QStringLiteral("11/29"),
                         .mrp = 36,
                         .saleRate = 30,
                         .gstPercent = 12,
                         .stockQuantity = 40};
        DatabaseHelper::instance().insertBatch(batch);
        CustomerModel meera;
        meera.name = QStringLiteral("Meera Iyer");
        meera.phone = QStringLiteral("9800011111");
        DatabaseHelper::instance().insertCustomer(meera);
        PosProvider& pos = _app->get<PosProvider>();
        pos.addItem(dolo, batch);
        _sale = pos.checkout();
        pos.addItem(dolo, batch); // a line on the counter's cart
        _dolo = dolo;
        _batch = batch;
        _app->get<InventoryProvider>().loadInventory();
    }

    InvoiceModel _sale;
    MedicineModel _dolo;
    BatchModel _batch;

private slots:
    void init() {
        _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
            QStringLiteral("uidA11y"), QStringLiteral("meera@example.com"), QStringLiteral("Meera")));
        QVERIFY(shell());
        seedShop();
    }

    void cleanup() { _app.reset(); }

    void everyScreenIsNamed_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1280;
        QTest::newRow("narrow") << 900;
    }

    // Each page in turn, reached through the sidebar entry's accessible action where the sidebar
    // shows: no control without a name or named by its value, no row outside its list, and the
    // pages not shown report themselves as not showing.
    void everyScreenIsNamed() {
        QFETCH(int, width);
        _app->show(width, 720);
        for (const AppSidebar::NavItem& item : AppSidebar::items()) {
            if (shell()->isWide()) {
                QAccessibleActionInterface* action = actions(entry(item.page));
                QVERIFY(action);
                action->doAction(action->actionNames().first());
            } else {
                shell()->navigate(item.page);
            }
            QCOMPARE(shell()->currentPage(), item.page);
            QCoreApplication::processEvents();
            const QStringList faults = faultsOf(_app->root);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(item.label + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
        }
        // Every page built so far but not shown, and everything on it, says so.
        for (const AppSidebar::NavItem& item : AppSidebar::items()) {
            QWidget* page = shell()->page(item.page);
            if (!page || item.page == shell()->currentPage())
                continue;
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
                if (iface && !iface->state().invisible)
                    QFAIL(qPrintable(item.label + QStringLiteral(": showing while hidden: ") +
                                     describe(iface)));
                // The rows of its lists and the cells of its tables too.
                const bool rows = qobject_cast<QListView*>(widget) || qobject_cast<QTableView*>(widget);
                for (int i = 0; iface && rows && i < iface->childCount(); ++i) {
                    QAccessibleInterface* row = iface->child(i);
                    if (row && !row->state().invisible)
                        QFAIL(qPrintable(item.label +
                                         QStringLiteral(": a row or cell showing while hidden: ") +
                                         row->text(QAccessible::Name)));
                }
            }
        }
    }

    // The dialogs of the counter and the stock, walked the same way.
    void dialogsAreNamed() {
        _app->show(1280, 720);
        const auto check = [](QDialog& dialog) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QStringList faults = faultsOf(&dialog);
            QVERIFY2(faults.isEmpty(), qPrintable(dialog.objectName() + QStringLiteral(": ") +
                                                  faults.join(QStringLiteral("; "))));
        };
        AddMedicineDialog add(_app->get<InventoryProvider>(), std::nullopt, _app->root);
        check(add);
        AddMedicineDialog edit(_app->get<InventoryProvider>(), _dolo, _app->root);
        check(edit);
        NrxComplianceDialog nrx(_app->get<PosProvider>(), _app->root);
        check(nrx);
        PaymentDialog payment(_app->get<PosProvider>(), _app->get<SettingsService>(), _app->root);
        for (int mode = 1; mode <= 4; ++mode) {
            payment.findChild<QAbstractButton*>(QStringLiteral("payMode%1").arg(mode))->click();
            check(payment);
        }
    }

    void signInScreenIsNamed() {
        _app.reset();
        _app = std::make_unique<AppHarness>();
        QVERIFY(!_app->root->shell());
        _app->show(1280, 720);
        const QStringList faults = faultsOf(_app->root);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A sidebar entry's every action does what its click does: the page changes and only that
    // entry is ticked; the same entry a second time stays where it is.
    void sidebarActionsNavigate() {
        _app->show(1280, 720);
        const QList<AppSidebar::NavItem>& items = AppSidebar::items();
        for (const QString& action :
             {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
            for (int round = 0; round < 2; ++round) {
                for (const AppSidebar::NavItem& item : items) {
                    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(entry(item.page));
                    QCOMPARE(iface->role(), QAccessible::RadioButton);
                    QVERIFY(iface->actionInterface()->actionNames().contains(action));
                    iface->actionInterface()->doAction(action);
                    QCOMPARE(shell()->currentPage(), item.page);
                    int ticked = 0;
                    for (const AppSidebar::NavItem& other : items) {
                        const bool checked =
                            QAccessible::queryAccessibleInterface(entry(other.page))->state().checked;
                        QCOMPARE(checked, other.page == item.page);
                        ticked += checked ? 1 : 0;
                    }
                    QCOMPARE(ticked, 1);
                }
            }
        }
    }

    // Each page tab of the program reports itself a page tab, named by its text, selected only while
    // its page is open; its action opens that page as a click does, the second time too.
    void tabsReportTheOpenPage() {
        _app->show(1280, 720);
        QList<QPair<int, QTabBar*>> bars;
        for (const AppSidebar::NavItem& item : AppSidebar::items()) {
            shell()->navigate(item.page);
            QCoreApplication::processEvents();
            for (QTabBar* bar : shell()->page(item.page)->findChildren<QTabBar*>())
                if (bar->isVisible())
                    bars.append({item.page, bar});
        }
        QVERIFY(bars.size() >= 2); // the stock page's and the ledgers'
        for (const auto& [page, bar] : bars) {
            shell()->navigate(page);
            QCoreApplication::processEvents();
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
            QCOMPARE(list->role(), QAccessible::PageTabList);
            for (int round = 0; round < 2; ++round) {
                for (int i = bar->count() - 1; i >= 0; --i) {
                    QAccessibleInterface* tab = list->child(i);
                    QCOMPARE(tab->role(), QAccessible::PageTab);
                    QCOMPARE(tab->text(QAccessible::Name), QString(bar->tabText(i)).remove(QLatin1Char('&')));
                    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    QCOMPARE(bar->currentIndex(), i);
                    for (int other = 0; other < bar->count(); ++other)
                        QCOMPARE(list->child(other)->state().selected, other == i);
                    QVERIFY(!tab->state().invisible);
                    QCOMPARE(list->indexOfChild(tab), i);
                }
            }
            QCOMPARE(list->childCount(), bar->count());
        }
    }

    // A payment tile's action chooses its mode and shows its panel, as a click does.
    void paymentTilesChooseTheirMode() {
        PaymentDialog dialog(_app->get<PosProvider>(), _app->get<SettingsService>());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* panels = dialog.findChild<QStackedWidget*>(QStringLiteral("payPanels"));
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < PaymentDialog::modes().size(); ++i) {
                auto* tile = dialog.findChild<QAbstractButton*>(QStringLiteral("payMode%1").arg(i + 1));
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tile);
                QCOMPARE(iface->role(), QAccessible::RadioButton);
                const QString action = pass == 0 ? QAccessibleActionInterface::toggleAction()
                                                 : iface->actionInterface()->actionNames().first();
                iface->actionInterface()->doAction(action);
                QCOMPARE(_app->get<PosProvider>().paymentMode(), PaymentDialog::modes().at(i));
                QVERIFY(iface->state().checked);
                // The panels stand in the order of the tiles.
                QCOMPARE(panels->currentIndex(), i);
                for (int j = 0; j < PaymentDialog::modes().size(); ++j)
                    QCOMPARE(dialog.findChild<QAbstractButton*>(QStringLiteral("payMode%1").arg(j + 1))
                                 ->isChecked(),
                             i == j);
            }
        }
    }

    // The preview's layout choice redraws the document in that layout when pressed by its action.
    void layoutChoiceRedrawsThePreview() {
        _app->show(1280, 720);
        InvoicePreviewScreen* preview = InvoicePreviewScreen::open(_app->context(), _sale, _app->root);
        QVERIFY(preview);
        auto* document = preview->findChild<PdfPreviewWidget*>();
        const int rollWidth = document->printedWidth();
        const struct {
            const char* choice;
            bool a4;
        } steps[] = {
            {"previewA4", true}, {"previewThermal", false}, {"previewA4", true}, {"previewA4", true}};
        for (const auto& step : steps) {
            auto* choice = preview->findChild<QAbstractButton*>(QLatin1String(step.choice));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(choice);
            QCOMPARE(iface->role(), QAccessible::RadioButton);
            iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QVERIFY(iface->state().checked);
            // An A4 page is 210 mm wide, a roll 80 or 58 mm.
            QCOMPARE(document->printedWidth() > rollWidth * 2, step.a4);
            QCOMPARE(preview->findChild<QAbstractButton*>(QStringLiteral("previewThermal"))->isChecked(),
                     !step.a4);
        }
        preview->close();
    }

    // The sync badge is a button to assistive tools, and pressing it opens the details.
    void syncBadgeIsAButton() {
        _app->show(1280, 720);
        QWidget* badge = shell()->findChild<QWidget*>(QStringLiteral("syncStatusBadge"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(badge);
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(_app->root->findChild<SyncDetailsDialog*>());
    }

    // A product row's action chooses it as Enter does: the unit question for its one batch; the row
    // stands where the list draws it.
    void productRowActsAndStandsInItsList() {
        _app->show(1280, 720);
        shell()->navigate(1);
        QCoreApplication::processEvents();
        auto* list = shell()->findChild<QListView*>(QStringLiteral("posProductList"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QTRY_VERIFY(iface->childCount() > 0);
        QAccessibleInterface* row = iface->child(0);
        QCOMPARE(row->role(), QAccessible::ListItem);
        const QRect drawn = list->visualRect(list->model()->index(0, 0));
        QCOMPARE(row->rect(), QRect(list->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
        QVERIFY(iface->rect().contains(row->rect().center()));
        QCOMPARE(iface->childAt(row->rect().center().x(), row->rect().center().y()), row);
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(_app->root->findChild<QDialog*>(QStringLiteral("unitChoiceDialog")));
    }

    // What a sighted user reads in a painted row is in its accessible text.
    void paintedRowsCarryWhatTheyShow() {
        _app->show(1280, 720);
        shell()->navigate(1);
        QCoreApplication::processEvents();
        const auto rowText = [](const char* listName, QWidget* in) {
            auto* view = in->findChild<QAbstractItemView*>(QLatin1String(listName));
            return view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
        };
        const QString product = rowText("posProductList", shell());
        QVERIFY2(product.contains(QStringLiteral("Dolo 650")) && product.contains(QStringLiteral("SCH H")) &&
                     product.contains(QStringLiteral("39 In Stock")),
                 qPrintable(product));
        const QString line = rowText("posCartLines", shell());
        QVERIFY2(line.contains(QStringLiteral("₹30.00/strip")) &&
                     line.contains(QStringLiteral("Total ₹30.00")),
                 qPrintable(line));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
