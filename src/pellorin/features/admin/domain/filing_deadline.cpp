/*
 * Reads stored filing deadlines strictly and words them for the list and the editor. A row either
 * becomes a complete FilingDeadline or throws at its first unreadable column, so the wording
 * functions can rely on a valid due date. The table of kinds supplies the labels, which also serve
 * as titles when no name is typed.
 */
#include "features/admin/domain/filing_deadline.h"

#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"

#include <QJsonValue>

namespace pellorin::admin {

namespace {

// A null or a number is refused like a missing column, but an empty string passes. The column name
// goes into the error to show which one failed.
QString requiredFilingText(const QJsonObject &row, const QString &column) {
    const QJsonValue value = row.value(column);
    if (!value.isString()) {
        throw AppError(QStringLiteral("A filing deadline could not be read: its %1 is missing.").arg(column));
    }
    return value.toString();
}

} // namespace

FilingDeadline FilingDeadline::fromRow(const QJsonObject &row) {
    FilingDeadline deadline;
    deadline.id = requiredFilingText(row, QStringLiteral("id"));
    deadline.kind = requiredFilingText(row, QStringLiteral("kind"));
    deadline.title = requiredFilingText(row, QStringLiteral("title"));
    const QString due = requiredFilingText(row, QStringLiteral("due_on"));
    deadline.dueOn = QDate::fromString(due, QStringLiteral("yyyy-MM-dd"));
    // fromString gives an invalid date rather than an error, also for a day that does not exist,
    // such as "2025-02-30".
    if (!deadline.dueOn.isValid()) {
        throw AppError(QStringLiteral("A filing deadline could not be read: its due date is not a date."));
    }
    const QJsonValue complete = row.value(QStringLiteral("is_complete"));
    // Without this test toBool() would turn a missing value into false and show the deadline as
    // not completed.
    if (!complete.isBool()) {
        throw AppError(QStringLiteral("A filing deadline could not be read: its is_complete is missing."));
    }
    deadline.isComplete = complete.toBool();
    return deadline;
}

QDate FilingDeadline::remindOn() const { return filingReminderDate(dueOn); }

const QList<FilingKind> &filingKinds() {
    static const QList<FilingKind> kinds{
        {QStringLiteral("vat_return"), QStringLiteral("VAT return")},
        {QStringLiteral("vat_payment"), QStringLiteral("VAT payment")},
        {QStringLiteral("corporation_tax_payment"), QStringLiteral("Corporation Tax payment")},
        {QStringLiteral("company_tax_return"), QStringLiteral("Company Tax Return")},
        {QStringLiteral("confirmation_statement"), QStringLiteral("Confirmation statement")},
        {QStringLiteral("annual_accounts"), QStringLiteral("Annual accounts")},
        {QStringLiteral("other"), QStringLiteral("Other deadline")},
    };
    return kinds;
}

QString filingKindLabel(const QString &key) {
    for (const FilingKind &kind : filingKinds()) {
        if (kind.key == key) {
            return kind.label;
        }
    }
    return key;
}

// Month and year ends are crossed by the calendar: 7 Jan 2025 gives 24 Dec 2024.
QDate filingReminderDate(const QDate &dueOn) { return dueOn.addDays(-14); }

QString filingDate(const QDate &date) { return formatDatePattern(date, u"d MMM yyyy"); }

QString filingDeadlineLine(const FilingDeadline &deadline, const QDate &today) {
    QString status;
    // Completion is tested first, so a deadline completed late never reads "Overdue". One due
    // today is not overdue yet.
    if (deadline.isComplete) {
        status = QStringLiteral("Completed");
    } else if (deadline.dueOn < today) {
        status = QStringLiteral("Overdue");
    } else {
        status = QStringLiteral("Reminder date ") + filingDate(deadline.remindOn());
    }
    return QStringLiteral("Due ") + filingDate(deadline.dueOn) + QStringLiteral(" \u2022 ") + status;
}

QString filingTitleToStore(const QString &name, const QString &kind) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? filingKindLabel(kind) : trimmed;
}

QString filingNameAfterKindChange(const QString &name, const QString &previousKind) {
    // Clearing the label lets filingTitleToStore fill in the new kind's: "VAT return" moved to
    // "other" becomes blank and is stored as "Other deadline". A name that differs at all, even by
    // a space, counts as typed.
    return name == filingKindLabel(previousKind) ? QString() : name;
}

} // namespace pellorin::admin
