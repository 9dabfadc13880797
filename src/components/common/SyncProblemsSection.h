#pragma once

#include <QWidget>

class AppContext;

// The part of the sync details that needs the user: the session to renew ("Sign In Again" leads to
// the sign-in screen; the local rows and the queue stay), the changes the cloud refused for good with
// their reasons, and what the last restore could not read. Empty (hidden) when all is well.
class SyncProblemsSection : public QWidget {
    Q_OBJECT

public:
    explicit SyncProblemsSection(AppContext& context, QWidget* parent = nullptr);

    bool hasProblems() const { return _problems; }

Q_SIGNALS:
    // "Sign In Again" was pressed: the dialog closes, the sign-out leads to the sign-in screen.
    void signInRequested();

private:
    QWidget* signInBox(QWidget* parent);
    QWidget* table(const QString& title, const QString& name, const QStringList& headers,
                   const QList<QStringList>& rows, QWidget* parent);

    bool _problems = false;
};
