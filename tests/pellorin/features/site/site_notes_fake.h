/*
 * Builds a site::SiteNotesPort whose callbacks write to a shared SiteNotesFakeState, so a test can
 * drive code that uses the port and then see which calls came, in what order and with which
 * records. The create, update and delete coroutines first note the call, then throw an AppError if
 * their flag is set, and only then touch the lists. So `calls` holds attempts, while `created`,
 * `updated` and `deleted` hold what went through. A helper at the end answers a dialog from a
 * timer, for code that opens one while the test is still waiting inside the call.
 */
#pragma once

// A recording stand-in for the site notes port: writes land in lists, failures are switched on per
// call, and the records it holds answer as the project's.

#include "features/site/data/site_notes_port.h"

#include "site_fakes.h"

#include <QStringList>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace pellorin::testing {

struct SiteNotesFakeState {
    QList<ProjectActionItem> created;
    QList<ProjectActionItem> updated;
    QStringList deleted;
    QStringList calls;
    QList<ProjectFinancialStatement> statements{ProjectFinancialStatement{QStringLiteral("main-works")}};
    bool online = true;
    bool failCreate = false;
    // With {2} and three creates, the first and third are kept and the second throws.
    QList<int> failCreateCalls; // the creates (counted from 1) that fail
    int createCalls = 0;
    bool failUpdate = false;
    bool failDelete = false;
    bool failAppend = false;
    bool failPdf = false;
    int refreshes = 0; // the writes that told the project's readers, as the records store does
    int logged = 0;
    QStringList logEntries; // "file name | reference | report type | title"
};

inline QCoro::Task<ProjectActionItem> fakeCreate(std::shared_ptr<SiteNotesFakeState> state, ProjectActionItem record) {
    state->calls << QStringLiteral("create");
    // Raised before the check and for refused creates too, so the numbers in failCreateCalls count
    // attempts, not kept records.
    ++state->createCalls;
    if (state->failCreate || state->failCreateCalls.contains(state->createCalls)) {
        // Thrown inside the coroutine, so the task holds it and the caller meets it on awaiting,
        // not on calling.
        throw AppError(QStringLiteral("refused"));
    }
    state->created << record;
    ++state->refreshes;
    co_return record;
}

inline QCoro::Task<ProjectActionItem> fakeUpdate(std::shared_ptr<SiteNotesFakeState> state, ProjectActionItem record) {
    state->calls << QStringLiteral("update");
    if (state->failUpdate) {
        throw AppError(QStringLiteral("refused"));
    }
    state->updated << record;
    ++state->refreshes;
    co_return record;
}

// Serves both deleteRecord and deleteForProject, so the recorded call does not tell which of the
// two was used.
inline QCoro::Task<> fakeDelete(std::shared_ptr<SiteNotesFakeState> state, QString id) {
    state->calls << QStringLiteral("delete");
    if (state->failDelete) {
        throw AppError(QStringLiteral("offline"));
    }
    state->deleted << id;
    ++state->refreshes;
    co_return;
}

// A group goes whole or not at all, as the backend's procedure does.
inline QCoro::Task<> fakeDeleteGroup(std::shared_ptr<SiteNotesFakeState> state, QList<ProjectActionItem> records) {
    state->calls << QStringLiteral("delete group");
    // Checked before the loop, so a refused group leaves none of its ids in `deleted`.
    if (state->failDelete) {
        throw AppError(QStringLiteral("offline"));
    }
    for (const ProjectActionItem &record : records) {
        state->deleted << record.id;
    }
    // One refresh for the whole group: three records add three ids but raise the count by 1.
    ++state->refreshes;
    co_return;
}

inline QCoro::Task<bool> fakeRoute(std::shared_ptr<SiteNotesFakeState> state) { co_return state->online; }

inline QCoro::Task<QList<ProjectFinancialStatement>> fakeStatements(std::shared_ptr<SiteNotesFakeState> state) {
    // Hands out a temporary copy, so the state keeps its list for the next read.
    co_return QList<ProjectFinancialStatement>(state->statements);
}

// Has no failure flag; the text passed in tells an estimate written from one removed.
inline QCoro::Task<> fakeEstimate(std::shared_ptr<SiteNotesFakeState> state, QString call) {
    state->calls << call;
    co_return;
}

inline QCoro::Task<QString> fakeAppend(std::shared_ptr<SiteNotesFakeState> state) {
    state->calls << QStringLiteral("append");
    if (state->failAppend) {
        throw AppError(QStringLiteral("statement refused"));
    }
    co_return QStringLiteral("Variation item 4");
}

inline QCoro::Task<ProgrammeTitleDefaults> fakeDefaults() { co_return ProgrammeTitleDefaults::builtIn(); }

inline QCoro::Task<QByteArray> fakePdf(std::shared_ptr<SiteNotesFakeState> state) {
    state->calls << QStringLiteral("pdf");
    if (state->failPdf) {
        throw AppError(QStringLiteral("no fonts"));
    }
    co_return QByteArray("%PDF-1.4 fake");
}

// Adds nothing to `calls`, so a test looks for exports in logEntries, whose length `logged`
// matches.
inline QCoro::Task<> fakeLog(std::shared_ptr<SiteNotesFakeState> state, QString entry) {
    ++state->logged;
    state->logEntries << entry;
    co_return;
}

inline std::shared_ptr<site::SiteNotesPort> fakeSiteNotesPort(const std::shared_ptr<SiteNotesFakeState> &state) {
    auto port = std::make_shared<site::SiteNotesPort>();
    port->create = [state](ProjectActionItem record) { return fakeCreate(state, std::move(record)); };
    port->createWithoutResponse = [state](ProjectActionItem record) -> QCoro::Task<> {
        // The inner lambda is the coroutine and captures nothing: state and record come in as
        // parameters, which the coroutine frame keeps. A capturing coroutine lambda would read its
        // captures from the closure object, which may be gone by the time it resumes.
        return [](std::shared_ptr<SiteNotesFakeState> s, ProjectActionItem r) -> QCoro::Task<> {
            co_await fakeCreate(s, std::move(r));
        }(state, std::move(record));
    };
    port->update = [state](ProjectActionItem record) { return fakeUpdate(state, std::move(record)); };
    // Runs the same fakeUpdate, so flag, lists and counts behave as for `update` and only the
    // answer is dropped.
    port->updateWithoutResponse = [state](ProjectActionItem record) -> QCoro::Task<> {
        return [](std::shared_ptr<SiteNotesFakeState> s, ProjectActionItem r) -> QCoro::Task<> {
            co_await fakeUpdate(s, std::move(r));
        }(state, std::move(record));
    };
    port->deleteRecord = [state](QString id) { return fakeDelete(state, std::move(id)); };
    port->deleteForProject = [state](QString id, QString) { return fakeDelete(state, std::move(id)); };
    port->deleteRecordGroup = [state](QString, QList<ProjectActionItem> records) {
        return fakeDeleteGroup(state, std::move(records));
    };
    port->hasNetworkRoute = [state] { return fakeRoute(state); };
    port->financialStatements = [state](Project) { return fakeStatements(state); };
    port->upsertEstimate = [state](QString, QList<VariationResourceItem>, QString, QString, QString, QString) {
        return fakeEstimate(state, QStringLiteral("estimate"));
    };
    port->deleteEstimate = [state](QString, QString) { return fakeEstimate(state, QStringLiteral("remove estimate")); };
    port->appendPendingVariation = [state](Project, ProjectActionItem, std::optional<QString>) {
        return fakeAppend(state);
    };
    port->reportDefaults = [](std::optional<QString>) { return fakeDefaults(); };
    port->buildSiteVisitNotesPdf = [state](QList<ProjectActionItem>, ProgrammeTitleDefaults, QList<ProjectActionItem>,
                                           Project, ProjectActionItem) { return fakePdf(state); };
    port->recordPdfReportExport = [state](QByteArray, QString name, std::optional<QString>, QString, QString reference,
                                          QString type, QString title, std::optional<QString>) {
        // The order must match the one noted at logEntries, as tests compare the joined text.
        return fakeLog(state, QStringList{name, reference, type, title}.join(QStringLiteral(" | ")));
    };
    return port;
}

// Presses `button` of the dialog named `objectName` as soon as it opens.
inline void answerDialogLater(const QString &objectName, const QString &button) {
    // Call this before the code that opens the dialog: a dialog run with exec() holds its caller,
    // but its own event loop still fires this timer.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, objectName, button] {
        if (QDialog *dialog = openDialog(objectName)) {
            // Stopped before the press, because the click may run an event loop of its own in
            // which another tick would press again. deleteLater is used since the timer is still
            // in the middle of its own signal.
            poll->stop();
            poll->deleteLater();
            pressDialogButton(dialog, button);
        }
    });
    poll->start();
}

} // namespace pellorin::testing
