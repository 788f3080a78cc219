#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// What the repository takes to add a tender without a lead and to award a won one.
namespace pellorin {

// A tender that no lead preceded.
struct ExternalTenderInput {
    QString workspaceId;
    QString name;
    QString clientName;
    double value = 0;
    std::optional<QDateTime> returnAt;
    QString status;
    double progress = 0;
    std::optional<QDate> proposedStart;
    std::optional<QDate> proposedHandover;
};

// The award details recorded when a won tender becomes a project.
struct TenderAward {
    std::optional<QDate> proposedStart;
    std::optional<QDate> proposedHandover;
    QString projectManager;
    QString programmeSource;
    QString note;
};

} // namespace pellorin
