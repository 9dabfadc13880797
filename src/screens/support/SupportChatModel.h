#pragma once

#include "SupportMessage.h"

#include <QAbstractListModel>

// The conversation shown by the support chat, oldest message first. A read that brings nothing new
// changes nothing (the view keeps its place); new messages at the end are inserted, not reset.
class SupportChatModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { FromPharmacyRole = Qt::UserRole + 1, TimeRole };

    explicit SupportChatModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<SupportMessage>& messages() const { return _messages; }
    // The whole conversation as read (already sorted).
    void replaceAll(QList<SupportMessage> messages);
    // Messages read since an earlier read: a known id is updated, a new one added; oldest first.
    void merge(const QList<SupportMessage>& fresh);
    void clear() { replaceAll({}); }

private:
    QList<SupportMessage> _messages;
};
