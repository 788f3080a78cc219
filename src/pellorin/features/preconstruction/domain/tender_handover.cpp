/*
 * Works out what a secured tender's handover offers, stores and says. The programme choice travels
 * as its display label: the functions that offer and preselect it, the asset rows, the won record
 * and the summary all use the same text, and only programmeChoiceDatabaseValue turns it into a
 * stored value. Each function works from its arguments and changes none of them, so they can be
 * called in any order.
 */
#include "features/preconstruction/domain/tender_handover.h"

#include "core/values/en_gb_format.h"

namespace pellorin::preconstruction {

namespace tender_handover {
namespace {

// Compared as text as well as shown: handoverAssets and handoverSummary recognise the tender's own
// programme by this exact label, so they must be given the label and not the stored value.
const char *const useTender = "Use tender programme";

} // namespace
} // namespace tender_handover

using namespace tender_handover;

QStringList programmeChoices(bool programmePrepared) {
    QStringList choices;
    if (programmePrepared)
        choices << QString::fromUtf8(useTender);
    choices << QStringLiteral("Start blank") << QStringLiteral("Duplicate previous project")
            << QStringLiteral("Import programme");
    return choices;
}

// Has to return a label that programmeChoices offers for the same flag, otherwise the preselected
// choice would be absent from the list.
QString initialProgrammeChoice(bool programmePrepared) {
    return programmePrepared ? QString::fromUtf8(useTender) : QStringLiteral("Start blank");
}

QString programmeChoiceDatabaseValue(const QString &label) {
    if (label == QLatin1String("Start blank"))
        return QStringLiteral("blank");
    if (label == QLatin1String("Duplicate previous project"))
        return QStringLiteral("duplicate");
    if (label == QLatin1String("Import programme"))
        return QStringLiteral("import");
    // The tender programme's label has no test of its own and arrives here with any unknown label,
    // so a new choice needs its own test above.
    return QStringLiteral("use_tender");
}

QStringList programmesToDuplicate() {
    return {QStringLiteral("Liverpool Restaurant Rollout"), QStringLiteral("Leeds Office Fit-Out"),
            QStringLiteral("Chester Hotel Refurbishment")};
}

QList<HandoverAssetRow> handoverAssets(const QString &programmeChoice, bool labourModelPrepared) {
    return {
        {QStringLiteral("timeline"), QStringLiteral("Programme of Works"), programmeChoice == QLatin1String(useTender)},
        {QStringLiteral("group"), QStringLiteral("Operations Labour Model"), labourModelPrepared},
        {QStringLiteral("inventory_2"), QStringLiteral("Tender Procurement Schedule & quotations"), true}};
}

QString handoverNote(const QString &reason) {
    const QString trimmed = reason.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Tender secured.") : trimmed;
}

TenderRecord wonTender(const TenderRecord &tender, const HandoverEntry &entry,
                       const std::optional<QString> &planningProjectId) {
    TenderChanges changes;
    changes.status = TenderWorkStatus::won;
    changes.progress = 1.0;
    changes.plannedProjectCreated = true;
    changes.projectProgrammeChoice = entry.programmeChoice;
    if (entry.start)
        changes.proposedStartDate = entry.start->startOfDay();
    if (entry.handover)
        changes.proposedHandoverDate = entry.handover->startOfDay();
    // Each date is either set above or flagged as cleared here, never both, so an unchosen date is
    // told apart from one that was simply not mentioned.
    changes.clearProposedStartDate = !entry.start;
    changes.clearProposedHandoverDate = !entry.handover;
    changes.projectManager = entry.projectManager;
    TenderRecord won = copyWith(tender, changes);
    // Assigned on the copy directly, so an empty id replaces whatever planning project the tender
    // had.
    won.planningProjectId = planningProjectId;
    return won;
}

QString handoverSummary(const TenderRecord &tender, const HandoverEntry &entry) {
    QString text = tender.name + QStringLiteral(" has been handed over");
    text += entry.start ? QStringLiteral(" with a planned SOS of ") +
                              formatDateTimePattern(entry.start->startOfDay(), u"d MMM yyyy")
                        : QStringLiteral(" with SOS still to be confirmed");
    // The name goes in as given; with an empty one the sentence would read "and  as project
    // manager".
    text += QStringLiteral(" and ") + entry.projectManager + QStringLiteral(" as project manager. ");
    if (entry.programmeChoice == QLatin1String(useTender))
        text += QStringLiteral("The same tender Programme is now the editable live project baseline. ");
    else
        text += QStringLiteral("The project programme will ") + entry.programmeChoice.toLower() + QStringLiteral(". ");
    // Depends on the tender's own flag and not on the entry, since the labour model is not a
    // choice made at handover.
    if (tender.labourModelPrepared)
        text += QStringLiteral("The same Operations Labour Model continues in the project workspace and remains "
                               "editable. ");
    text += QStringLiteral("Tender procurement quotations remain in the live Procurement Schedule, with any missing "
                           "programme trades added automatically. Once the live programme is updated, its dates take "
                           "precedence on the Master Programme.");
    return text;
}

} // namespace pellorin::preconstruction
