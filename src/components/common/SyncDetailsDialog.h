#pragma once

#include <QCoroTask>
#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "Offline & Cloud Sync": the network state, the queue figures, the force-offline switch and a
// "Sync Now" button. Drawn from SyncService and the settings when opened, and drawn again only after
// its own switch or button action has finished.
class SyncDetailsDialog : public QDialog {
    Q_OBJECT

public:
    explicit SyncDetailsDialog(AppContext& context, QWidget* parent = nullptr);

    // How many times the content was drawn (for tests of "redraws after its action").
    int drawCount() const { return _drawCount; }

Q_SIGNALS:
    void redrawn();

private:
    void redraw();
    void addProblems(QVBoxLayout* column);
    QCheckBox* addOfflineSwitch(QVBoxLayout* column);
    void addButtons(QVBoxLayout* column, QCheckBox* offline);
    QCoro::Task<void> setOffline(bool offline);
    QCoro::Task<void> syncNow();

    AppContext& _context;
    QWidget* _content = nullptr;
    QVBoxLayout* _layout;
    int _drawCount = 0;
};
