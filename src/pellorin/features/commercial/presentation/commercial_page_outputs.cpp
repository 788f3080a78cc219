// The statement screen's outputs on the page state: the statement PDF and the register of review
// links sent, each saved first, previewed and recorded in the report export log.

#include "features/commercial/data/commercial_issue_log_pdf.h"
#include "model/commercial/data/commercial_statement_pdf.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/commercial/domain/commercial_review_link.h"
#include "model/commercial/domain/commercial_totals.h"
#include "features/commercial/presentation/commercial_page_state.h"

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_logging.h"

#include <QPointer>

namespace pellorin::commercial {

// With no project open, the defaults are asked for without a workspace id. No member is read after
// the await, so there is no guard here; callers test their own before they go on.
QCoro::Task<ProgrammeTitleDefaults> CommercialPageState::loadCommercialDefaults() {
    const std::optional<QString> workspaceId = m_project ? m_project->workspaceId : std::nullopt;
    const std::optional<QString> text = co_await m_ports.loadDefaultsJson(workspaceId);
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

void CommercialPageState::showExportError(const std::exception &error) {
    Q_EMIT transientMessage(QStringLiteral("Export failed: ") + failureMessage(error));
}

// Saves, builds the PDF of the selected financial statement, previews it and then logs the export.
// Errors from building, previewing or logging all end in the same export message.
QCoro::Task<> CommercialPageState::previewPdf() {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    // The project and both ports are copied before the first suspension. From the PDF build
    // onwards the normal path works on locals, so preview and log entry can finish even if the
    // page state is destroyed in between.
    const Project project = *m_project;
    const auto preview = m_ports.previewPdf;
    const auto record = m_ports.recordPdfExport;
    co_await saveNow(); // reports its own failure
    if (!guard) {
        co_return;
    }
    try {
        CommercialStatementPdfRequest request;
        request.defaults = co_await loadCommercialDefaults();
        // The view below is read from m_statement, so the page state must still exist after the
        // defaults were loaded.
        if (!guard) {
            co_return;
        }
        request.project = project;
        request.statement = statementForSelectedFinancialStatement();
        // Worked out before the request is moved into the PDF builder, after which
        // request.statement can no longer be relied on. The label is needed again for the file
        // name and the log reference.
        const QString label = commercial::statementLabel(request.statement);
        // A single clock reading feeds the document, the reference and the period, so they agree
        // even around midnight. Issued on 5 March 2024, the reference ends in "05/03/2024" and the
        // period starts and ends on that day.
        const QDateTime issued = QDateTime::currentDateTime();
        request.now = issued;
        const QByteArray bytes = co_await buildCommercialStatementPdf(std::move(request));
        const QString fileName = commercialStatementPdfFileName(project, label);
        co_await preview(bytes, fileName);
        PdfReportExport pdf;
        pdf.bytes = bytes;
        pdf.fileName = fileName;
        pdf.issuedTo = project.clientName;
        pdf.projectId = project.id;
        pdf.reference =
            label + QStringLiteral(" - Financial statement - ") + issued.toString(QStringLiteral("dd/MM/yyyy"));
        pdf.reportType = QStringLiteral("Commercial");
        pdf.title = QStringLiteral("Commercial Financial Statement");
        pdf.workspaceId = project.workspaceId;
        pdf.periodStart = issued.date();
        pdf.periodEnd = issued.date();
        // Logged after the preview has completed, so a preview that throws leaves no entry in the
        // export log.
        co_await record(std::move(pdf));
    } catch (const std::exception &error) {
        if (guard) {
            showExportError(error);
        }
    }
}

// Runs the same steps as previewPdf but uses the whole statement instead of the selected view, so
// the register covers the links of all financial statements.
QCoro::Task<> CommercialPageState::previewIssueLog() {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    const Project project = *m_project;
    const auto preview = m_ports.previewPdf;
    const auto record = m_ports.recordPdfExport;
    co_await saveNow();
    if (!guard) {
        co_return;
    }
    try {
        CommercialIssueLogPdfRequest request;
        request.defaults = co_await loadCommercialDefaults();
        if (!guard) {
            co_return;
        }
        request.project = project;
        request.statement = m_statement;
        const QDateTime issued = QDateTime::currentDateTime();
        request.now = issued;
        // Taken from m_statement before the build suspends, because the guard isn't tested again
        // after that. It becomes the start of the logged period, which runs from the first link
        // issued to today.
        const std::optional<QDate> earliest = issue_log_pdf::earliestIssue(m_statement);
        const QByteArray bytes = co_await buildCommercialIssueLogPdf(std::move(request));
        const QString fileName = commercialIssueLogPdfFileName(project);
        co_await preview(bytes, fileName);
        PdfReportExport pdf;
        pdf.bytes = bytes;
        pdf.fileName = fileName;
        pdf.issuedTo = project.clientName;
        pdf.projectId = project.id;
        pdf.reference = QStringLiteral("Commercial links sent - ") + issued.toString(QStringLiteral("dd/MM/yyyy"));
        pdf.reportType = QStringLiteral("Commercial");
        pdf.title = QStringLiteral("Commercial Links Sent");
        pdf.workspaceId = project.workspaceId;
        pdf.periodStart = earliest;
        pdf.periodEnd = issued.date();
        co_await record(std::move(pdf));
    } catch (const std::exception &error) {
        if (guard) {
            showExportError(error);
        }
    }
}

// Appends to the issue log in the working copy when clientReviewIssueEntry yields an entry, and
// otherwise changes nothing. It doesn't save; shareClientReviewLink does that straight afterwards.
// The time is in UTC with milliseconds.
void CommercialPageState::recordCommercialReviewLinkIssued(const Project &project, const QString &linkLabel) {
    const QString issuedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    if (std::optional<CommercialIssueLogEntry> entry = commercial::clientReviewIssueEntry(
            project, statementForSelectedFinancialStatement(), linkLabel, issuedAt)) {
        m_statement.financialIssueLog.append(std::move(*entry));
    }
}

// Shares the link under the token that the storage already holds, whereas newClientReviewLink asks
// for a fresh one. The save comes first so that the token is looked up for a statement that has
// been stored.
QCoro::Task<> CommercialPageState::copyClientReviewLink() {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    const Project project = *m_project;
    const std::shared_ptr<CommercialStatementStorage> storage = m_ports.storage;
    try {
        co_await saveNow(); // reports its own failure
        if (!guard) {
            co_return;
        }
        const std::optional<QString> token = co_await storage->getCommercialReviewToken(project.id);
        if (!guard) {
            co_return;
        }
        // A missing token and a blank one are treated alike. The throw goes to the handler below,
        // which shows it like any other export failure.
        if (!token || token->trimmed().isEmpty()) {
            throw AppError(page_state::badState +
                           QStringLiteral("The client review link could not be created. Save the statement and try "
                                          "again."));
        }
        co_await shareClientReviewLink(project, *token, false);
    } catch (const std::exception &error) {
        if (guard) {
            showExportError(error);
        }
    }
}

QCoro::Task<> CommercialPageState::newClientReviewLink() {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    const Project project = *m_project;
    const std::shared_ptr<CommercialStatementStorage> storage = m_ports.storage;
    try {
        co_await saveNow(); // the row must exist before it has a token
        if (!guard) {
            co_return;
        }
        const QString token = co_await storage->rotateCommercialReviewToken(project.id);
        if (!guard) {
            co_return;
        }
        // The last argument selects the wording used if storing the PDF fails: the user is told
        // that the new link exists although it was not shared.
        co_await shareClientReviewLink(project, token, true);
    } catch (const std::exception &error) {
        if (guard) {
            showExportError(error);
        }
    }
}

// Both link commands end here. The order is fixed: store the PDF, log the link and save the log,
// then hand the link over. A failure to store the PDF is reported here, while other exceptions
// pass to the calling command's handler.
QCoro::Task<> CommercialPageState::shareClientReviewLink(Project project, QString token, bool newLink) {
    QPointer<CommercialPageState> guard(this);
    const auto share = m_ports.shareReviewLink;
    // Selection, view, link and label are all fixed before the first await. If the user picks
    // another statement while the PDF is being stored, the link and its PDF still belong to the
    // same one.
    const std::optional<QString> statementId = m_selectedStatementId;
    const CommercialDocument view = statementForSelectedFinancialStatement();
    const QString link = commercial::clientReviewLink(m_ports.webAppAddress, project.id, token, statementId);
    const QString label = commercial::clientReviewLinkLabel(project, QDate::currentDate());
    // The PDF goes before the link: a client who opens it at once finds the PDF, and a link whose PDF
    // could not be stored is neither handed out nor logged as sent.
    try {
        co_await storeClientReviewPdf(project, statementId, view);
    } catch (...) {
        // The handler catches any type of exception, so the text is taken from the current
        // exception and not from a std::exception reference.
        const QString reason = failureMessage(std::current_exception());
        qCWarning(lcCommercial) << "Storing the review link's PDF failed:" << reason;
        if (guard && !m_closed) {
            Q_EMIT transientMessage(
                (newLink ? QStringLiteral("The new review link was made, but the client's statement PDF could not be "
                                          "stored, so the link was not shared: ")
                         : QStringLiteral("The client's statement PDF could not be stored, so the review link was not "
                                          "shared: ")) +
                reason + QStringLiteral(" Press \"Live review link\" to try again."));
        }
        co_return;
    }
    // Two separate conditions: the page state may have been destroyed, or it may still exist but
    // be closed. The test is repeated after each await, since either can happen during one.
    if (!guard || m_closed) {
        co_return;
    }
    recordCommercialReviewLinkIssued(project, label);
    co_await saveNow();
    if (!guard || m_closed) {
        co_return;
    }
    // The shared text is the label on one line and the link on the next.
    const ExternalReviewLinkShareResult result = co_await share(label, label + QLatin1Char('\n') + link);
    if (!guard || m_closed) {
        co_return;
    }
    Q_EMIT transientMessage(label + (result.copiedToClipboard
                                         ? QStringLiteral(" is ready to send and has also been copied.")
                                         : QStringLiteral(" is ready to send.")));
}

// A static-like helper in effect: it copies its ports first and uses no member after the first
// await, so it needs no guard. With no store port it returns normally, and the caller goes on to
// share the link.
QCoro::Task<> CommercialPageState::storeClientReviewPdf(Project project, std::optional<QString> financialStatementId,
                                                        CommercialDocument view) {
    const auto store = m_ports.storeReviewPdf;
    const auto loadDefaults = m_ports.loadDefaultsJson;
    if (!store) {
        co_return;
    }
    // The document the client review page gives: its own title defaults (else the workspace's),
    // only the priced provisional sums in the register.
    CommercialStatementPdfRequest request;
    // The view's own defaults are read here, before the view is moved into the request below. If
    // neither they nor a loader are present, the request keeps the defaults it was constructed
    // with.
    if (view.documentDefaults) {
        request.defaults = *view.documentDefaults;
    } else if (loadDefaults) {
        const std::optional<QString> text = co_await loadDefaults(project.workspaceId);
        request.defaults = ProgrammeTitleDefaults::fromStoredText(text);
    }
    request.forClientReview = false;
    request.hideUnpricedProvisionalSums = true;
    request.project = project;
    request.statement = std::move(view);
    request.now = QDateTime::currentDateTime();
    const QByteArray bytes = co_await buildCommercialStatementPdf(std::move(request));
    // Stored under the statement id that also went into the link. Exceptions from the build or the
    // store are left to the caller, which then withholds the link.
    co_await store(project.id, financialStatementId, bytes);
}

} // namespace pellorin::commercial
