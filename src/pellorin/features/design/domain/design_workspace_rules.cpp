/*
 * Holds the rules behind the register page: which rows are shown and in what order, how labels,
 * counts and headings read, which evidence text becomes a link, and how a change made from a row
 * is applied and checked. Filtering tests each record against the view, computes an order key for
 * those that pass and sorts by it. The functions keep no state, and the current time is passed in
 * by the caller.
 */
#include "features/design/domain/design_workspace_rules.h"

#include "model/records/domain/design_management_templates.h"

#include <QJsonValue>

#include <algorithm>
#include <vector>

namespace pellorin::design {

// This is display wording only. Searches use designkind::label, so changing a text here does not
// change what a search finds.
QString designKindDisplayLabel(DesignRecordKind kind) {
    switch (kind) {
    case DesignRecordKind::team: return QStringLiteral("Responsibility");
    case DesignRecordKind::deliverable: return QStringLiteral("Deliverable");
    default: break;
    }
    return designkind::label(kind);
}

QString designSearchText(const DesignRecord &record) {
    // The order matters to searches with a space, which may run across two neighbouring parts:
    // title "Roof plan" and package "Steel" are found by "plan steel". An empty part still adds
    // its separator, leaving two spaces in a row.
    const QStringList parts{record.title,
                            record.package,
                            record.reference,
                            record.owner,
                            record.currentUpdate,
                            designkind::label(record.kind),
                            record.ribaStage ? designstage::label(*record.ribaStage) : QString()};
    return parts.join(QLatin1Char(' '));
}

namespace {

// Whether the record's search text holds `needle` (already lower-cased). The parts of the search text
// are joined by spaces, so a needle without a space can only match inside one part: those are
// searched one by one without building the joined text, which a keystroke does for every record.
bool matchesDesignSearch(const DesignRecord &record, const QString &needle) {
    if (needle.contains(QLatin1Char(' '))) {
        return designSearchText(record).toLower().contains(needle);
    }
    // These parts must stay the same as those in designSearchText, or a search would find
    // different fields depending on whether it contains a space.
    const auto holds = [&](const QString &part) { return part.contains(needle, Qt::CaseInsensitive); };
    return holds(record.title) || holds(record.package) || holds(record.reference) || holds(record.owner) ||
           holds(record.currentUpdate) || holds(designkind::label(record.kind)) ||
           (record.ribaStage && holds(designstage::label(*record.ribaStage)));
}

} // namespace

QList<DesignRecord> visibleDesignRecords(const QList<DesignRecord> &shown, const DesignRegisterView &view,
                                         const QDateTime &now) {
    const QString needle = view.searchText.toLower();
    // The order keys are worked out once per kept record: a register of thousands is filtered and
    // sorted again on every keystroke.
    std::vector<std::pair<DesignRegisterOrderKey, qsizetype>> kept;
    kept.reserve(std::size_t(shown.size()));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const DesignRecord &record = shown.at(i);
        if (view.issuedOnly && record.status != DesignRecordStatus::issued) {
            continue;
        }
        if (!matchesDesignActionFilters(record, now, view.viewFilter, view.kind, view.stage)) {
            continue;
        }
        // The needle is not trimmed, so a single space counts as a search. It takes the joined
        // path and matches every record, since the joined text always contains separators.
        if (!needle.isEmpty() && !matchesDesignSearch(record, needle)) {
            continue;
        }
        // Only the key and the position are kept, so sorting moves small pairs and whole records
        // are copied once, at the end.
        kept.emplace_back(designRegisterOrderKey(record), i);
    }
    // The sort is stable, so records with equal keys stay in the order they have in `shown`.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return compareDesignRegisterOrderKeys(a.first, b.first) < 0; });
    QList<DesignRecord> visible;
    visible.reserve(qsizetype(kept.size()));
    for (const auto &[key, index] : kept) {
        visible.append(shown.at(index));
    }
    return visible;
}

QString designRecordCountText(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

QString designStageHeading(const std::optional<DesignStage> &stage) {
    return stage ? QStringLiteral("RIBA Stage ") + designstage::label(*stage) : QStringLiteral("Stage not assigned");
}

std::optional<QUrl> designEvidenceLink(const QString &evidence) {
    const QString text = evidence.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Strict parsing refuses malformed text, where Qt's tolerant mode would try to repair it into
    // an address.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme();
    // QUrl gives the scheme in lower case, so "HTTPS" typed in capitals passes too. Plain text
    // such as "plan.pdf" has no scheme and stops here.
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        return std::nullopt;
    }
    // A text like "https:plan.pdf" has an accepted scheme but names no host, so it stays text.
    if (url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

DesignRecord designRecordWithChanges(const DesignRecord &record, const QJsonObject &changes) {
    QJsonObject row = record.toJson();
    // Inserting replaces the value of an existing key, and fields that `changes` does not mention
    // keep the record's value.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    // Written after the changes, so a "version" among them cannot win: a record at version 4 stays
    // at 4 even if `changes` says 9.
    row.insert(QStringLiteral("version"), QJsonValue(static_cast<double>(record.version)));
    return DesignRecord::fromJson(row);
}

std::optional<QString> designStatusChangeProblem(const DesignRecord &record, DesignRecordStatus status) {
    // The rules run on a copy that already has the new status, so requirements that depend on the
    // status are checked before anything changes in the caller's record.
    DesignRecord changed = record;
    changed.status = status;
    if (const std::optional<QString> problem = changed.validate()) {
        return *problem + QStringLiteral(" Use Edit / review to add the missing information.");
    }
    return std::nullopt;
}

} // namespace pellorin::design
