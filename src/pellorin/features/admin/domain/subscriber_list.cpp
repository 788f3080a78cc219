/*
 * Searches and sorts the subscriber companies and sums up a billing contact in one line.
 * SubscriberIndex lower-cases the names once and answers each query with positions, which the free
 * matching function turns back into rows.
 */
#include "features/admin/domain/subscriber_list.h"

#include <QStringList>

#include <algorithm>

namespace pellorin::admin::subscriber_list {

namespace {

bool holds(const std::optional<QString> &value, const QString &query) {
    return value && value->contains(query, Qt::CaseInsensitive);
}

} // namespace

// The loop reads m_rows because the parameter has been moved from. Entry i of m_lowerNames belongs
// to row i of m_rows, and matching relies on the two staying in step.
SubscriberIndex::SubscriberIndex(QList<AdminSubscriberRow> rows) : m_rows(std::move(rows)) {
    m_lowerNames.reserve(m_rows.size());
    for (const AdminSubscriberRow &row : m_rows) {
        m_lowerNames.append(row.companyName.toLower());
    }
}

QList<qsizetype> SubscriberIndex::matching(const QString &query) const {
    // Lower-cased because the names are compared with it case-sensitively.
    const QString needle = query.trimmed().toLower();
    QList<qsizetype> kept;
    kept.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const AdminSubscriberRow &row = m_rows[i];
        // A missing contact field does not match, but a blank query keeps the row before any field
        // is looked at.
        if (needle.isEmpty() || m_lowerNames[i].contains(needle) || holds(row.billingContactEmail, needle) ||
            holds(row.billingContactName, needle) || holds(row.billingContactPhone, needle)) {
            kept.append(i);
        }
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(kept.begin(), kept.end(), [this](qsizetype a, qsizetype b) {
        const int byName = QString::compare(m_lowerNames[a], m_lowerNames[b], Qt::CaseSensitive);
        if (byName != 0) {
            return byName < 0;
        }
        // Names that differ only in case, such as "Acme" and "ACME", tie above and are ordered by
        // id.
        return m_rows[a].workspaceId < m_rows[b].workspaceId;
    });
    return kept;
}

QList<AdminSubscriberRow> matching(const QList<AdminSubscriberRow> &rows, const QString &query) {
    // Builds a fresh index on each call; for repeated queries over the same rows, keep a
    // SubscriberIndex instead.
    const SubscriberIndex index(rows);
    QList<AdminSubscriberRow> out;
    for (const qsizetype position : index.matching(query)) {
        out.append(index.rows()[position]);
    }
    return out;
}

QString billingContactSummary(const AdminSubscriberRow &row) {
    QStringList parts;
    for (const std::optional<QString> &value :
         {row.billingContactName, row.billingContactEmail, row.billingContactPhone}) {
        if (value && !value->trimmed().isEmpty()) {
            parts << value->trimmed();
        }
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace pellorin::admin::subscriber_list
