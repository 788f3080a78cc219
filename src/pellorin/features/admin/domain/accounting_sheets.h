#pragma once

#include "features/admin/domain/accounting_report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin::admin {

// One value of an accountant sheet. Amounts are pounds made from whole pence; dates stay the
// report's "yyyy-MM-dd" text (the writers decide what a date column shows); flags read "Yes" or
// "No" and RAG cells "Red", "Amber" or "Green".
struct AccountingCell {
    enum class Kind { text, amount, whole, date, flag, rag };
    Kind kind = Kind::text;
    QString text; // the text of text, date, flag and RAG cells; empty for a missing value
    double amount = 0;
    qint64 whole = 0;

    static AccountingCell ofText(const QString &text) { return AccountingCell{Kind::text, text, 0, 0}; }
    static AccountingCell ofAmount(qint64 pence) {
        return AccountingCell{Kind::amount, QString(), static_cast<double>(pence) / 100.0, 0};
    }
    static AccountingCell ofWhole(qint64 value) { return AccountingCell{Kind::whole, QString(), 0, value}; }
    // The value as its text: numbers in their plain decimal form.
    QString displayText() const;
    bool isNumber() const { return kind == Kind::amount || kind == Kind::whole; }
    friend bool operator==(const AccountingCell &, const AccountingCell &) = default;
};

struct AccountingSheet {
    QString name;
    QStringList headers;
    QList<QList<AccountingCell>> rows;
};

// The twelve sheets of the accountant exports, in their order, from the report and the number of
// customer companies the portal counted. Throws AppError when a money value is not a number.
QList<AccountingSheet> accountingSheets(const AdminAccountingReport &report, int totalWorkspaces);

} // namespace pellorin::admin
