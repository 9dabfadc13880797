#pragma once

#include "services/BackupService.h"

#include <QCoroTask>
#include <QFrame>
#include <functional>

class AppContext;
class QLabel;
class QPushButton;

// The settings card for backup files: "Back up now", the folder of the daily backup, the last
// backup's time and size (amber when it is overdue), and the restore from a file with its checks,
// its confirmation and the safety backup first.
class BackupCard : public QFrame {
    Q_OBJECT

public:
    explicit BackupCard(AppContext& context, QWidget* parent = nullptr);

    enum class Choice { BackupFolder, RestoreFile };
    // Test seam: answers the folder and file dialogs ("" cancels).
    void setChooserForTesting(std::function<QString(Choice)> chooser) { _choose = std::move(chooser); }

    QCoro::Task<void> backUpNow();
    QCoro::Task<void> chooseFolder();
    QCoro::Task<void> restoreFromFile();

    // The controls in reading order, for the page's tab order.
    QList<QWidget*> focusOrder() const;
    // What a backup holds, one line per table the pharmacist knows, then the last invoice.
    static QString contentsText(const StoreBackup::Contents& contents);

private:
    void refresh();
    QString choose(Choice choice);

    AppContext& _context;
    std::function<QString(Choice)> _choose;
    QLabel* _status;
    QLabel* _folder;
    QLabel* _report;
    QPushButton* _backUp;
    QPushButton* _chooseFolder;
    QPushButton* _restore;
};
