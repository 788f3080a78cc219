/*
 * Gathers replies, commercial responses, recent updates and CVR changes into submissions of one
 * shape and turns the newest into inbox alerts. Replies are read from a record's client journal,
 * or from its client fields when the journal has none. `inboxAlerts` puts the sources into one
 * candidate list, sorts it by time and walks it from the newest until the list is full. Linked
 * updates stay as pointers until that walk reaches them, while the other sources are built up
 * front and referred to by index. `groupKey` is what both duplicates and reviewed alerts are
 * recognised by.
 */
#include "features/dashboard/domain/inbox_alerts.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"

#include <QCborValue>
#include <QHash>

#include <algorithm>

namespace pellorin::dashboard {

namespace {

// Returned untrimmed: callers trim where spaces should not count, and `snagListLabel` compares the
// type exactly as stored.
QString replyJournalText(const QCborMap &entry, const char *key) {
    return jsonScalarText(entry.value(QLatin1String(key)));
}

// Trimmed here so that the `isEmpty` tests in `replySubmission` treat a value of only spaces like
// a missing one and move on to the next source.
QString replyText(const QJsonObject &reply, const char *key) {
    return jsonScalarText(reply.value(QLatin1String(key))).trimmed();
}

// None when the text does not parse, which lets the caller fall back to another time.
std::optional<QDateTime> timeOfText(const QString &text) {
    const std::optional<Instant> instant = Instant::parse(text.trimmed());
    return instant ? std::optional<QDateTime>(instant->toDateTime()) : std::nullopt;
}

QString projectRoute(const QString &projectId, const char *screen) {
    return QStringLiteral("/projects/") + projectId + QLatin1Char('/') + QLatin1String(screen);
}

// An action, RFI, snag or daily diary record. `kinds` are the record's worked-out kinds (for the RFI
// test, the costly one).
bool isLinkedUpdateKind(const ProjectActionItem &record, quint16 kinds) {
    // Compared without making lower-cased copies: this runs for every recent record.
    const QStringView category = QStringView(record.category).trimmed();
    // Ignores case only; spaces are dealt with by the trimmed view, which borrows from
    // `record.category` and is valid only while the record is. The tags below must match exactly.
    const auto is = [](QStringView text, QLatin1String word) { return text.compare(word, Qt::CaseInsensitive) == 0; };
    return is(category, QLatin1String("action")) || is(category, QLatin1String("rfi")) || (kinds & rfiKind) ||
           record.tags.contains(QLatin1String("snag-list")) || is(record.category, QLatin1String("snag")) ||
           record.tags.contains(QLatin1String("daily-site-diary")) || is(category, QLatin1String("daily site diary"));
}

DashboardClientSubmission linkedRecordItem(const Project &project, const ProjectActionItem &record) {
    const bool snag =
        record.tags.contains(QLatin1String("snag-list")) || record.category.toLower() == QLatin1String("snag");
    // A closed record reads "Closed" whatever status text it still carries.
    return DashboardClientSubmission{project.id,
                                     project.projectName,
                                     record.updatedAt.toDateTime(),
                                     QLatin1String(automationSender),
                                     record.category,
                                     record.title,
                                     record.isClosed() ? QStringLiteral("Closed") : record.status,
                                     projectRoute(project.id, snag ? "snag-list" : "actions")};
}

// Reads `task.updatedAt` without a test, so it must be set; `forEachLinkedUpdate` passes on only
// tasks that have a valid one.
DashboardClientSubmission linkedTaskItem(const Project &project, const ProgrammeTask &task) {
    return DashboardClientSubmission{project.id,
                                     project.projectName,
                                     task.updatedAt->toDateTime(),
                                     QLatin1String(automationSender),
                                     QStringLiteral("Programme"),
                                     task.taskName,
                                     QString::number(task.progressPercentage) + QStringLiteral("% complete"),
                                     projectRoute(project.id, "programme")};
}

// A candidate of the inbox, made into a submission only when the walk reaches it: most recent
// updates never do.
struct InboxCandidate {
    // Every source is brought to this unit, so that candidates of different kinds can be sorted
    // together.
    qint64 at = 0; // milliseconds since the epoch
    // Borrowed, like `record` and `task`: the feature summary must outlive the candidate.
    const DashboardFeatureProjectRow *row = nullptr;
    const ProjectActionItem *record = nullptr;
    const ProgrammeTask *task = nullptr;
    // When it is -1, `row` and exactly one of `record` and `task` must be set instead.
    qsizetype built = -1; // index of a submission made up front

    // `made` must be the list that `built` was taken from, with its items still in the same
    // places.
    DashboardClientSubmission item(const QList<DashboardClientSubmission> &made) const {
        if (built >= 0) {
            return made[built];
        }
        return record ? linkedRecordItem(row->project, *record) : linkedTaskItem(row->project, *task);
    }
};

// Rounds down on both sides of 1970, where plain division would round negative values up towards
// zero: 1500 gives 1, -1 gives -1, -1000 gives -1 and -1001 gives -2.
qint64 millisecondsOf(const Instant &instant) {
    const qint64 micros = instant.utcMicroseconds();
    return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

// Calls `add` with each record and programme row of `row` updated after `cutoff` (microseconds).
template<typename Add>
void forEachLinkedUpdate(const DashboardFeatureProjectRow &row, qint64 cutoff, Add add) {
    // Read by the record's index below, so the kinds must line up one to one with `row.records`.
    const QList<quint16> &kinds = row.recordKinds.kindsOf(row.records);
    for (qsizetype i = 0; i < row.records.size(); ++i) {
        const ProjectActionItem &record = row.records[i];
        // The time tests come first because they are cheap and rule out old records before any
        // text is compared. A record updated exactly at the cutoff is left out.
        if (record.updatedAt.isValid() && record.updatedAt.utcMicroseconds() > cutoff &&
            isLinkedUpdateKind(record, kinds[i])) {
            add(&record, nullptr);
        }
    }
    // Programme rows have no kind test: a recent update is enough.
    for (const ProgrammeTask &task : row.tasks) {
        if (task.updatedAt && task.updatedAt->isValid() && task.updatedAt->utcMicroseconds() > cutoff) {
            add(nullptr, &task);
        }
    }
}

// Works on elapsed time: 30 days are 2,592,000 seconds before `now`, whatever its zone. The result
// is in microseconds to compare directly with `utcMicroseconds`.
qint64 cutoffMicroseconds(const QDateTime &now) {
    return now.addSecs(-linkedUpdateWindowSeconds).toMSecsSinceEpoch() * 1000;
}

// Stable, so items of equal time keep the order of rows and records. That order decides which of
// two duplicates survives in `clientSubmissions`.
void sortSubmissionsNewestFirst(QList<DashboardClientSubmission> &items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const DashboardClientSubmission &a, const DashboardClientSubmission &b) {
                         return a.createdAt > b.createdAt;
                     });
}

} // namespace

// The submission of a record for its latest external reply.
static DashboardClientSubmission replySubmission(const ProjectActionItem &record, const Project &project,
                                                 const QJsonObject &reply);

// A time of 5 March 2026 09:07:42 becomes "2026-03-05T09:07:00.000". The status is not part of the
// key, so two items that differ only in status count as one. Reviewed alerts are matched by this
// exact text: changing its format or the order of its parts would bring alerts back whose keys are
// already in `reviewedKeys`.
QString DashboardClientSubmission::groupKey() const {
    const QDate day = createdAt.date();
    const QTime time = createdAt.time();
    const QString minute = QStringLiteral("%1-%2-%3T%4:%5:00.000")
                               .arg(day.year(), 4, 10, QLatin1Char('0'))
                               .arg(day.month(), 2, 10, QLatin1Char('0'))
                               .arg(day.day(), 2, 10, QLatin1Char('0'))
                               .arg(time.hour(), 2, 10, QLatin1Char('0'))
                               .arg(time.minute(), 2, 10, QLatin1Char('0'));
    return QStringList{projectId, sourceLabel, title, minute, submittedBy}.join(QLatin1Char('|'));
}

// Without a reply the empty object makes every field fall back to the record's own values, so the
// call still gives a complete submission.
DashboardClientSubmission DashboardClientSubmission::action(const ProjectActionItem &record, const Project &project) {
    return replySubmission(record, project, latestExternalReply(record).value_or(QJsonObject()));
}

// Fills each field from the reply first, then from the record, then, for sender and status, from a
// fixed text, so neither is ever left empty.
static DashboardClientSubmission replySubmission(const ProjectActionItem &record, const Project &project,
                                                 const QJsonObject &reply) {
    const bool trade = replyText(reply, "type").toLower() == QLatin1String("trade");
    const bool snag = isSnagItem(record);

    DashboardClientSubmission item;
    item.projectId = project.id;
    item.projectName = project.projectName;
    // In order of preference: the first name that is not blank is taken.
    for (const QString &candidate : {replyText(reply, "signature"), replyText(reply, "responder"),
                                     record.clientResponder.value_or(QString()).trimmed()}) {
        if (!candidate.isEmpty()) {
            item.submittedBy = candidate;
            break;
        }
    }
    if (item.submittedBy.isEmpty()) {
        item.submittedBy = trade ? QStringLiteral("Trade") : QStringLiteral("Client");
    }
    // The trade test comes first, so a trade's reply on a snag reads "Trade snag reply" and not
    // "Snag list". Title and route further down still follow the snag test alone.
    if (trade) {
        item.sourceLabel = QStringLiteral("Trade snag reply");
    } else if (snag) {
        item.sourceLabel = QStringLiteral("Snag list");
    } else if (isRfiItem(record)) {
        item.sourceLabel = QStringLiteral("RFI schedule");
    } else {
        item.sourceLabel = QStringLiteral("Action tracker");
    }
    item.status = replyText(reply, "status");
    if (item.status.isEmpty()) {
        item.status = record.clientStatus.trimmed();
    }
    if (item.status.isEmpty()) {
        item.status = QStringLiteral("Submitted");
    }
    // A reply time that is missing or unreadable gives way to the client response time, and that
    // to the record's last update.
    if (const auto at = timeOfText(reply.value(QLatin1String("created_at")).toString())) {
        item.createdAt = *at;
    } else if (record.clientRespondedAt) {
        item.createdAt = record.clientRespondedAt->toDateTime();
    } else {
        item.createdAt = record.updatedAt.toDateTime();
    }
    // Snags of one list share the list's name as title. Replies to several of them by the same
    // sender within the same minute therefore get the same group key and show as one alert.
    item.title = snag ? snagListLabel(record).value_or(record.title) : record.title;
    item.route = projectRoute(project.id, snag ? "snag-list" : "actions");
    return item;
}

// Keeps a pointer to the best entry while scanning, so only the chosen one is converted to JSON.
std::optional<QJsonObject> latestExternalReply(const ProjectActionItem &record) {
    const QCborMap *latest = nullptr;
    qint64 latestAt = 0;
    for (const QCborMap &entry : record.clientJournal) {
        const QString typeText = replyJournalText(entry, "type");
        const QStringView type = QStringView(typeText).trimmed();
        if (type.compare(QLatin1String("client"), Qt::CaseInsensitive) != 0 &&
            type.compare(QLatin1String("trade"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        const std::optional<Instant> at = Instant::parse(replyJournalText(entry, "created_at").trimmed());
        const qint64 micros = at ? at->utcMicroseconds() : 0;
        // The `!latest` test is needed for entries without a readable time: they count as 0, which
        // is not greater than the starting value, so without it a journal of only such entries
        // would yield no reply.
        if (!latest || micros > latestAt) { // the first of equal times wins
            latest = &entry;
            latestAt = micros;
        }
    }
    if (latest) {
        return latest->toJsonObject();
    }
    // Reached only when the journal holds no client or trade entry; the record's own fields then
    // stand in for one.
    if (!record.clientRespondedAt) {
        return std::nullopt;
    }
    // Keeps the key in the object with a JSON null when the record has no value.
    const auto textOrNull = [](const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); };
    return QJsonObject{{"type", "client"},
                       {"status", record.clientStatus},
                       {"responder", textOrNull(record.clientResponder)},
                       {"signature", textOrNull(record.clientSignature)},
                       {"created_at", record.clientRespondedAt->toIsoText()}};
}

// Later entries overwrite earlier ones, so the last "snag-meta" entry decides even if its fields
// are blank. A given list title wins over the label built from type and date.
std::optional<QString> snagListLabel(const ProjectActionItem &record) {
    const QCborMap *meta = nullptr;
    for (const QCborMap &entry : record.clientJournal) {
        if (replyJournalText(entry, "type") == QLatin1String("snag-meta")) {
            meta = &entry;
        }
    }
    if (!meta) {
        return std::nullopt;
    }
    const QString title = replyJournalText(*meta, "list_title").trimmed();
    if (!title.isEmpty()) {
        return title;
    }
    const QString type = replyJournalText(*meta, "list_type").trimmed();
    if (type.isEmpty()) {
        return std::nullopt;
    }
    // A type of "Final" with the date 5 March 2026 gives "Final snag list - 5 Mar 26"; an
    // unreadable date just leaves the date off.
    QString label = type + QStringLiteral(" snag list");
    if (const std::optional<Instant> date = Instant::parse(replyJournalText(*meta, "list_date").trimmed())) {
        label += QStringLiteral(" - ") + formatDatePattern(date->calendarDate(), u"d MMM yy");
    }
    return label;
}

QList<DashboardClientSubmission> clientSubmissions(const DashboardFeatureProjectRow &row) {
    QList<DashboardClientSubmission> items;
    for (const ProjectActionItem &record : row.records) {
        if (const std::optional<QJsonObject> reply = latestExternalReply(record)) {
            // Passes on the reply already found, which saves the second journal search that
            // `DashboardClientSubmission::action` would make.
            items.append(replySubmission(record, row.project, *reply));
        }
    }
    return items;
}

QList<DashboardClientSubmission> clientSubmissions(const DashboardFeatureSummary &summary) {
    QList<DashboardClientSubmission> all;
    for (const DashboardFeatureProjectRow &row : summary.rows()) {
        all.append(clientSubmissions(row));
    }
    // Must come before the loop below: that loop keeps the first item of each key, which is the
    // newest only in a sorted list.
    sortSubmissionsNewestFirst(all);
    QList<DashboardClientSubmission> unique;
    QSet<QString> seen;
    for (DashboardClientSubmission &item : all) {
        // Taken before the item is moved, since the move may empty the fields the key is made of.
        const QString key = item.groupKey();
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.append(std::move(item));
        }
    }
    return unique;
}

// Matches records before programme rows and builds every one of them, without sorting or removing
// duplicates. `inboxAlerts` uses the same walk and cutoff but delays the building.
QList<DashboardClientSubmission> linkedUpdates(const DashboardFeatureProjectRow &row, const QDateTime &now) {
    QList<DashboardClientSubmission> items;
    forEachLinkedUpdate(row, cutoffMicroseconds(now), [&](const ProjectActionItem *record, const ProgrammeTask *task) {
        items.append(record ? linkedRecordItem(row.project, *record) : linkedTaskItem(row.project, *task));
    });
    return items;
}

QList<DashboardInboxAlert> inboxAlerts(const std::optional<CommercialPortfolioSummary> &commercialSummary,
                                       const std::optional<DashboardFeatureSummary> &featureSummary,
                                       const QList<Project> &projects, const QSet<QString> &reviewedKeys,
                                       const QDateTime &now) {
    // A missing commercial summary stands for projects without documents: no responses, no CVR.
    QList<DashboardClientSubmission> made;
    if (featureSummary) {
        // Already sorted and free of duplicates among themselves; duplicates across sources are
        // dropped in the final walk.
        made = clientSubmissions(*featureSummary);
    }
    const QList<CommercialStatementSummary> noSummaries;
    const QList<CommercialStatementSummary> &summaries = commercialSummary ? commercialSummary->summaries : noSummaries;
    for (const CommercialStatementSummary &summary : summaries) {
        for (const CommercialClientSubmissionSummary &response : summary.clientSubmissions) {
            made.append(DashboardClientSubmission{summary.projectId, summary.projectName, response.clientRespondedAt,
                                                  response.responder, QStringLiteral("Commercial review"),
                                                  response.title, response.status,
                                                  projectRoute(summary.projectId, "commercial")});
        }
    }
    // Splits `made` in two: replies and commercial responses before this index, CVR updates from
    // it on. The two parts enter the candidates on either side of the linked updates.
    const qsizetype responsesEnd = made.size();
    // Holds pointers into `projects`. Should an id occur twice, the later project replaces the
    // earlier one.
    QHash<QString, const Project *> projectsById;
    for (const Project &project : projects) {
        projectsById.insert(project.id, &project);
    }
    for (const CommercialStatementSummary &summary : summaries) {
        // Null for a project that is not in `projects`. Its CVR update is then skipped, while its
        // responses were already added above without this test.
        const Project *project = projectsById.value(summary.projectId);
        if (!summary.cvrUpdatedAt || !project) {
            continue;
        }
        made.append(DashboardClientSubmission{
            project->id, project->projectName, *summary.cvrUpdatedAt, QLatin1String(automationSender),
            QStringLiteral("CVR"), QStringLiteral("Commercial forecast updated"),
            summary.cvrForecastCost ? QStringLiteral("Forecast cost ") + formatMoney(*summary.cvrForecastCost)
                                    : QStringLiteral("Updated"),
            projectRoute(project->id, "cvr")});
    }

    // In the order the sources are taken: client submissions and responses, linked updates, CVR.
    QList<InboxCandidate> candidates;
    // Candidates refer to `made` by index, so nothing may be removed from it or reordered from
    // here on.
    for (qsizetype i = 0; i < responsesEnd; ++i) {
        candidates.append(InboxCandidate{made[i].createdAt.toMSecsSinceEpoch(), nullptr, nullptr, nullptr, i});
    }
    if (featureSummary) {
        const qint64 cutoff = cutoffMicroseconds(now);
        for (const DashboardFeatureProjectRow &row : featureSummary->rows()) {
            forEachLinkedUpdate(row, cutoff, [&](const ProjectActionItem *record, const ProgrammeTask *task) {
                const qint64 at = millisecondsOf(record ? record->updatedAt : *task->updatedAt);
                // The address of `row` is kept, so the rows must stay in place until the walk
                // below has ended.
                candidates.append(InboxCandidate{at, &row, record, task, -1});
            });
        }
    }
    for (qsizetype i = responsesEnd; i < made.size(); ++i) {
        candidates.append(InboxCandidate{made[i].createdAt.toMSecsSinceEpoch(), nullptr, nullptr, nullptr, i});
    }
    // Stable, so at equal times the order of the sources stands: a client reply comes before a
    // linked update, and that before a CVR update. Where their keys match too, the earlier source
    // gives the alert.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const InboxCandidate &a, const InboxCandidate &b) { return a.at > b.at; });

    QList<DashboardInboxAlert> alerts;
    QSet<QString> met;
    for (const InboxCandidate &candidate : std::as_const(candidates)) {
        // A linked update becomes a submission only here; those beyond the last alert needed are
        // never built.
        const DashboardClientSubmission item = candidate.item(made);
        const QString key = item.groupKey();
        if (met.contains(key)) {
            continue;
        }
        met.insert(key);
        // Reviewed alerts do not count towards the limit. With 5 of the newest 20 reviewed, the
        // walk goes on to older ones to fill their places.
        if (reviewedKeys.contains(key)) {
            continue;
        }
        // Marked unread without a further test, since reviewed keys have been skipped by now.
        alerts.append(
            DashboardInboxAlert{DashboardAlertNotification{key, item.projectName + QStringLiteral(" · ") + item.title,
                                                           item.submittedBy + QStringLiteral(" · ") + item.status,
                                                           item.createdAt, item.sourceLabel, true},
                                item.route});
        if (alerts.size() == maximumAlerts) {
            break;
        }
    }
    return alerts;
}

} // namespace pellorin::dashboard
