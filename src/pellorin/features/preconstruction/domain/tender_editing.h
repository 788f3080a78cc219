#pragma once

#include "features/preconstruction/domain/tender_record.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Correcting a tender's details without moving it along its workflow: "Update tender controls"
// (value, workstream, region, margin, return) and "Pre-construction project information" (site,
// contacts, project manager, anticipated dates). Each entry becomes the held copy and the stored
// columns that one tender save writes.
namespace pellorin::preconstruction {

// One tender save: the copy held once stored, the columns written, and the journal entry.
struct TenderUpdate {
    TenderRecord tender;
    QJsonObject columns;
    QString eventType;
    QString summary;
};

// An edited tender value: every "," removed, trimmed, a decimal ("£" makes it unreadable). Any
// readable value counts, zero and negatives included.
std::optional<double> readEditedTenderValue(const QString &text);

struct TenderControlsEntry {
    QString value;
    QString workstream;
    QString region;
    QString margin; // unused where the margin is not offered
    QDateTime returnAt;
};
// What "Update tender controls" opens with.
TenderControlsEntry tenderControlsDefaults(const TenderRecord &tender);
// The save, or none when the value does not read (nothing is said then). The margin is written only
// where it is offered; an emptied one writes null and clears the held margin too.
std::optional<TenderUpdate> tenderControlsUpdate(const TenderRecord &tender, const TenderControlsEntry &entry);

struct ProjectInformationEntry {
    QString siteAddress;
    QString contactName;
    QString contactPhone;
    QString contactEmail;
    QString projectManager;
    std::optional<QDate> start;
    std::optional<QDate> handover;
};
// The tender's manager when the list holds exactly that name, else "To be confirmed".
QString listedProjectManager(const TenderRecord &tender, const QStringList &managerNames);
ProjectInformationEntry projectInformationDefaults(const TenderRecord &tender, const QStringList &managerNames);
// The save, or the message when the hand-over is before the start.
std::variant<QString, TenderUpdate> projectInformationUpdate(const TenderRecord &tender,
                                                             const ProjectInformationEntry &entry);

} // namespace pellorin::preconstruction
