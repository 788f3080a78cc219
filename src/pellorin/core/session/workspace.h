#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// One row of `workspaces`: the company a member works in.
struct Workspace {
    QString id;
    QString name;
    std::optional<QString> createdBy;
    std::optional<QDateTime> createdAt;

    // Throws RowTypeError when `id` or `name` is not text.
    static Workspace fromJson(const QJsonObject &row);
};

namespace workspaces {

// Candidate workspace ids from the user's membership rows (newest first): removed rows and rows
// without a workspace id are skipped; a repeated id stays.
QStringList membershipCandidates(const QJsonArray &membershipRows);

// Several candidates: the first with a live project, else the first. `liveProjectWorkspaces` is
// only consulted when there is more than one candidate.
QString chooseCandidate(const QStringList &candidates, const QSet<QString> &liveProjectWorkspaces);

// The workspace ids of the live (unarchived) project rows the user can see.
QSet<QString> liveProjectWorkspaceIds(const QJsonArray &projectRows);

// The embedded `workspaces` object of the first non-removed membership row of `chosenId`, when it
// names that workspace; none means the row must be read by id.
std::optional<QJsonObject> embeddedWorkspaceRow(const QJsonArray &membershipRows, const QString &chosenId);

} // namespace workspaces
} // namespace pellorin
