#pragma once

#include "model/commercial/domain/cvr_record.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::cvr {

// The local postings between two lines of the live record: budget transfers, client value
// transfers and contra-charges. Pure: the texts and forms of their dialogs, applying a confirmed
// form through the model's postings, and the rows of the register.

enum class CvrPostingKind { budget, income, contra };

// The working values of a posting dialog.
struct CvrPostingForm {
    QString firstLineId;  // from, or the responsible line
    QString secondLineId; // to, or the affected line
    double amount = 0;
    QString note;
    CvrContraChargeStatus status = CvrContraChargeStatus::pending;
    bool operator==(const CvrPostingForm &) const = default;
};

struct CvrPostingTexts {
    QString title;
    QString firstPicker;
    QString secondPicker;
    QString amountLabel;
    QString explanation;
    QString confirm;
    QString refusal;
};
CvrPostingTexts cvrPostingTexts(CvrPostingKind kind, bool amending);

// A new form starts on the record's first and second lines with no amount; an amended entry's form
// holds that entry's values. None for a new form on a record of fewer than two lines.
std::optional<CvrPostingForm> cvrNewPostingForm(const CvrRecord &record);
// The entry of that kind and id as a form; none when the record has no such entry.
std::optional<CvrPostingForm> cvrPostingFormOf(const CvrRecord &record, CvrPostingKind kind, const QString &entryId);

// Posts a new entry (no `entryId`) or rewrites that entry through the model's postings; answers
// whether the record changed. After a budget transfer the forecasts to complete of the form's two
// lines follow their revised budgets unless overridden.
bool applyCvrPosting(CvrRecord &record, CvrPostingKind kind, const std::optional<QString> &entryId,
                     const CvrPostingForm &form);
// Takes the entry back and removes it; false (nothing changed) when a line of it has gone.
bool removeCvrPosting(CvrRecord &record, CvrPostingKind kind, const QString &entryId);

// The section name a line picker shows before the line's description.
QString cvrLineSectionName(const CvrRecord &record, const CvrCostLine &line);
// "Section · description", for every line in record order.
struct CvrLineChoice {
    QString id;
    QString label;
};
QList<CvrLineChoice> cvrLineChoices(const CvrRecord &record);

// The number of postings of every kind, for "Review existing transfers".
qsizetype cvrPostingCount(const CvrRecord &record);

// One row of the register: client value transfers, then budget transfers, then contra-charges,
// each newest first. A row whose line has gone reads "Removed row" and cannot be deleted.
struct CvrRegisterRow {
    CvrPostingKind kind = CvrPostingKind::budget;
    QString entryId;
    QString title;
    QString subtitle;
    double amount = 0;
    bool agreed = false;
    bool deletable = true;
    QString deletionLabel;
};
QList<CvrRegisterRow> cvrTransferRegisterRows(const CvrRecord &record);
// "This cost-budget transfer will be removed and both affected CVR rows will be reversed automatically."
QString cvrDeleteTransferText(const QString &deletionLabel);

} // namespace pellorin::cvr
