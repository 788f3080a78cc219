#pragma once

#include "model/programme/domain/team_sheet_assignment.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::team_plan {

// The team sheet's week uploads, one at a time. A list that waits behind the running upload is
// replaced by a newer list of the same week, so the stored week always ends as the latest list
// whatever order the backend answers in. It is shared by the page and its uploads: a list queued
// when the page closes is still stored.
namespace detail {
// How one queued list ended; told once.
class TeamSheetSaveOutcome : public QObject {
    Q_OBJECT

public:
    void finish(std::optional<QString> failure);
    QCoro::Task<std::optional<QString>> finished();

Q_SIGNALS:
    void finishedNow();

private:
    bool m_done = false;
    std::optional<QString> m_failure;
};
} // namespace detail

class TeamSheetSaveQueue : public std::enable_shared_from_this<TeamSheetSaveQueue> {
public:
    using Upload = std::function<QCoro::Task<>(QList<TeamSheetAssignment>, QDate, QString)>;

    explicit TeamSheetSaveQueue(Upload upload) : m_upload(std::move(upload)) { }

    // Stores `rows` as the week of `monday`. Answers when they, or a newer list of the week that
    // replaced them while waiting, were stored: none on success, else the failure's text.
    QCoro::Task<std::optional<QString>> store(QList<TeamSheetAssignment> rows, QDate monday, QString workspaceId);
    // An upload is running or waiting.
    bool busy() const { return m_running || !m_waiting.empty(); }

private:
    using Outcome = detail::TeamSheetSaveOutcome;
    struct Waiting {
        QList<TeamSheetAssignment> rows;
        QDate monday;
        QString workspaceId;
        QList<std::shared_ptr<Outcome>> outcomes;
    };
    static QCoro::Task<> drain(std::shared_ptr<TeamSheetSaveQueue> queue);

    Upload m_upload;
    QList<Waiting> m_waiting;
    bool m_running = false;
};

} // namespace pellorin::team_plan
