#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class AppContext;
class MetricCard;
class NrxRegisterModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

// The register of Schedule H1 and narcotic sales ("NRX / Sch H1", page 2 of the shell): three
// figures over the rows the search and schedule filter keep, the filter card, one page of the
// register as a table with each row's voucher, and the Form 35 export of a period. The search waits
// for typing to pause before it asks the store. Only reads.
class NrxRegisterScreen : public QWidget {
    Q_OBJECT

public:
    // How long the search waits after the last keystroke.
    static constexpr int searchDelayMs = 300;

    explicit NrxRegisterScreen(AppContext& ctx, QWidget* parent = nullptr);

    NrxRegisterModel* model() const { return _model; }
    QTableView* table() const { return _table; }
    QTimer* searchTimer() const { return _searchTimer; }

    // Hands the search text to the register now (what the timer does when typing pauses).
    void applySearch();
    // Builds the voucher of that row of the page and opens the print dialog for it; a failure is
    // shown in a red notice.
    void printVoucher(int row);
    void openExport();

protected:
    // Each showing reads the page again, so sales made at the counter meanwhile are there.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    QWidget* buildRegister();
    void reload();
    void redraw();

    AppContext& _ctx;
    NrxRegisterModel* _model;
    QTimer* _searchTimer;
    MetricCard* _unitsCard = nullptr;
    MetricCard* _patientsCard = nullptr;
    MetricCard* _doctorsCard = nullptr;
    QLineEdit* _search = nullptr;
    QComboBox* _schedule = nullptr;
    QStackedWidget* _states = nullptr;
    QTableView* _table = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QLabel* _pageLabel = nullptr;
    std::optional<QString> _shownError;
};
