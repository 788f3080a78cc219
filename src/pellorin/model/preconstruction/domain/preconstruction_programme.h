#pragma once

#include "core/session/access_records.h"
#include "core/theme/board_palette.h"
#include "model/preconstruction/domain/tender_row.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// The company-wide programme of the tenders still being priced: one row per live tender, its bar
// running back from the return date, and the weekly count of tenders per estimator. Weeks start on
// Monday; day counts are differences of calendar dates, so clock changes never move a bar.
namespace pellorin {

struct PreconstructionProgrammeRow {
    QString id;
    QString name;
    QString scope;
    double value = 0;
    QString statusLabel;
    std::optional<QString> accountManager;
    std::optional<QString> estimator;
    int durationWeeks = 1;
    QDateTime receivedAt; // local
    bool hasManualDuration = false;
    QDateTime returnAt; // local
    std::optional<QDate> proposedStartDate;
    std::optional<QDate> proposedHandoverDate;
    QMap<QString, QString> workflow;

    // The first day of the bar: the day of receipt at 00:00, or with a manual duration the return
    // day less the weeks, at the return's hour and minute.
    QDateTime startDate() const;
    // Whether the bar touches the week holding `week` (Monday 00:00 to Sunday 00:00, both inside).
    bool isActiveDuringWeek(const QDateTime &week) const;
};

namespace programmekeys {
inline constexpr auto scope = "preconstruction_programme_scope";
inline constexpr auto durationWeeks = "preconstruction_programme_duration_weeks";
inline constexpr auto accountManagerMemberId = "preconstruction_account_manager_member_id";
inline constexpr auto accountManagerName = "preconstruction_account_manager_name";
inline constexpr auto leadEstimatorMemberId = "lead_estimator_member_id";
} // namespace programmekeys

// The rows of a workspace from its tender rows, members and project assignments (as the backend
// lists them): live tenders with a readable return time only, in return order.
QList<PreconstructionProgrammeRow> preconstructionProgrammeRows(const QList<TenderRegisterRow> &tenders,
                                                                const QList<WorkspaceMember> &members,
                                                                const QList<ProjectAssignment> &assignments);

// The rows by return time, earliest first; rows returning together keep their order.
QList<PreconstructionProgrammeRow> programmeRowsByReturn(QList<PreconstructionProgrammeRow> rows);

// Monday 00:00 (local) of the week holding `dateTime`.
QDateTime preconstructionWeekStart(const QDateTime &dateTime);

// The live rows of `name` (trimmed, any letter case) that touch the week.
int estimatorTenderCountForWeek(const QList<PreconstructionProgrammeRow> &rows, const QString &name,
                                const QDateTime &week);
// The rows without an estimator that touch the week.
int unallocatedTenderCountForWeek(const QList<PreconstructionProgrammeRow> &rows, const QDateTime &week);

// How many estimator colours the board has (boardpalette::estimatorColour); index 0 is "no
// estimator".
inline constexpr int estimatorPaletteSize = int(boardpalette::estimators.size());

// The palette index a name hashes to: 1..n-1, or 0 for no name or a palette under two colours.
int estimatorColourIndex(const std::optional<QString> &name, int paletteSize);
// Distinct colours for the first n-1 estimators in name order; name key -> palette index.
QHash<QString, int> estimatorColourAssignments(const QList<std::optional<QString>> &names, int paletteSize);

// One colour assignment over a set of rows, as the screen and the print both use it: each name's
// index into the board's estimator colours.
class EstimatorColours {
public:
    explicit EstimatorColours(const QList<PreconstructionProgrammeRow> &rows);
    int index(const std::optional<QString> &name) const;

private:
    QHash<QString, int> m_assigned;
};

// The ten weeks shown from a window start (any time in the first week).
inline constexpr int programmeWeekCount = 10;
QList<QDate> programmeWindowWeeks(const QDateTime &windowStart);

// Where a row's bar lies in a ten-week window, in whole calendar days from the window's Monday.
struct ProgrammeBarSpan {
    int startDay = 0; // 0-based
    int dayCount = 1; // both ends counted
    int totalDays = 70;
};
// None when the bar lies wholly outside the window.
std::optional<ProgrammeBarSpan> programmeBarSpan(const PreconstructionProgrammeRow &row, const QDateTime &windowStart);

// The rows the search keeps (trimmed, any letter case): by name, scope, status, estimator or
// account manager; every row for a blank search.
QList<PreconstructionProgrammeRow> programmeRowsMatching(const QList<PreconstructionProgrammeRow> &rows,
                                                         const QString &search);

// The figures over all rows. "Due in 14 days" counts returns from today 00:00 to today 00:00 plus
// 14 calendar days, both included.
struct ProgrammeSummary {
    int liveTenders = 0;
    int dueInFourteenDays = 0;
    double pipelineValue = 0;
    int estimatorUnallocated = 0;
};
ProgrammeSummary programmeSummary(const QList<PreconstructionProgrammeRow> &rows, const QDate &today);

// The workload table's rows: the estimator names as the rows carry them (exact duplicates once,
// sorted), then "Unallocated" when a row has none.
QStringList programmeWorkloadNames(const QList<PreconstructionProgrammeRow> &rows);

// Money as the programme writes it: "£2.4m", "£850k", "£950" (with `symbol` "GBP " for the print,
// which has no thousands separators).
QString programmeMoney(double value);
QString programmePrintMoney(double value);

} // namespace pellorin
