#pragma once

#include <QCoroTask>
#include <QWidget>

class AppContext;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Spinner;

// Page 8 of the shell: the shop's legal details printed on every invoice, the thermal roll width,
// the invoice-photo reader's API key, the cloud sync controls, support and legal pages, and the wipe
// of all local data. The text fields are filled once when the page is made; the roll width, the
// offline switch and the sync status follow the services.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(AppContext& context, QWidget* parent = nullptr);

    // The wipe's confirmation: a test seam answering in place of the modal dialog (true: "Clear Data").
    void setWipeConfirmationForTesting(std::function<bool()> answer) { _confirmWipe = std::move(answer); }

    QCoro::Task<void> saveShopDetails();
    QCoro::Task<void> saveKey();
    QCoro::Task<void> clearStoreData();

private:
    QFrame* card(const QString& name, const QString& title, QWidget* action = nullptr);
    QLineEdit* textField(const QString& name, const QString& label, const QString& text);
    bool validate();
    void refresh();
    bool askWipe();
    // The nine texts as the fields show them, and as the settings hold them now.
    QStringList shownTexts() const;
    QStringList settingsTexts() const;
    void followSettings();
    void setShownText(qsizetype field, const QString& text);

    AppContext& _context;
    std::function<bool()> _confirmWipe;

    QLineEdit* _nameCtrl;
    QPlainTextEdit* _addressCtrl;
    QLineEdit* _phoneCtrl;
    QLineEdit* _emailCtrl;
    QLineEdit* _gstinCtrl;
    QLineEdit* _dlCtrl;
    QLineEdit* _upiCtrl;
    QLineEdit* _syncUrlCtrl;
    QLineEdit* _openRouterKeyCtrl;
    QHash<QWidget*, QLabel*> _errors;
    // What the fields were last filled with from the settings.
    QStringList _filledTexts;

    QRadioButton* _width80;
    QRadioButton* _width58;
    QPushButton* _forceSync;
    Spinner* _forceSyncSpinner;
    QFrame* _statusBox;
    QLabel* _statusIcon;
    QLabel* _statusText;
    QLabel* _queueLine;
    QCheckBox* _forceOffline;
};
