/*
 * Turns the merged variation list, the chosen statement and the search text into everything the
 * Change Control screen shows. The statement choices come from the full list, the counts from the
 * statement's rows, and the groups from those rows that also match the search. Only then are the
 * groups sorted. Early returns pick the body for the loading and empty cases, leaving the figures
 * worked out so far in place.
 */
#include "features/site/domain/change_control.h"

#include "core/theme/site_palette.h"

#include <QHash>

#include <algorithm>

namespace pellorin::site {

namespace {

// The fields are searched as one text joined by spaces, so a query may run across two of them:
// title "Roof" and reference "V12" match "roof v12".
bool matchesSearch(const MobileVariationStatus &status, const QString &query) {
    const QString haystack = status.title + QLatin1Char(' ') + status.reference + QLatin1Char(' ') +
                             status.requestedBy + QLatin1Char(' ') + status.requestedDate + QLatin1Char(' ') +
                             status.status;
    return haystack.contains(query, Qt::CaseInsensitive);
}

// Stable, so rows that compare as equal keep their order from the merged list.
void sortForSite(QList<MobileVariationStatus> &statuses) {
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const MobileVariationStatus &a, const MobileVariationStatus &b) {
                         return compareVariationForSite(a, b) < 0;
                     });
}

} // namespace

ChangeControlView changeControlView(const QList<MobileVariationStatus> &merged,
                                    const std::optional<QString> &selectedStatement, const QString &search,
                                    bool loading) {
    ChangeControlView view;
    // Maps a statement id to its index in view.statements, which lets a later row update the name
    // without moving the entry.
    QHash<QString, qsizetype> statementAt;
    for (const MobileVariationStatus &status : merged) {
        const QString id = status.financialStatementId.trimmed();
        if (id.isEmpty()) {
            continue;
        }
        if (const auto found = statementAt.constFind(id); found != statementAt.cend()) {
            view.statements[*found].second = status.financialStatementName;
        } else {
            statementAt.insert(id, view.statements.size());
            view.statements.append({id, status.financialStatementName});
        }
    }
    view.showsStatementFilter = view.statements.size() > 1;

    // The pointers refer to elements of merged, which the caller keeps alive and unchanged during
    // this call. Rows are copied only when they enter a group.
    QList<const MobileVariationStatus *> filtered;
    filtered.reserve(merged.size());
    for (const MobileVariationStatus &status : merged) {
        if (!selectedStatement || status.financialStatementId == *selectedStatement) {
            filtered.append(&status);
        }
    }
    view.total = int(filtered.size());
    for (const MobileVariationStatus *status : filtered) {
        if (isApprovedVariation(status->status)) {
            ++view.approved;
        } else if (isNotRequiredVariation(status->status)) {
            ++view.notRequired;
        }
    }
    // Pending is whatever remains, so unrecognised statuses count as pending too. With 7 rows, 3
    // approved and 1 not required, it is 3. The grouping below uses the same tests in the same
    // order, so counts and groups agree when there is no search.
    view.pending = view.total - view.approved - view.notRequired;

    // Tested before the empty cases, so a list that is still empty while loading is not shown as
    // having no variations.
    if (loading) {
        view.body = ChangeControlView::Body::loading;
        return view;
    }
    if (merged.isEmpty()) {
        view.body = ChangeControlView::Body::noVariations;
        return view;
    }
    if (filtered.isEmpty()) {
        view.body = ChangeControlView::Body::noStatementVariations;
        return view;
    }
    const QString query = search.trimmed().toLower();
    for (const MobileVariationStatus *status : filtered) {
        if (!query.isEmpty() && !matchesSearch(*status, query)) {
            continue;
        }
        if (isApprovedVariation(status->status)) {
            view.approvedGroup.append(*status);
        } else if (isNotRequiredVariation(status->status)) {
            view.notRequiredGroup.append(*status);
        } else {
            view.pendingGroup.append(*status);
        }
    }
    // The statement has rows at this point, so empty groups can only result from the search.
    if (view.approvedGroup.isEmpty() && view.pendingGroup.isEmpty() && view.notRequiredGroup.isEmpty()) {
        view.body = ChangeControlView::Body::noSearchResults;
        return view;
    }
    sortForSite(view.approvedGroup);
    sortForSite(view.pendingGroup);
    sortForSite(view.notRequiredGroup);
    view.body = ChangeControlView::Body::groups;
    return view;
}

// Matches parts of the text, and the first match wins, so the order of the tests matters.
// "Rejected - information pending" takes the urgent role, although it also contains words of the
// pending test.
QRgb variationStatusColourRole(const QString &status) {
    const QString folded = status.toLower();
    if (folded.contains(QLatin1StringView("approved"))) {
        return siteRole::success;
    }
    if (folded.contains(QLatin1StringView("not required")) || folded.contains(QLatin1StringView("reject"))) {
        return siteRole::urgent;
    }
    if (folded.contains(QLatin1StringView("breakdown")) || folded.contains(QLatin1StringView("information")) ||
        folded.contains(QLatin1StringView("pending"))) {
        return siteRole::pending;
    }
    return siteRole::information;
}

} // namespace pellorin::site
