#pragma once

#include <QCoroTask>
#include <QWidget>
#include <initializer_list>
#include <vector>

class AppContext;
class BackupCard;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class SettingsService;
class Spinner;

// Page 8 of the shell: the shop's legal details printed on every invoice, the composition scheme
// switch (bills of supply), the thermal roll width,
// the invoice-photo reader's API key, the cloud sync controls, backup files, support and legal pages, and the
// wipe of all local data. The text fields are filled once when the page is made; the composition switch, the
// roll width, the offline switch and the sync status follow the services.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(AppContext& context, QWidget* parent = nullptr);

    // The answers of the wipe's confirmation.
    enum class WipeChoice { Cancel, ClearData, ExportRegisterFirst };
    // The wipe's confirmation: a test seam answering in place of the modal dialog.
    void setWipeConfirmationForTesting(std::function<WipeChoice()> answer) {
        _confirmWipe = std::move(answer);
    }
    // What the confirmation says will be lost, the register of scheduled-drug sales among it.
    static QString wipeWarning();

    QCoro::Task<void> saveShopDetails();
    QCoro::Task<void> saveKey();
    QCoro::Task<void> clearStoreData();

private:
    // The page's title and cards, built in reading order by the constructor (SettingsScreenSections.cpp).
    void buildHeader(QWidget* body, QVBoxLayout* column);
    QPushButton* buildProfileCard(QWidget* body, QVBoxLayout* column);
    void buildSchemeCard(QVBoxLayout* column);
    void buildRollCard(QVBoxLayout* column);
    QPushButton* buildOcrCard(QWidget* body, QVBoxLayout* column);
    void buildSyncCard(QWidget* body, QVBoxLayout* column);
    void buildAboutCard(QVBoxLayout* column);
    void buildWipeCard(QWidget* body, QVBoxLayout* column);
    QFrame* card(const QString& name, const QString& title, QWidget* action = nullptr);
    QLineEdit* textField(const QString& name, const QString& label, const QString& text);
    bool validate();
    void refresh();
    WipeChoice askWipe();
    void followSettings();
    // The fields' texts are now what the settings hold for them.
    void markSaved(std::initializer_list<const QWidget*> edits);

    AppContext& _context;
    std::function<WipeChoice()> _confirmWipe;

    QLineEdit* _nameCtrl;
    QPlainTextEdit* _addressCtrl;
    QLineEdit* _phoneCtrl;
    QLineEdit* _emailCtrl;
    QLineEdit* _gstinCtrl;
    QLineEdit* _dlCtrl;
    QLineEdit* _pharmacistCtrl;
    QLineEdit* _upiCtrl;
    QLineEdit* _syncUrlCtrl;
    QLineEdit* _openRouterKeyCtrl;
    QHash<QWidget*, QLabel*> _errors;
    // A text field that takes its setting's new value until someone types into it.
    struct FollowedField {
        QWidget* edit; // a QLineEdit, or the address's QPlainTextEdit
        QString (SettingsService::*setting)() const;
        QString filled; // what it was last filled with from the settings, or saved as
    };
    std::vector<FollowedField> _followed;

    QCheckBox* _composition;
    QRadioButton* _width80;
    QRadioButton* _width58;
    QPushButton* _forceSync;
    Spinner* _forceSyncSpinner;
    QFrame* _statusBox;
    QLabel* _statusIcon;
    QLabel* _statusText;
    QLabel* _queueLine;
    QCheckBox* _forceOffline;
    BackupCard* _backupCard;
};
