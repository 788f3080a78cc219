#pragma once

#include "features/preconstruction/domain/tender_record.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Handing a secured tender over to delivery: the programme starting points offered and stored, what
// carries across, the award note, the tender as the page holds it once won, and the summary shown.
namespace pellorin::preconstruction {

// The starting points offered, in order: "Use tender programme" only with a prepared programme.
QStringList programmeChoices(bool programmePrepared);
QString initialProgrammeChoice(bool programmePrepared);
// The stored value of a choice; a label outside the list stores "use_tender".
QString programmeChoiceDatabaseValue(const QString &label);
// The programmes a duplicate may start from (shown only; nothing is stored or sent for them).
QStringList programmesToDuplicate();

// One line of what carries across to the project.
struct HandoverAssetRow {
    QString symbol;
    QString label;
    bool carried = false;
};
QList<HandoverAssetRow> handoverAssets(const QString &programmeChoice, bool labourModelPrepared);

// The award's note: the reason trimmed, "Tender secured." when blank.
QString handoverNote(const QString &reason);

struct HandoverEntry {
    QString reason;
    QString projectManager;
    QString programmeChoice;
    std::optional<QDate> start;
    std::optional<QDate> handover;
};

// The tender won: at full progress, its project created, with the chosen dates (an unchosen one
// cleared), manager, programme choice and planning project.
TenderRecord wonTender(const TenderRecord &tender, const HandoverEntry &entry,
                       const std::optional<QString> &planningProjectId);

// The paragraph of "Pre-start project created".
QString handoverSummary(const TenderRecord &tender, const HandoverEntry &entry);

} // namespace pellorin::preconstruction
