/*
 * Carries a transfer or contra-charge between two cost lines from form to record and on to the
 * register's rows. The three posting kinds share one form, and the functions here switch on the
 * kind and leave the changes to budgets, client values and charges to the domain's posting
 * functions. A new posting starts from cvrNewPostingForm and reaches applyCvrPosting without an
 * entry id; an amendment starts from cvrPostingFormOf and passes the id along. No state is held
 * between calls: everything is read from, or written to, the CvrRecord passed in.
 */
#include "features/cvr/presentation/cvr_page/cvr_transfer_rules.h"

#include "core/values/en_gb_format.h"
#include "features/cvr/domain/cvr_postings.h"

#include <QDateTime>

namespace pellorin::cvr {

namespace {

// The pointer leads into the record's own list, so it must not be kept across a change to
// `record.lines`. Null means that no line has the id, which callers use as the test for a removed
// line.
const CvrCostLine *cvrTransferLine(const CvrRecord &record, const QString &lineId) {
    for (const CvrCostLine &line : record.lines) {
        if (line.id == lineId) {
            return &line;
        }
    }
    return nullptr;
}

// Postings keep only line ids, so the name is looked up each time and follows a line that has been
// renamed.
QString cvrRegisterLineName(const CvrRecord &record, const QString &lineId) {
    const CvrCostLine *line = cvrTransferLine(record, lineId);
    return line ? line->description : QStringLiteral("Removed row");
}

// The instant is turned into local time before its date is taken, so an entry made near midnight
// shows the user's own day. Created on 5 March 2025 with the note "Scaffold" it reads "05 Mar 2025
// · Scaffold"; with an empty note the date stands alone.
QString cvrRegisterDate(const Instant &created, const QString &note) {
    QString text =
        created.isValid() ? formatDatePattern(created.toDateTime().toLocalTime().date(), u"dd MMM yyyy") : QString();
    if (!note.isEmpty()) {
        text += QStringLiteral(" · ") + note;
    }
    return text;
}

// The budget transfer's two lines follow their revised budgets unless their forecast is overridden.
void cvrRefreshTransferForecasts(CvrRecord &record, const CvrPostingForm &form) {
    // Runs after the posting has changed the lines, because the suggestion is worked out from each
    // line as it now stands. The loop takes a mutable reference; a copy would lose the new
    // forecast.
    for (CvrCostLine &line : record.lines) {
        if ((line.id == form.firstLineId || line.id == form.secondLineId) && !line.forecastManualOverride) {
            line.forecastToComplete = suggestedCvrForecastToComplete(line);
        }
    }
}

} // namespace

CvrPostingTexts cvrPostingTexts(CvrPostingKind kind, bool amending) {
    // There is no default label, so a compiler with switch warnings on can point here when a kind
    // is added. The contra case breaks out to the return below the switch, which gives every path
    // a result.
    switch (kind) {
    case CvrPostingKind::budget:
        // The strings fill CvrPostingTexts by position, and all its fields are QString, so two
        // swapped entries would still compile. Amending changes only the title and the confirm
        // button.
        return {amending ? QStringLiteral("Amend cost-budget transfer")
                         : QStringLiteral("Transfer budget between cost lines"),
                QStringLiteral("From"),
                QStringLiteral("To"),
                QStringLiteral("Transfer amount"),
                QStringLiteral("The source and destination budgets move by equal amounts, so the overall CVR budget "
                               "remains unchanged."),
                amending ? QStringLiteral("Save changes") : QStringLiteral("Post transfer"),
                QStringLiteral("Choose two different cost lines and enter an amount above zero.")};
    case CvrPostingKind::income:
        return {
            amending ? QStringLiteral("Amend client-value transfer")
                     : QStringLiteral("Transfer client value between CVR lines"),
            QStringLiteral("Move value from"),
            QStringLiteral("Move value to"),
            QStringLiteral("Transfer amount"),
            QStringLiteral("The two row values move by equal amounts. Total project client value remains unchanged."),
            amending ? QStringLiteral("Save changes") : QStringLiteral("Post income transfer"),
            QStringLiteral("Choose two different lines and an amount above zero.")};
    case CvrPostingKind::contra: break;
    }
    return {amending ? QStringLiteral("Amend contractor contra-charge")
                     : QStringLiteral("Post a contractor contra-charge"),
            QStringLiteral("Responsible contractor / cost line"),
            QStringLiteral("Affected contractor / cost line"),
            QStringLiteral("Contra-charge amount"),
            QStringLiteral("Agreed charges add the cost to the affected line and credit the responsible line. The "
                           "overall project forecast does not change."),
            amending ? QStringLiteral("Save changes") : QStringLiteral("Post contra-charge"),
            QStringLiteral("Choose two different lines and an amount above zero.")};
}

std::optional<CvrPostingForm> cvrNewPostingForm(const CvrRecord &record) {
    // Guards the at(0) and at(1) below, which need two lines to exist.
    if (record.lines.size() < 2) {
        return std::nullopt;
    }
    // Amount and status are left at the form's defaults, 0 and pending, so the user still has to
    // enter an amount.
    CvrPostingForm form;
    form.firstLineId = record.lines.at(0).id;
    form.secondLineId = record.lines.at(1).id;
    return form;
}

std::optional<CvrPostingForm> cvrPostingFormOf(const CvrRecord &record, CvrPostingKind kind, const QString &entryId) {
    // Contra-charges are a separate type in a separate list, so they are searched first; after
    // this branch only the two transfer kinds remain and anything that is not budget is income.
    if (kind == CvrPostingKind::contra) {
        for (const CvrContraCharge &charge : record.contraCharges) {
            if (charge.id == entryId) {
                // Filled by position: the responsible line becomes the first line and the affected
                // line the second, the same order in which applyCvrPosting hands them back.
                return CvrPostingForm{charge.responsibleLineId, charge.affectedLineId, charge.amount, charge.note,
                                      charge.status};
            }
        }
        return std::nullopt;
    }
    const QList<CvrTransfer> &list = kind == CvrPostingKind::budget ? record.transfers : record.incomeTransfers;
    for (const CvrTransfer &transfer : list) {
        if (transfer.id == entryId) {
            // A transfer has no status. Pending only fills the field, and applyCvrPosting does not
            // pass it on for the transfer kinds.
            return CvrPostingForm{transfer.fromLineId, transfer.toLineId, transfer.amount, transfer.note,
                                  CvrContraChargeStatus::pending};
        }
    }
    return std::nullopt;
}

bool applyCvrPosting(CvrRecord &record, CvrPostingKind kind, const std::optional<QString> &entryId,
                     const CvrPostingForm &form) {
    switch (kind) {
    case CvrPostingKind::budget: {
        // An entry id chooses the update function and its absence the post function; the remaining
        // arguments are the same, so both take the form as it stands.
        const bool applied =
            entryId
                ? updateCvrBudgetTransfer(record, *entryId, form.firstLineId, form.secondLineId, form.amount, form.note)
                : postCvrBudgetTransfer(record, form.firstLineId, form.secondLineId, form.amount, form.note);
        // A refused posting must leave the forecasts alone, so they are refreshed only once the
        // budgets have moved.
        if (applied) {
            cvrRefreshTransferForecasts(record, form);
        }
        return applied;
    }
    case CvrPostingKind::income:
        return entryId ? updateCvrIncomeTransfer(record, *entryId, form.firstLineId, form.secondLineId, form.amount,
                                                 form.note)
                       : postCvrIncomeTransfer(record, form.firstLineId, form.secondLineId, form.amount, form.note);
    case CvrPostingKind::contra: break;
    }
    // Contra-charges alone carry the status, and it goes before the amount in the argument list.
    return entryId
               ? updateCvrContraCharge(record, *entryId, form.firstLineId, form.secondLineId, form.status, form.amount,
                                       form.note)
               : postCvrContraCharge(record, form.firstLineId, form.secondLineId, form.status, form.amount, form.note);
}

bool removeCvrPosting(CvrRecord &record, CvrPostingKind kind, const QString &entryId) {
    // The kind picks which removal is called, so it has to come from the same register row as the
    // entry id.
    switch (kind) {
    case CvrPostingKind::budget: return removeCvrBudgetTransfer(record, entryId);
    case CvrPostingKind::income: return removeCvrIncomeTransfer(record, entryId);
    case CvrPostingKind::contra: break;
    }
    return removeCvrContraCharge(record, entryId);
}

QString cvrLineSectionName(const CvrRecord &record, const CvrCostLine &line) {
    // A custom section takes precedence over the built-in one; without it the built-in section's
    // key is looked up, so a name stored in the record's sections is used for either.
    const QString key = line.customSectionId ? *line.customSectionId : cvrSectionKey(line.section);
    for (const CvrSectionDefinition &section : record.sections) {
        if (section.id == key) {
            return section.name;
        }
    }
    // Reached when the record defines no section with that key. A line whose custom section has
    // gone is therefore shown under its built-in section's display name.
    return cvrSectionDisplayName(line.section);
}

QList<CvrLineChoice> cvrLineChoices(const CvrRecord &record) {
    QList<CvrLineChoice> choices;
    for (const CvrCostLine &line : record.lines) {
        // A line "Groundworks" in a section named "Substructure" is offered as "Substructure ·
        // Groundworks". The id travels with the label because labels can repeat.
        choices.append({line.id, cvrLineSectionName(record, line) + QStringLiteral(" · ") + line.description});
    }
    return choices;
}

qsizetype cvrPostingCount(const CvrRecord &record) {
    // Equals the number of rows cvrTransferRegisterRows gives, since that adds one row for each
    // entry of these three lists, including entries whose lines have gone.
    return record.transfers.size() + record.incomeTransfers.size() + record.contraCharges.size();
}

QList<CvrRegisterRow> cvrTransferRegisterRows(const CvrRecord &record) {
    QList<CvrRegisterRow> rows;
    // Shared by the two transfer lists, which differ only in kind, title prefix and deletion
    // label. It appends to `rows`, so the order of the calls below is the order of the register.
    const auto transfers = [&](const QList<CvrTransfer> &list, CvrPostingKind kind, const QString &prefix,
                               const QString &label) {
        // Walks from the end to put the last entry first: three entries are visited as 2, 1, 0.
        // The index is signed, so an empty list starts at -1 and the loop does not run.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            const CvrTransfer &transfer = list.at(i);
            CvrRegisterRow row;
            row.kind = kind;
            row.entryId = transfer.id;
            row.title = prefix + cvrRegisterLineName(record, transfer.fromLineId) + QStringLiteral(" → ") +
                        cvrRegisterLineName(record, transfer.toLineId);
            row.subtitle = cvrRegisterDate(transfer.createdAt, transfer.note);
            row.amount = transfer.amount;
            // Both lines must still exist, because deleting an entry reverses its amount on both
            // of them.
            row.deletable = cvrTransferLine(record, transfer.fromLineId) && cvrTransferLine(record, transfer.toLineId);
            row.deletionLabel = label;
            rows.append(row);
        }
    };
    transfers(record.incomeTransfers, CvrPostingKind::income, QStringLiteral("Client value · "),
              QStringLiteral("This client-value transfer"));
    transfers(record.transfers, CvrPostingKind::budget, QStringLiteral("Cost budget · "),
              QStringLiteral("This cost-budget transfer"));
    for (qsizetype i = record.contraCharges.size() - 1; i >= 0; --i) {
        const CvrContraCharge &charge = record.contraCharges.at(i);
        CvrRegisterRow row;
        row.kind = CvrPostingKind::contra;
        row.entryId = charge.id;
        row.title = QStringLiteral("Contra-charge · ") + cvrRegisterLineName(record, charge.responsibleLineId) +
                    QStringLiteral(" → ") + cvrRegisterLineName(record, charge.affectedLineId);
        // Set before the subtitle, which reads it to choose its first word. Transfer rows keep the
        // default false.
        row.agreed = charge.status == CvrContraChargeStatus::agreed;
        // An agreed charge created on 5 March 2025 with the note "Damage" reads "agreed · 05 Mar
        // 2025 · Damage".
        row.subtitle = (row.agreed ? QStringLiteral("agreed") : QStringLiteral("pending")) + QStringLiteral(" · ") +
                       cvrRegisterDate(charge.createdAt, charge.note);
        row.amount = charge.amount;
        row.deletable =
            cvrTransferLine(record, charge.responsibleLineId) && cvrTransferLine(record, charge.affectedLineId);
        row.deletionLabel = QStringLiteral("This contra-charge");
        rows.append(row);
    }
    return rows;
}

// The label opens the sentence, so it has to be a capitalised phrase such as the rows' "This
// contra-charge".
QString cvrDeleteTransferText(const QString &deletionLabel) {
    return deletionLabel +
           QStringLiteral(" will be removed and both affected CVR rows will be reversed automatically.");
}

} // namespace pellorin::cvr
