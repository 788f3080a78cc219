#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

struct WorkspaceMember;

// The tender a delivery project came from, as submitted, with the programme and labour model frozen
// when the tender was won (when a baseline was captured). Read-only.
struct RetainedPreconstructionRecord {
    QString tenderName;
    QString clientName;
    std::optional<double> tenderValue;
    std::optional<QDateTime> tenderReturn;
    std::optional<double> tenderMargin;
    std::optional<QString> leadEstimator;
    // Programme rows in their table form ("task_name", "start_date", …).
    QList<QJsonObject> programmeTasks;
    std::optional<QJsonObject> labourModel;
    std::optional<QDateTime> capturedAt;

    // From the tender row with its merged "tender_margin" (margins are read apart, as commercial
    // data) and the baseline row (empty when none was captured).
    static RetainedPreconstructionRecord fromRows(const QJsonObject &tender, const QJsonObject &baseline,
                                                  const QString &projectId);
};

// Programme rows rebuilt from a captured programme state document, for baselines that stored the
// state but no rows.
QList<QJsonObject> programmeTasksFromCapturedState(const std::optional<QJsonObject> &state, const QString &projectId);

// Managers, administrators and the commercial / quantity surveying team may see a retained record.
// The database applies the same audience; this only decides what the page says.
bool mayViewRetainedTenderRecord(const WorkspaceMember &member);

// One row of the captured tender programme as the page lists it.
struct RetainedProgrammeRow {
    QString name;
    QString trade; // the task type when the task has no trade
    QString start;
    QString end;
    bool operator==(const RetainedProgrammeRow &) const = default;
};
// The captured tasks by start date, undated ones last (as if they started on 1 January 2100); a row
// the programme reader refuses is left out and counted, for the reader of the record to report.
struct RetainedProgramme {
    QList<RetainedProgrammeRow> rows;
    int unreadable = 0;
};
RetainedProgramme retainedProgramme(const RetainedPreconstructionRecord &record);

// One role of the captured labour model.
struct RetainedLabourRow {
    QString role;
    int workingWeeks = 0; // weeks planned with at least one operative
    int operativeDays = 0;
    int weekendDays = 0;
    bool operator==(const RetainedLabourRow &) const = default;
};
// None when no labour model was captured or it cannot be read.
std::optional<QList<RetainedLabourRow>> retainedLabourRows(const RetainedPreconstructionRecord &record);

// The page's texts: "Not recorded" when there is no value.
QString retainedRecordMoney(const std::optional<double> &value);    // "GBP 1,250,000"
QString retainedRecordDate(const std::optional<QDateTime> &value);  // "3 Feb 2026", local date
QString retainedRecordMargin(const std::optional<double> &percent); // "8.0%"

} // namespace pellorin
