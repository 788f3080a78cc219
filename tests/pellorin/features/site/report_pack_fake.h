/*
 * Fills a site::ReportPackServices with lambdas that share one ReportPackFakeState: a test sets
 * data and flags on the state, runs the code that uses the services, then reads back what reached
 * them. Where a lambda starts a coroutine that needs the state, it hands over its own shared
 * pointer, so the state lives as long as the coroutine does. The PDF builders go through one
 * function, which keeps their order and a chosen refusal in one place. The notes port inside comes
 * from the site notes fake with two callbacks replaced, so notes PDFs and export records join the
 * same call list.
 */
#pragma once

// A recording stand-in for the report pack's services: builders answer named bytes, the pack store,
// save panel, log and snapshot keep what they were given, and each can be made to fail.

#include "features/site/data/report_pack_service.h"

#include "site_notes_fake.h"

#include <QStringList>

#include <memory>

namespace pellorin::testing {

// The lambdas read this at the time of each call, so a flag changed after the services were built
// takes effect on the next call.
struct ReportPackFakeState {
    // Backs the notes port except for the site visit PDF and the export record, which report to
    // this struct instead. Through these services notes->calls therefore gets no "pdf" and
    // notes->logged stays at 0.
    std::shared_ptr<SiteNotesFakeState> notes = std::make_shared<SiteNotesFakeState>();
    QList<ProgrammeTask> programmeRows;
    QList<site::SiteCaptureGroup> diaryGroups;
    QList<site::SiteCaptureGroup> snagGroups;
    QList<ReportExportLogEntry> exportLog;
    bool packsAvailable = true;
    bool failCreatePack = false;
    bool failLog = false;
    bool cancelSave = false;
    bool answerQuestionnaire = true;
    bool failPreview = false;
    // Compared with the whole name, so a titled builder needs its title too: "diary Week 9"
    // refuses the diary group of that title, while "diary" alone refuses none.
    QString failingBuilder; // "programme", "progress", "photo-log" …
    // A refused build or pack still leaves its entry, as it is added before the failure check; a
    // refused log or a cancelled save leaves none.
    QStringList calls;      // in order: "build:<what>", "createPack", "log:<file>", "snapshot:<a>/<p>", "save:<name>"
    QList<QList<reports::ClientReportPackFile>> packs;
    // Holds the arguments of the last pack only, while `packs` gains one entry for each pack made.
    QStringList packArguments; // project | visit | title | week label | workspace
    QByteArray savedBytes;
    QString savedType;
    QStringList copied;
    QStringList shared;
    int previews = 0;
};

// The bytes name their builder, so the files of a pack can be told apart by content: "photo-log"
// records "build:photo-log" and answers "%PDF-photo-log".
inline QCoro::Task<QByteArray> fakePackPdf(std::shared_ptr<ReportPackFakeState> state, QString what) {
    state->calls << QStringLiteral("build:") + what;
    if (state->failingBuilder == what) {
        throw AppError(what + QStringLiteral(" refused"));
    }
    co_return QByteArray("%PDF-") + what.toUtf8();
}

inline QCoro::Task<std::optional<QByteArray>> fakeProgrammePdf(std::shared_ptr<ReportPackFakeState> state) {
    // Returns before the builder is reached, so an empty programme leaves no "build:programme" in
    // the calls and does not meet failingBuilder.
    if (state->programmeRows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return co_await fakePackPdf(state, QStringLiteral("programme"));
}

inline QCoro::Task<QString> fakeCreatePack(std::shared_ptr<ReportPackFakeState> state,
                                           QList<reports::ClientReportPackFile> files, QStringList arguments) {
    state->calls << QStringLiteral("createPack");
    if (state->failCreatePack) {
        throw AppError(QStringLiteral("storage refused"));
    }
    state->packs << files;
    state->packArguments = arguments;
    // The same answer for each pack; a test that makes two tells them apart by `packs`.
    co_return QStringLiteral("tok/1");
}

inline QCoro::Task<> fakePackLog(std::shared_ptr<ReportPackFakeState> state, QString fileName) {
    if (state->failLog) {
        throw AppError(QStringLiteral("log is full"));
    }
    state->calls << QStringLiteral("log:") + fileName;
    co_return;
}

inline QCoro::Task<> fakeSnapshot(std::shared_ptr<ReportPackFakeState> state, int actual, int planned) {
    // Actual comes first: 40 done against 55 planned is recorded as "snapshot:40/55".
    state->calls << QStringLiteral("snapshot:%1/%2").arg(actual).arg(planned);
    co_return;
}

inline QCoro::Task<bool> fakeSave(std::shared_ptr<ReportPackFakeState> state, QByteArray bytes, QString name,
                                  QString type) {
    // Leaves before anything is kept, so savedBytes and savedType still hold the save before it,
    // if there was one.
    if (state->cancelSave) {
        co_return false;
    }
    state->calls << QStringLiteral("save:") + name;
    state->savedBytes = bytes;
    state->savedType = type;
    co_return true;
}

inline QCoro::Task<std::optional<reports::ProgressReportPack>>
fakeQuestionnaire(std::shared_ptr<ReportPackFakeState> state, reports::ProgressReportPack pack) {
    if (!state->answerQuestionnaire) {
        co_return std::nullopt;
    }
    // Only the summary changes, so finding this text further on shows that the answered pack was
    // used and not the one passed in.
    pack.summary = QStringLiteral("Edited summary");
    co_return pack;
}

inline QCoro::Task<> fakePreview(std::shared_ptr<ReportPackFakeState> state) {
    if (state->failPreview) {
        throw AppError(QStringLiteral("no fonts"));
    }
    // Counts the previews that went through; a refused one has already thrown.
    ++state->previews;
    co_return;
}

// Never suspends, so the task is finished by the time the caller gets it. T follows the argument,
// which is why an empty answer is passed as std::optional<QString>() and not as std::nullopt.
template<typename T>
QCoro::Task<T> readyValue(T value) {
    co_return value;
}

inline std::shared_ptr<site::ReportPackServices>
fakeReportPackServices(const std::shared_ptr<ReportPackFakeState> &state) {
    auto services = std::make_shared<site::ReportPackServices>();
    // Has to come before the two assignments below, which replace callbacks on the port made here.
    services->notes = fakeSiteNotesPort(state->notes);
    services->notes->buildSiteVisitNotesPdf = [state](QList<ProjectActionItem>, ProgrammeTitleDefaults,
                                                      QList<ProjectActionItem>, Project, ProjectActionItem) {
        return fakePackPdf(state, QStringLiteral("site-notes"));
    };
    services->notes->recordPdfReportExport = [state](QByteArray, QString name, std::optional<QString>, QString, QString,
                                                     QString, QString,
                                                     std::optional<QString>) { return fakePackLog(state, name); };
    services->visitProgrammeRows = [state](Project, ProjectActionItem, QList<ProjectActionItem>) {
        return state->programmeRows;
    };
    services->programmePdf = [state](QWidget *, Project, ProjectActionItem, QList<ProjectActionItem>) {
        return fakeProgrammePdf(state);
    };
    services->programmeStateJson = [](QString) { return readyValue(std::optional<QString>()); };
    services->diaryGroups = [state](QList<ProjectActionItem>) { return state->diaryGroups; };
    // No survey groups unless a test puts its own callback here; surveyPdf below answers for
    // those.
    services->surveyGroups = [](QList<ProjectActionItem>) { return QList<site::SiteCaptureGroup>(); };
    services->snagGroups = [state](QList<ProjectActionItem>) { return state->snagGroups; };
    services->diaryTitle = [](site::SiteCaptureGroup group) { return group.title; };
    services->snagTitle = services->diaryTitle;
    services->snagDrawingChoices = [](QList<ProjectActionItem>) { return QList<ProjectActionItem>(); };
    services->surveyDrawingChoices = services->snagDrawingChoices;
    services->diaryPdf = [state](QList<ProjectActionItem>, Project, QString title) {
        return fakePackPdf(state, QStringLiteral("diary ") + title);
    };
    services->surveyPdf = [state](QList<ProjectActionItem>, Project, QList<ProjectActionItem>, QString title) {
        return fakePackPdf(state, QStringLiteral("survey ") + title);
    };
    services->snagPdf = [state](QList<ProjectActionItem>, Project, QList<ProjectActionItem>, QString title) {
        return fakePackPdf(state, QStringLiteral("snag ") + title);
    };
    services->photoLogPdf = [state](Project, QList<site::PhotoLogEntry>, ProjectActionItem) {
        return fakePackPdf(state, QStringLiteral("photo-log"));
    };
    services->progressPdf = [state](reports::ProgressReportPack) {
        return fakePackPdf(state, QStringLiteral("progress"));
    };
    services->previewProgress = [state](reports::ProgressReportPack) { return fakePreview(state); };
    services->questionnaire = [state](QWidget *, reports::ProgressReportPack pack) {
        return fakeQuestionnaire(state, std::move(pack));
    };
    services->saveProgressSnapshot = [state](int actual, int planned, QString, QDateTime) {
        return fakeSnapshot(state, actual, planned);
    };
    services->exportLog = [state](QString) { return readyValue(state->exportLog); };
    services->packsAvailable = [state] { return readyValue(state->packsAvailable); };
    services->createPack = [state](QList<reports::ClientReportPackFile> files, QString project, QString visit,
                                   QString title, QString week, QString workspace) {
        // This order is the one packArguments is read in, so the two must change together.
        return fakeCreatePack(state, std::move(files), QStringList{project, visit, title, week, workspace});
    };
    services->backendAddress = QUrl(QStringLiteral("http://127.0.0.1:24321"));
    services->saveFile = [state](QByteArray bytes, QString name, QString type) {
        return fakeSave(state, std::move(bytes), std::move(name), std::move(type));
    };
    services->copyToClipboard = [state](QString text) {
        state->copied << text;
        return true;
    };
    // Keeps subject and text as one entry, "subject | text", and answers false each time; no flag
    // turns it to true.
    services->shareLink = [state](QWidget *, QString subject, QString text) {
        state->shared << subject + QStringLiteral(" | ") + text;
        return readyValue(false);
    };
    return services;
}

} // namespace pellorin::testing
