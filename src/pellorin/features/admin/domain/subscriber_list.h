#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin::admin::subscriber_list {

inline constexpr int firstLimit = 20; // rows shown at first
inline constexpr int limitStep = 20;  // rows "Show more" adds

// The companies of one summary prepared for searching as the user types: their lower-cased names
// are made once.
class SubscriberIndex {
public:
    explicit SubscriberIndex(QList<AdminSubscriberRow> rows);
    const QList<AdminSubscriberRow> &rows() const { return m_rows; }
    // The positions in rows() of `matching`'s answer, in its order.
    QList<qsizetype> matching(const QString &query) const;

private:
    QList<AdminSubscriberRow> m_rows;
    QStringList m_lowerNames;
};

// The rows whose company name or billing contact (name, e-mail, phone) holds the query, trimmed,
// in any letter case; every row for a blank query. Sorted by lower-cased company name in UTF-16
// code units, then by workspace id as stored.
QList<AdminSubscriberRow> matching(const QList<AdminSubscriberRow> &rows, const QString &query);

// The billing contact's name, e-mail and phone, each trimmed, the blank ones left out, joined by
// " · "; empty when none has text.
QString billingContactSummary(const AdminSubscriberRow &row);

} // namespace pellorin::admin::subscriber_list
