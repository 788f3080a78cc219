#pragma once

#include "core/errors/app_error.h"
#include "core/values/instant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin {

// A labour model document whose lists or maps hold the wrong kind of value; the document is not
// read over it.
class LabourModelFormatError : public AppError {
public:
    using AppError::AppError;
};

// Every labour week is named by its Monday. Weekdays run from 1 (Monday) to 7 (Sunday).
QDate labourMondayOf(const QDate &date);
// "yyyy-MM-dd" of the date's Monday; fixed width, so text order is date order.
QString labourWeekKey(const QDate &date);
// The form role and trade names are compared in: trimmed, lower case, the word "agency" dropped,
// each run of characters other than a-z and 0-9 one "-", no "-" at either end; the site manager
// spellings ("site-manager", "site-managers") are "site-management".
QString normaliseLabourTrade(const QString &trade);
// "labour-<microseconds>-<n>" and "labour-entry-<microseconds>-<n>", n one counter for the process.
QString newLabourRoleId();
QString newLabourEntryId();

// One week of a plan.
struct LabourWeekPlan {
    QDate weekStart;        // a Monday
    int quantity = 0;       // operatives, 0..999
    QList<int> workingDays; // weekday numbers, ascending, each once

    // Quantity 0 on Monday to Friday of the date's week: what a week a plan does not hold reads as.
    static LabourWeekPlan zero(const QDate &date);
    static LabourWeekPlan fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    QByteArray toJsonText() const;

    int operativeDays() const { return quantity * int(workingDays.size()); }
    int weekendOperativeDays() const;
    // Quantity and working days as "3:1,2,3,4,5".
    QString fingerprint() const;
    bool operator==(const LabourWeekPlan &) const = default;
};

// Week plans keyed by the week key of their Monday, in the order the weeks were first put in.
class LabourWeekMap {
public:
    // Replaces the plan of the same week in its place, or appends it.
    void insert(const LabourWeekPlan &plan);
    // Drops the plan of the date's week; the others keep their order. False when there was none.
    bool remove(const QDate &date);
    const LabourWeekPlan *find(const QDate &date) const;
    bool contains(const QDate &date) const { return find(date) != nullptr; }
    const QList<LabourWeekPlan> &plans() const { return m_plans; }
    qsizetype size() const { return m_plans.size(); }
    bool isEmpty() const { return m_plans.isEmpty(); }
    QList<LabourWeekPlan>::const_iterator begin() const { return m_plans.cbegin(); }
    QList<LabourWeekPlan>::const_iterator end() const { return m_plans.cend(); }
    bool operator==(const LabourWeekMap &other) const { return m_plans == other.m_plans; }

private:
    QList<LabourWeekPlan> m_plans;
    // By the Julian day of the week's Monday: one entry per week key, as by the key's text.
    QHash<qint64, qsizetype> m_index;
};

// A role's pricing in one financial statement.
struct LabourRoleCosting {
    double hourlyRate = 0;
    double hoursPerDay = 8;
    double clientPaidValue = 0; // kept with the costing; no calculation uses it

    static LabourRoleCosting fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    LabourRoleCosting copyWith(double rate, double hours) const { return {rate, hours, clientPaidValue}; }
    bool operator==(const LabourRoleCosting &) const = default;
};

// One labour type of the project: its operational plan and, per financial statement, its priced
// commercial plan, the weeks accepted beyond it and its costing.
struct LabourRolePlan {
    QString id;
    QString name;
    LabourWeekMap weeks;
    QMap<QString, LabourWeekMap> commercialWeeks;
    QMap<QString, LabourWeekMap> commercialExtensionWeeks;
    QMap<QString, LabourRoleCosting> costings;

    // Throws LabourModelFormatError when "weeks" or "commercial_extension_weeks" has the wrong shape.
    static LabourRolePlan fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    QByteArray toJsonText() const;

    // The operational week of the date, or the zero week.
    LabourWeekPlan week(const QDate &date) const;
    // The statement's commercial weeks when the role has an entry for it (even an empty one), else
    // the operational weeks.
    const LabourWeekMap &commercialPlan(const QString &statementId) const;
    LabourWeekPlan commercialWeek(const QString &statementId, const QDate &date) const;
    // The commercial plan with the statement's extension weeks laid over it.
    LabourWeekMap forecastPlan(const QString &statementId) const;
    LabourWeekPlan forecastWeek(const QString &statementId, const QDate &date) const;
    // The statement's costing, else rate 0 at 8 hours a day.
    LabourRoleCosting costing(const QString &statementId) const;

    int commercialOperativeDays(const QString &statementId) const;
    int commercialWeekendDays(const QString &statementId) const;
    int totalOperativeDays() const;
    int totalWeekendOperativeDays() const;
    double totalHours(const QString &statementId) const;
    // Pounds, rounded once to whole pence over the whole commercial plan.
    double budget(const QString &statementId) const;
    double weekBudget(const QString &statementId, const QDate &date) const;
};

// Labour used in one week of one statement.
struct LabourActualEntry {
    QString id;
    QString statementId;
    QDate weekStart;
    QString tradeName = QStringLiteral("Labour");
    QString operativeName = QStringLiteral("Not recorded");
    double hours = 0;      // 0..1000
    double hourlyRate = 0; // 0..10000
    std::optional<QString> sourceRoleId;
    bool isAgency = false;
    QString agencyName;
    QString notes;
    std::optional<QString> teamSheetSourceKey;

    static LabourActualEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    // Pounds, hours x rate rounded to whole pence.
    double cost() const;
};

// A manual forecast for one trade in one week of one statement.
struct LabourForecastOverride {
    QString id;
    QString statementId;
    QDate weekStart;
    QString tradeName = QStringLiteral("Labour");
    int quantity = 0;          // 0..999
    double hoursPerPerson = 0; // 0..1000
    double hourlyRate = 0;     // 0..10000
    std::optional<QString> sourceRoleId;
    bool isAgency = false;
    QString agencyName;
    QString notes;

    static LabourForecastOverride fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
};

// The labour model of one project.
struct ProjectLabourModel {
    QString projectId;
    QList<LabourRolePlan> roles;
    QList<QDate> planningWeeks; // Mondays, ascending
    QList<LabourActualEntry> actualEntries;
    QList<LabourActualEntry> archivedActualEntries;
    QList<LabourForecastOverride> forecastOverrides;
    QMap<QString, QString> commercialBaselineEnds; // statement id -> week key
    QMap<QString, QString> extensionReviews;       // review key -> fingerprint
    QSet<QString> excludedTeamSheetSourceKeys;
    std::optional<Instant> updatedAt;
    std::optional<QString> commercialAllowanceStatementId;

    // Site Manager, Joiner and Labourer with nothing planned.
    static ProjectLabourModel blank(const QString &projectId);
    // Throws LabourModelFormatError on a list or map of the wrong shape; everything else is read
    // tolerantly (fallbacks, limits, skipped items).
    static ProjectLabourModel fromJson(const QJsonObject &map);
    // The stored document's text read straight into the records: exactly what fromJson gives on Qt's
    // parse of the text (text that is no JSON object reads as an empty one), the same error included,
    // without building a QJsonObject per week or entry. Safe on any thread.
    static ProjectLabourModel fromJsonText(QByteArrayView text);
    // `updated_at` is the model's time, or `now` when it has none. The object's keys come out in
    // key order and whole reals as integers; the stored text is toJsonText().
    QJsonObject toJson(const Instant &now = Instant::now()) const;
    // The stored document: compact text, each object's keys in the document's own order, quantities
    // and weekdays as integers and hours, rates, hours per day and money as reals ("8.0"). Reading
    // it back and writing again gives the same text.
    QByteArray toJsonText(const Instant &now = Instant::now()) const;

    const LabourRolePlan *roleById(const QString &roleId) const;
};

} // namespace pellorin
