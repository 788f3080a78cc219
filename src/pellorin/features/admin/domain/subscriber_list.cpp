#include "features/admin/domain/subscriber_list.h"

#include <QStringList>

#include <algorithm>

namespace pellorin::subscriberlist {

namespace {

bool holds(const std::optional<QString> &value, const QString &query) {
    return value && value->contains(query, Qt::CaseInsensitive);
}

} // namespace

QList<AdminSubscriberRow> matching(const QList<AdminSubscriberRow> &rows, const QString &query) {
    const QString needle = query.trimmed().toLower();
    struct Keyed {
        QString name;
        const AdminSubscriberRow *row;
    };
    QList<Keyed> kept;
    kept.reserve(rows.size());
    for (const AdminSubscriberRow &row : rows) {
        if (needle.isEmpty() || row.companyName.contains(needle, Qt::CaseInsensitive) ||
            holds(row.billingContactEmail, needle) || holds(row.billingContactName, needle) ||
            holds(row.billingContactPhone, needle)) {
            kept.append(Keyed{row.companyName.toLower(), &row});
        }
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed &a, const Keyed &b) {
        if (a.name != b.name) {
            return a.name < b.name;
        }
        return a.row->workspaceId < b.row->workspaceId;
    });
    QList<AdminSubscriberRow> out;
    out.reserve(kept.size());
    for (const Keyed &keyed : kept) {
        out.append(*keyed.row);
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

} // namespace pellorin::subscriberlist
