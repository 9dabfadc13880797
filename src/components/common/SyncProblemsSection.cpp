/*
 * Collects what stands between the local data and the cloud: a session that needs a new sign-in,
 * changes the cloud refused, and the outcome of a restore. The constructor makes these checks
 * once, adds a box, a line or a table for each that applies, and notes in _problems that there is
 * something to show. Nothing is refreshed later, so newer state needs a new section. The sign-in
 * button only emits signInRequested; the owner has to act on it.
 */
#include "SyncProblemsSection.h"

#include "app/AppContext.h"
#include "core/AppTheme.h"
#include "data/database/DatabaseHelper.h"
#include "services/AuthService.h"
#include "services/SyncService.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// A problem told in one red line.
QLabel* errorLine(const QString& name, const QString& text, QWidget* parent) {
    auto* line = new QLabel(text, parent);
    line->setObjectName(name);
    // Error texts can be long; wrapping keeps one from stretching the dialog to its full length.
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                            .arg(AppTheme::css(AppTheme::status(AppTheme::Status::Red))));
    return line;
}

} // namespace

SyncProblemsSection::SyncProblemsSection(AppContext& context, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("syncProblems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const SyncService& sync = context.get<SyncService>();

    if (context.get<AuthService>().needsSignIn()) {
        column->addWidget(signInBox(this));
        _problems = true;
    }

    // Declared outside the try block: when the read throws, the list stays empty, so the error
    // line appears and the table is skipped.
    QList<QStringList> failed;
    try {
        for (const SyncRecordModel& row : DatabaseHelper::instance().getFailedSyncRecords())
            failed << QStringList{row.entityType, row.entityId, row.errorMessage.value_or(QString())};
    } catch (const std::exception& error) {
        // Caught here because an exception leaving the constructor would keep the whole dialog
        // from being drawn. The user gets the message in the section and the log keeps a copy.
        qWarning("Failed sync rows could not be read: %s", error.what());
        column->addWidget(errorLine(QStringLiteral("syncDialogFailedUnreadable"),
                                    QStringLiteral("Could not read the changes the cloud refused: ") +
                                        QString::fromUtf8(error.what()),
                                    this));
        _problems = true;
    }
    if (!failed.isEmpty()) {
        column->addWidget(table(QStringLiteral("Not Accepted by the Cloud (%1)").arg(sync.failedCount()),
                                QStringLiteral("syncDialogFailed"),
                                {QStringLiteral("Kind"), QStringLiteral("Record"), QStringLiteral("Reason")},
                                failed, this));
        _problems = true;
    }

    // Without a report both checks are skipped. They are independent of each other, so a restore
    // that failed after rejecting some records shows the error line and the table.
    if (const auto& report = sync.restoreReport()) {
        if (report->failed) {
            column->addWidget(errorLine(QStringLiteral("syncDialogRestoreFailed"),
                                        QStringLiteral("Restore failed: ") + report->error, this));
            _problems = true;
        }
        if (!report->rejected.empty()) {
            QList<QStringList> rows;
            for (const auto& rejected : report->rejected)
                rows << QStringList{rejected.collection, rejected.id, rejected.reason};
            column->addWidget(table(
                QStringLiteral("Not Restored (%1)").arg(rows.size()), QStringLiteral("syncDialogRejected"),
                {QStringLiteral("Collection"), QStringLiteral("Id"), QStringLiteral("Reason")}, rows, this));
            _problems = true;
        }
    }
    // A hidden section takes no room in the owner's column. Give the section a parent: without
    // one, making it visible here would open it as a window of its own.
    setVisible(_problems);
}

QWidget* SyncProblemsSection::signInBox(QWidget* parent) {
    const QColor red = AppTheme::status(AppTheme::Status::Red);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("syncDialogSignInBox"));
    box->setStyleSheet(
        QStringLiteral("#syncDialogSignInBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::paleBackground(red)), AppTheme::css(red)));
    auto* text = new QLabel(QStringLiteral("Your session has ended. Sign in again to send the waiting "
                                           "changes; everything on this computer is kept."),
                            box);
    text->setObjectName(QStringLiteral("syncDialogSignInText"));
    text->setWordWrap(true);
    auto* button = new QPushButton(QStringLiteral("Sign In Again"), box);
    button->setObjectName(QStringLiteral("syncDialogSignIn"));
    button->setAccessibleName(button->text());
    button->setProperty("role", "primary");
    connect(button, &QPushButton::clicked, this, &SyncProblemsSection::signInRequested);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(text);
    // The right alignment keeps the button at its own width; without it the layout would stretch
    // it across the box.
    layout->addWidget(button, 0, Qt::AlignRight);
    return box;
}

// Puts a heading over a read-only table. Everything made here hangs below the returned holder, so
// deleting that frees it all.
QWidget* SyncProblemsSection::table(const QString& title, const QString& name, const QStringList& headers,
                                    const QList<QStringList>& rows, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, holder);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(heading);
    // The holder owns the model, because a view does not take ownership of the model it is given.
    auto* model =
        new QStandardItemModel(static_cast<int>(rows.size()), static_cast<int>(headers.size()), holder);
    model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        // Stops at the shorter of headers and cells: under three headers, a row of two cells
        // leaves the last column empty, and a fourth cell would be dropped. The model takes
        // ownership of each item.
        for (int c = 0; c < headers.size() && c < rows[r].size(); ++c)
            model->setItem(r, c, new QStandardItem(rows[r][c]));
    }
    auto* view = new QTableView(holder);
    view->setObjectName(name);
    view->setAccessibleName(title);
    view->setModel(model);
    // Standard items are editable by default, and an edit here would change only the model, not
    // the record behind it.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false); // one Tab stop; arrows move inside
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    // Both callers put the reason last, usually the longest text, so that column gets the spare
    // width.
    view->horizontalHeader()->setStretchLastSection(true);
    // A long list scrolls inside this height instead of pushing the switch and the buttons down
    // the dialog.
    view->setMaximumHeight(160);
    layout->addWidget(view);
    return holder;
}
