#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellorin::admin {

// One of the platform company's statutory due dates, as stored.
struct FilingDeadline {
    QString id;
    QString kind;
    QString title;
    QDate dueOn;
    bool isComplete = false;

    // Reads a row of "id,kind,title,due_on,is_complete": throws AppError when a column is missing,
    // of the wrong type, or the due date is not a "yyyy-MM-dd" date.
    static FilingDeadline fromRow(const QJsonObject &row);
    QDate remindOn() const;
    friend bool operator==(const FilingDeadline &, const FilingDeadline &) = default;
};

struct FilingKind {
    QString key;
    QString label;
};

// The seven kinds of deadline, in the order the editor lists them.
const QList<FilingKind> &filingKinds();
// The kind's label; the key itself for one that is not listed.
QString filingKindLabel(const QString &key);
inline constexpr auto otherFilingKind = "other";

// The calendar day 14 days before the due date.
QDate filingReminderDate(const QDate &dueOn);

// A date as the deadlines show it: "7 Jan 2025".
QString filingDate(const QDate &date);

// The row's second line: "Due <date> • <status>", the status "Completed", "Overdue" once the due
// date is before `today`, else "Reminder date <date>".
QString filingDeadlineLine(const FilingDeadline &deadline, const QDate &today);

// The title stored for a name typed in the editor: the name trimmed, or the kind's label when blank.
QString filingTitleToStore(const QString &name, const QString &kind);

// The name field after the kind changes from `previousKind`: cleared when it held exactly that
// kind's label, kept otherwise.
QString filingNameAfterKindChange(const QString &name, const QString &previousKind);

} // namespace pellorin::admin
