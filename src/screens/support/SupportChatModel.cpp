/*
 * Keeps the conversation's messages and tells the view about changes with as little disturbance as
 * it can. merge builds the combined list on a copy and hands it to replaceAll, as clear does with
 * an empty one, so _messages changes in one method, which picks between no signal, inserted rows
 * and a reset.
 */
#include "SupportChatModel.h"

#include <QHash>
#include <algorithm>

SupportChatModel::SupportChatModel(QObject* parent) : QAbstractListModel(parent) {}

int SupportChatModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_messages.size());
}

QVariant SupportChatModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _messages.size())
        return {};
    const SupportMessage& message = _messages[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return message.text;
    case Qt::AccessibleTextRole:
        return (message.fromPharmacy() ? QStringLiteral("You") : QStringLiteral("Support")) +
               QStringLiteral(", ") + message.timeText() + QStringLiteral(": ") + message.text;
    case FromPharmacyRole:
        return message.fromPharmacy();
    case TimeRole:
        return message.timeText();
    default:
        return {};
    }
}

void SupportChatModel::replaceAll(QList<SupportMessage> messages) {
    if (messages == _messages)
        return;
    const auto oldSize = _messages.size();
    // Rows are inserted when the old list is an unchanged start of the new one: going from 3 to 5
    // messages announces rows 3 to 4. An edited or removed message, or a new one placed earlier,
    // leads to a reset.
    if (messages.size() > oldSize && std::equal(_messages.begin(), _messages.end(), messages.begin())) {
        beginInsertRows({}, static_cast<int>(oldSize), static_cast<int>(messages.size() - 1));
        _messages = std::move(messages);
        endInsertRows();
        return;
    }
    beginResetModel();
    _messages = std::move(messages);
    endResetModel();
}

void SupportChatModel::merge(const QList<SupportMessage>& fresh) {
    QList<SupportMessage> combined = _messages;
    // Ids point at indexes in combined, which stay valid because the loop only appends or
    // overwrites and sorting waits until after it.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < combined.size(); ++i)
        position.insert(combined[i].id, i);
    for (const SupportMessage& message : fresh) {
        const auto known = position.constFind(message.id);
        if (known == position.constEnd()) {
            // Recorded at once, so a second message with the same id in fresh updates this one.
            position.insert(message.id, combined.size());
            combined.append(message);
            continue;
        }
        SupportMessage& shown = combined[*known];
        const QDateTime kept = shown.timestamp;
        const bool keepTime = !shown.timestampRead && !message.timestampRead;
        shown = message;
        if (keepTime)
            shown.timestamp = kept; // an unreadable time stays where it was first placed
    }
    // Stable, so messages with equal times keep their order, with new ones after those already
    // shown.
    std::stable_sort(combined.begin(), combined.end(), [](const SupportMessage& a, const SupportMessage& b) {
        return a.timestamp < b.timestamp;
    });
    replaceAll(std::move(combined));
}
