#pragma once

#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pellorin::team_plan {

// The team sheet's three small dialogs. Each answers its result on save and none on cancel; none
// stores anything.

// "Standard working hours": the day and night shift hours, each two 24-hour times.
QCoro::Task<std::optional<TeamSheetHoursSettings>> showStandardHoursDialog(QWidget *parent,
                                                                           TeamSheetHoursSettings hours);

// Days of the week for one person; only `selectable` days can change. Answers the chosen days
// (possibly none).
struct StatusDaysOptions {
    QString title;
    QString saveLabel;
    QString note;
    QString name;
    TeamSheetDaySet selectable;
    TeamSheetDaySet selected;
};
QCoro::Task<std::optional<TeamSheetDaySet>> showStatusDaysDialog(QWidget *parent, StatusDaysOptions options);

// "Holiday and sickness - " + name: the person's annual and sick leave periods. Answers the whole list
// (possibly empty).
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> showOperativeLeaveDialog(QWidget *parent, QString name,
                                                                                QList<ResourceLeavePeriod> periods);

class StandardHoursDialog : public DialogFrame {
    Q_OBJECT

public:
    StandardHoursDialog(const TeamSheetHoursSettings &hours, QWidget *parent);

    // "dayStart", "dayEnd", "nightStart", "nightEnd".
    QLineEdit *field(const QString &name) const;
    QLabel *errorOf(const QString &name) const;
    // Closes with the hours when all four times are valid; else marks those that are not.
    void save();
    std::optional<TeamSheetHoursSettings> savedHours() const { return m_saved; }

private:
    std::optional<TeamSheetHoursSettings> m_saved;
};

class StatusDaysDialog : public DialogFrame {
    Q_OBJECT

public:
    StatusDaysDialog(const StatusDaysOptions &options, QWidget *parent);

    // The chip of a day 1..7.
    QAbstractButton *chip(int day) const;
    TeamSheetDaySet selected() const { return m_selected; }

private:
    TeamSheetDaySet m_selected;
};

class OperativeLeaveDialog : public DialogFrame {
    Q_OBJECT

public:
    // Asks for a date (help text, preselected, first, last); none when cancelled. Tests answer it.
    using PickDate = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QString, QDate, QDate, QDate)>;

    OperativeLeaveDialog(QString name, QList<ResourceLeavePeriod> periods, QWidget *parent, PickDate pickDate = {});

    // The working list, earliest start first.
    const QList<ResourceLeavePeriod> &periods() const { return m_periods; }
    // The lines shown, in order.
    QStringList lineTexts() const;
    QCoro::Task<> addPeriod(bool sick);
    void removePeriod(qsizetype index);

private:
    void redraw();

    QString m_name;
    QList<ResourceLeavePeriod> m_periods;
    PickDate m_pickDate;
    QVBoxLayout *m_lines;
};

} // namespace pellorin::team_plan
