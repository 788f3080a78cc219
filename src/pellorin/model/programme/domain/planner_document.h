#pragma once

#include "model/programme/domain/planner_calendar.h"
#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_movement.h"

#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace pellorin {

// The whole programme of one project, as the planner holds it and as the programme state document
// stores it (one JSON object per project). The initial values are those of a new programme.
struct PlannerProgramme {
    QString projectName = QStringLiteral("Pellorin");
    QString projectAddress = QStringLiteral("Pellorin Workspace");
    QString revision = QStringLiteral("Draft 1");
    QString selectedTrade = QStringLiteral("All trades");
    int workingWeekDays = 5;
    bool workBankHolidays = false;
    bool showCritical = true;
    bool showBaseline = false;
    PlannerMode plannerMode = PlannerMode::build;
    bool compactTimeline = true;
    std::optional<qint64> selectedSummaryId;
    std::optional<qint64> selectedSummaryFilterId;
    std::optional<qint64> startOnSiteAnchorItemId;
    QList<PlannerColumn> visibleColumns = defaultColumns(); // a set in the order columns were switched on
    QList<PlannerColumn> columnOrder = defaultColumns();
    QList<QPair<PlannerColumn, double>> columnWidths; // in the order they were set
    QList<qint64> collapsedSummaryIds;                // a set, in insertion order
    QList<QDate> extraWorkingDates;                   // a set, in insertion order
    QList<NonWorkingPeriod> nonWorkingPeriods;
    QList<TradeStyle> trades;
    QList<PlannerItem> tasks;
    QList<ProgrammeMovement> programmeMovements; // oldest first
    qint64 nextId = 100;

    static QList<PlannerColumn> defaultColumns();
    // The calendar the planner schedules this programme by.
    ProgrammeWorkingCalendar calendar() const;

    bool operator==(const PlannerProgramme &) const = default;
};

// A decoded document: rows (at least one) and the lists always; every other key given or not.
struct SavedProgrammeState {
    QList<PlannerItem> tasks;
    QList<TradeStyle> trades;
    QList<qint64> collapsedSummaryIds;
    QList<QDate> extraWorkingDates;
    QList<NonWorkingPeriod> nonWorkingPeriods;
    QList<ProgrammeMovement> programmeMovements;
    QList<QPair<PlannerColumn, double>> columnWidths;
    std::optional<QString> projectName;
    std::optional<QString> projectAddress;
    std::optional<QString> revision;
    std::optional<QString> selectedTrade;
    std::optional<qint64> workingWeekDays;
    std::optional<bool> workBankHolidays;
    std::optional<bool> showCritical;
    std::optional<bool> showBaseline;
    std::optional<PlannerMode> plannerMode;
    std::optional<bool> compactTimeline;
    std::optional<qint64> selectedSummaryId;
    std::optional<qint64> selectedSummaryFilterId;
    std::optional<qint64> startOnSiteAnchorItemId;
    std::optional<QList<PlannerColumn>> visibleColumns;
    std::optional<QList<PlannerColumn>> columnOrder;
    std::optional<qint64> nextId;
};

// Writing. The document keeps the integer and real kinds of its numbers (column widths are written
// as reals, 150.0), so it is built as a CBOR map and written as JSON text by the app's kinded
// writer, keys in the documented order.
QCborMap programmeStateToJson(const PlannerProgramme &programme);
// Compact JSON text of the document: what is stored, compared and kept for undo.
QString programmeStateText(const PlannerProgramme &programme);
QCborMap plannerItemToJson(const PlannerItem &row);
QCborMap tradeStyleToJson(const TradeStyle &style);
QCborMap nonWorkingPeriodToJson(const NonWorkingPeriod &period);

// Reading. Never throws: a text that is not a readable document gives none (no readable row,
// malformed JSON, or a boolean key holding anything but a boolean or null).
std::optional<SavedProgrammeState> decodeProgrammeState(const std::optional<QString> &text);

// Readers of single values, tolerant as the document allows.
std::optional<PlannerItem> plannerItemFromStateJson(const QCborValue &object);
std::optional<TradeStyle> tradeStyleFromStateJson(const QCborValue &object);
std::optional<NonWorkingPeriod> nonWorkingPeriodFromJson(const QCborValue &object);
QList<TaskSegment> taskSegmentsFromState(const QCborValue &value);
QList<TaskDependency> taskDependenciesFromState(const QCborValue &value);
QList<NonWorkingPeriod> nonWorkingPeriodsFromState(const QCborValue &value);
QList<ProgrammeMovement> programmeMovementsFromState(const QCborValue &value);
std::optional<qint64> intFromState(const QCborValue &value);
QList<qint64> intSetFromState(const QCborValue &value);
std::optional<QDate> dateFromState(const QCborValue &value);
QList<QDate> dateSetFromState(const QCborValue &value);
std::optional<quint32> colorFromState(const QCborValue &value);
BarPattern patternFromName(const QString &text);
ItemType itemTypeFromName(const QString &text);
DependencyType dependencyTypeFromName(const QString &text);
std::optional<PlannerMode> plannerModeFromName(const QString &text);
std::optional<PlannerColumn> plannerColumnFromName(const QString &text);
std::optional<QList<PlannerColumn>> plannerColumnsFromState(const QCborValue &value);
std::optional<QList<PlannerColumn>> plannerColumnOrderFromState(const QCborValue &value);
QList<QPair<PlannerColumn, double>> plannerColumnWidthsFromState(const QCborValue &value);

// Written names.
QString patternName(BarPattern pattern);
QString itemTypeName(ItemType type);
QString dependencyTypeName(DependencyType type);
QString plannerModeName(PlannerMode mode);
QString plannerColumnName(PlannerColumn column);

// Whether two stored texts hold the same JSON value, whatever their key order and spacing. Both
// absent: the same; one absent or not JSON: different.
bool sameProgrammeJson(const std::optional<QString> &a, const std::optional<QString> &b);

namespace detail {
// An integer literal: decimal with an optional sign, or hexadecimal after "0x".
std::optional<qint64> integerLiteral(const QString &text);
} // namespace detail

} // namespace pellorin
