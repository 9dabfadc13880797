#pragma once

#include <QCoroTask>
#include <QWidget>

class AppContext;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Spinner;

// What the window shows while nobody is signed in: one form that signs in to an existing pharmacy
// account or creates a new one. After a success it prepares the business state for the user; the
// switch to the main shell follows from AuthService announcing the user, not from this screen.
class AuthScreen : public QWidget {
    Q_OBJECT

public:
    enum class Mode { SignIn, SignUp };

    explicit AuthScreen(AppContext& context, QWidget* parent = nullptr);

    Mode mode() const { return _mode; }
    bool passwordHidden() const { return _passwordHidden; }

private:
    QFrame* buildCard();
    QWidget* buildPasswordRow(QWidget* card);
    QHBoxLayout* buildSubmitRows(QWidget* card);
    void placeCard(QFrame* card);
    void connectControls();
    void setMode(Mode mode);
    void togglePasswordHidden();
    void clearValidation();
    bool validate();
    void showFieldError(QLabel* label, QLineEdit* field, const QString& message);
    void followAuth();
    void submit();
    static QCoro::Task<void> handleSubmit(AuthScreen* screen);

    AppContext& _context;
    Mode _mode = Mode::SignIn;
    bool _passwordHidden = true;

    QLabel* _headline;
    QLabel* _subline;
    QWidget* _shopRow;
    QLineEdit* _shopName;
    QLabel* _shopError;
    QLineEdit* _email;
    QLabel* _emailError;
    QLineEdit* _password;
    QLabel* _passwordError;
    QToolButton* _eye;
    QWidget* _confirmRow;
    QLineEdit* _confirm;
    QLabel* _confirmError;
    QPushButton* _submit;
    Spinner* _spinner;
    QLabel* _switchPrompt;
    QPushButton* _switchMode;
};
