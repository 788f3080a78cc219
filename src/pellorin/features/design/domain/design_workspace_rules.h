#pragma once

#include "model/records/domain/design_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pellorin::design {

// How the design workspace names a record kind: "Responsibility" and "Deliverable" for the two
// register kinds people add most, every other kind by its own label.
QString designKindDisplayLabel(DesignRecordKind kind);

// What narrows the register on the design workspace page. `viewFilter` is "All", "Outstanding" or
// "Overdue"; the search text is used as typed (not trimmed).
struct DesignRegisterView {
    bool issuedOnly = false;
    QString searchText;
    std::optional<DesignRecordKind> kind;
    std::optional<DesignStage> stage;
    QString viewFilter = QStringLiteral("All");
};

// The text a search looks in: title, package, reference, owner, current update, the kind's own label
// and the stage label (empty without a stage), joined by single spaces.
QString designSearchText(const DesignRecord &record);

// The records of `shown` that the view keeps, in register order.
QList<DesignRecord> visibleDesignRecords(const QList<DesignRecord> &shown, const DesignRegisterView &view,
                                         const QDateTime &now);

// "1 record", "0 records", "2 records".
QString designRecordCountText(qsizetype count);

// The heading above a stage's first row: "RIBA Stage " and the label, or "Stage not assigned".
QString designStageHeading(const std::optional<DesignStage> &stage);

// The address an evidence text links to: trimmed, strictly parsed, "https" or "http" with a host.
// Anything else is shown as text and never opened.
std::optional<QUrl> designEvidenceLink(const QString &evidence);

// The record rebuilt through its JSON form with `changes` laid over it and its version kept, as the
// register's row actions save it. Throws when a change makes the row unreadable.
DesignRecord designRecordWithChanges(const DesignRecord &record, const QJsonObject &changes);

// Why a status change from a register row may not be saved: the record's first broken rule followed
// by " Use Edit / review to add the missing information.", or none when it may.
std::optional<QString> designStatusChangeProblem(const DesignRecord &record, DesignRecordStatus status);

} // namespace pellorin::design
