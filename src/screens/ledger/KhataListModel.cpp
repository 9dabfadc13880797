/*
 * Turns customers into the values AccountRowDelegate paints, with hasDues() deciding the chip, the
 * border and most of the colours. The share of credit in use is worked out once per call by
 * creditUseRatio() and feeds the bar, its caption and the accessible text, so the three agree.
 * KhataTab supplies the list through setCustomers() and reads single customers back when a row is
 * acted on.
 */
#include "KhataListModel.h"

#include "AccountRowDelegate.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <algorithm>
#include <cmath>

void KhataListModel::setCustomers(QList<CustomerModel> customers) {
    replaceRows(std::move(customers), std::equal_to<CustomerModel>());
}

double KhataListModel::creditUseRatio(const CustomerModel& customer) {
    const double limit = customer.creditLimit > 0 ? customer.creditLimit : 1.0;
    return std::clamp(customer.outstandingBalance / limit, 0.0, 1.0);
}

QVariant KhataListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const CustomerModel& customer = _rows.at(index.row());
    const bool dues = customer.hasDues();
    const QColor red = AppTheme::status(AppTheme::Status::Red);
    const QColor green = AppTheme::status(AppTheme::Status::Green);
    const double ratio = creditUseRatio(customer);
    // Rounded to the nearest whole percent: 2280 of 5000 is 0.456 and reads 46%. Because the ratio
    // is clamped, the text never goes above 100%.
    const QString percent = QString::number(std::lround(ratio * 100)) + QLatin1Char('%');
    const QString doctor =
        customer.doctorName.value_or(QString()).isEmpty() ? QStringLiteral("General") : *customer.doctorName;
    switch (role) {
    case Qt::DisplayRole:
    case AccountRowDelegate::TitleRole:
        return customer.name;
    case Qt::AccessibleTextRole:
        // Says in words what the row otherwise shows by colour and chip. The last place stays
        // empty for a customer without dues.
        return QStringLiteral("%1, Ph: %2, %3, Limit: %4, Credit Utilized %5%6")
            .arg(customer.name, customer.phone, Formatters::currency(customer.outstandingBalance),
                 Formatters::currency(customer.creditLimit), percent,
                 dues ? QStringLiteral(", DUES PENDING") : QString());
    case AccountRowDelegate::LetterRole:
        // An empty name has no first letter, so "C" takes its place.
        return customer.name.isEmpty() ? QStringLiteral("C") : customer.name.left(1).toUpper();
    case AccountRowDelegate::AvatarColorRole:
        return dues ? red : AppTheme::lightTheme().primary;
    case AccountRowDelegate::ChipRole:
        // Without dues the chip text is empty in both the wide and the narrow form.
        return dues ? QStringLiteral("DUES PENDING") : QString();
    case AccountRowDelegate::NarrowChipRole:
        return dues ? QStringLiteral("DUES") : QString();
    case AccountRowDelegate::ChipColorRole:
        return red;
    case AccountRowDelegate::SubtitleRole:
        return QStringLiteral("Ph: ") + customer.phone + QStringLiteral(" • Doctor: ") + doctor;
    case AccountRowDelegate::NarrowSubtitleRole:
        return QStringLiteral("Ph: ") + customer.phone;
    case AccountRowDelegate::AmountRole:
        return Formatters::currency(customer.outstandingBalance);
    case AccountRowDelegate::AmountColorRole:
        return dues ? red : green;
    case AccountRowDelegate::CaptionRole:
        return QStringLiteral("Limit: ") + Formatters::currency(customer.creditLimit);
    case AccountRowDelegate::RatioRole:
        return ratio;
    case AccountRowDelegate::RatioCaptionRole:
        return QStringLiteral("Credit Utilized ") + percent;
    case AccountRowDelegate::RatioColorRole:
        // Strictly above 0.8: with a limit of 5000, a balance of 4000 keeps the muted colour and
        // 4001 turns red.
        return ratio > 0.8 ? red : AppTheme::lightTheme().mutedText;
    case AccountRowDelegate::BorderColorRole:
        // A default QColor is invalid, which marks the row as having no border colour of its own.
        return dues ? red.lighter(160) : QColor();
    case AccountRowDelegate::ButtonsRole:
        // The button follows the same hasDues() test that KhataTab::_collectAt() makes before it
        // collects.
        return QVariantList{AccountRowDelegate::button(QStringLiteral("Collect Dues"), dues)};
    default:
        return {};
    }
}
