#pragma once

#include "core/session/access_records.h"
#include "model/preconstruction/domain/preconstruction_programme.h"
#include "model/preconstruction/domain/tender_workflow_patch.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the master programme's add, edit and archive dialogs hand back, and the checked writes made
// from them. A refusal is the message the page shows; nothing is written then.
namespace pellorin {

// A tender value as typed: "," and "£" dropped, then a decimal number ("1.2m" is not one).
std::optional<double> readTenderValue(const QString &text);
// A duration in weeks as typed: a whole number held within 1..26, 4 when it does not read.
int readDurationWeeks(const QString &text);
// `current` moved to `day`, keeping its hour and minute (local).
QDateTime withPickedDay(const QDateTime &current, const QDate &day);

struct AddTenderEntry {
    QString name;
    QString client;
    QString value;
    QDateTime returnAt;
    std::optional<QDate> start;
    std::optional<QDate> handover;

    // Empty texts; the return 28 calendar days after `now`, at 12:00.
    static AddTenderEntry initial(const QDateTime &now);
};

// The new tender as the repository takes it.
struct AddTenderWrite {
    QString workspaceId;
    QString name;
    QString client;
    double value = 0;
    QDateTime returnAt;
    std::optional<QDate> start;
    std::optional<QDate> handover;
};

std::variant<QString, AddTenderWrite> checkAddTender(const AddTenderEntry &entry, const QString &workspaceId);

struct EditProgrammeEntry {
    QString scope;
    std::optional<QString> estimatorMemberId;
    QString duration;
    QDateTime returnAt;
    std::optional<QDate> start;
    std::optional<QDate> handover;

    // What the dialog opens with for `row`, given the estimators it offers.
    static EditProgrammeEntry initial(const PreconstructionProgrammeRow &row, const QList<WorkspaceMember> &estimators);
};

// The workspace's members that may lead an estimate, in the given order.
QList<WorkspaceMember> programmeEstimators(const QList<WorkspaceMember> &members);

struct EditProgrammeWrite {
    QString tenderId;
    QJsonObject fields; // the four tender columns
    TenderWorkflowPatch workflow;
    QString eventType;
    QString summary;
};

std::variant<QString, EditProgrammeWrite> checkProgrammeEdit(const PreconstructionProgrammeRow &row,
                                                             const EditProgrammeEntry &entry,
                                                             const QList<WorkspaceMember> &estimators);

struct ArchiveTenderWrite {
    QString tenderId;
    QString status; // "lost" or "withdrawn"
    QString note;
};

// The note trimmed; a blank one says what happened.
ArchiveTenderWrite archiveTenderWrite(const PreconstructionProgrammeRow &row, const QString &outcome,
                                      const QString &note);

} // namespace pellorin
