// The statement screen's workbook commands on the page state: the branded workbook sent to the client
// and the import of the client's returned answers.

#include "features/commercial/data/commercial_workbook_exchange.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/statement_selection.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "features/commercial/presentation/commercial_workbook_dialogs.h"

#include "core/errors/app_error.h"

#include <QPointer>

namespace pellorin::commercial {

namespace page_workbooks {
namespace {

// One workbook response that found its line in the chosen statement. An index of -1 marks a line
// that already holds this answer: it counts as matched but is skipped when the answers are
// written.
struct Match {
    CommercialXlsxClientResponse response;
    bool provisional = false;
    qsizetype index = 0; // into the view's indices of its section
};

// Adds an "s" for any count but 1: "0 client responses", "1 client response", "2 client
// responses".
QString plural(int count, const QString &word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace
} // namespace page_workbooks

QList<qsizetype> CommercialPageState::viewIndices(const QList<CommercialLine> &lines,
                                                  const QString &statementId) const {
    // As the one-statement view reads the document: the whole of it unless it holds several
    // statements and one of them has this id.
    const bool narrowed = m_statement.financialStatements.size() > 1 &&
                          std::any_of(m_statement.financialStatements.cbegin(), m_statement.financialStatements.cend(),
                                      [&](const ProjectFinancialStatement &s) { return s.id == statementId; });
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Without narrowing every line passes, whatever statement id it carries, and the mapping
        // is the identity.
        if (!narrowed || lines[i].financialStatementId == statementId) {
            indices << i;
        }
    }
    return indices;
}

// Runs as a coroutine that may outlive the page, so the guard is tested after each wait before a
// member is touched again.
QCoro::Task<> CommercialPageState::downloadExcel() {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    // The project and the ports are copied before the first wait, so later steps don't depend on
    // what the page holds by then.
    const Project project = *m_project;
    const auto choose = m_ports.chooseExcelStatement;
    const auto download = m_ports.downloadFile;
    // No result is checked here: the workbook is built from the working copy in memory, so a
    // failed save that is reported and returns doesn't stop the download.
    co_await saveNow(); // reports its own failure
    if (!guard) {
        co_return;
    }
    try {
        const QList<ProjectFinancialStatement> statements = m_statement.financialStatements;
        // Stays empty when there are no statements or the chooser is dismissed; both end the
        // command without a message. A single statement is taken without asking.
        std::optional<CommercialExcelSelection> selection;
        if (statements.size() == 1) {
            selection = CommercialExcelSelection{statements.first(), false};
        } else if (statements.size() > 1) {
            selection = co_await choose(statements);
        }
        if (!guard || !selection) {
            co_return;
        }
        const ProgrammeTitleDefaults defaults = co_await loadCommercialDefaults();
        if (!guard) {
            co_return;
        }
        // The document is read here, after the last wait before building, so the lines are those
        // of the working copy at this moment and not at the time of the click.
        const CommercialFinancialXlsxData data =
            workbook_exchange::workbookData(*selection, m_statement, project, defaults, QDate::currentDate());
        const QByteArray bytes = buildCommercialFinancialStatementXlsx(data);
        const QString fileName = commercialFinancialStatementFileName(project.projectName, data.statementName);
        const bool written = co_await download(bytes, fileName, QString::fromLatin1(commercialWorkbookContentType));
        if (guard && written) {
            Q_EMIT transientMessage(data.statementName + QStringLiteral(" Excel statement downloaded."));
        }
    } catch (const std::exception &error) {
        if (guard) {
            showExportError(error);
        }
    }
}

// Nothing in the document changes until the timing dialog is answered; leaving at any earlier step
// keeps it as it was. The checks on the way throw, and the handler at the end turns the error into
// one message.
QCoro::Task<> CommercialPageState::importClientExcel() {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    const Project project = *m_project;
    const auto pick = m_ports.pickWorkbook;
    const auto choose = m_ports.chooseImportStatement;
    const auto decide = m_ports.importDecisionTime;
    try {
        const std::optional<PickedFile> file = co_await pick();
        if (!guard || !file) {
            co_return;
        }
        // Tested before readability, so a file over the limit gets the message about its size even
        // when it arrives without bytes.
        if (file->size > clientWorkbookSizeLimit) {
            throw AppError(QStringLiteral("The selected Excel file is larger than 64 MB, more than an import reads."));
        }
        if (!file->readable || file->bytes.isEmpty()) {
            throw AppError(QStringLiteral("The selected Excel file could not be read."));
        }
        const CommercialFinancialXlsxImport workbook = parseCommercialFinancialStatementXlsx(file->bytes);
        // Refuses another project's workbook before a statement is asked for or a line compared.
        if (workbook.projectId != project.id) {
            throw AppError(QStringLiteral("This workbook belongs to a different Pellorin project."));
        }
        const QList<ProjectFinancialStatement> statements = m_statement.financialStatements;
        std::optional<ProjectFinancialStatement> chosen;
        if (statements.size() == 1) {
            chosen = statements.first();
        } else if (statements.size() > 1) {
            // The statement id from the workbook is only passed to the chooser; the statement that
            // comes back decides where the answers go.
            chosen = co_await choose(statements, workbook.statementId);
        }
        if (!guard || !chosen) {
            co_return;
        }
        // Matches against the working copy as it stands; run again after the dialog, as the copy may
        // have moved on while it was open.
        const auto matchAll = [&](int &changed) {
            // Built anew on each call, because the positions found below hold only for the copy
            // they were read from.
            const CommercialDocument view = commercial::financialStatementView(m_statement, chosen->id);
            const QHash<QString, workbook_exchange::LineAddress> lookup = workbook_exchange::lineLookup(view);
            QList<page_workbooks::Match> matches;
            changed = 0;
            for (const CommercialXlsxClientResponse &response : workbook.responses) {
                const auto found = lookup.constFind(workbook_exchange::responseKey(response));
                // A response without a line in this statement is dropped and enters neither count.
                // With 5 responses, 1 of them unknown and 2 that differ, there are 4 matches and
                // changed is 2.
                if (found == lookup.cend()) {
                    continue;
                }
                const CommercialLine &line =
                    found->provisional ? view.provisionalSums[found->index] : view.variations[found->index];
                if (workbook_exchange::responseDiffers(response, line)) {
                    matches << page_workbooks::Match{response, found->provisional, found->index};
                    ++changed;
                } else {
                    matches << page_workbooks::Match{response, found->provisional, -1};
                }
            }
            return matches;
        };
        int changed = 0;
        const QList<page_workbooks::Match> matched = matchAll(changed);
        // Tests the matches, not the changes: a workbook whose answers are all in place already
        // still reaches the dialog, with 0 changed.
        if (matched.isEmpty()) {
            throw AppError(QStringLiteral("No matching Pellorin financial lines were found in this workbook."));
        }
        const std::optional<CommercialExcelImportTiming> timing =
            co_await decide(chosen->name, int(matched.size()), changed);
        if (!guard || !timing) {
            co_return;
        }
        const QString stored = timing->storedValue();
        int applied = 0;
        // Taken after the dialog and with no wait before the second matching, so these lists and
        // the new match positions describe the same state of the document.
        const QList<qsizetype> sums = viewIndices(m_statement.provisionalSums, chosen->id);
        const QList<qsizetype> variations = viewIndices(m_statement.variations, chosen->id);
        for (const page_workbooks::Match &match : matchAll(changed)) {
            if (match.index < 0) {
                continue;
            }
            CommercialLine &line = match.provisional ? m_statement.provisionalSums[sums[match.index]]
                                                     : m_statement.variations[variations[match.index]];
            // Normalised once, so the client's status and the line status derived from it rest on
            // the same value.
            const QString status = workbook_exchange::normaliseImportedExcelStatus(match.response.clientApprovalStatus);
            line.clientStatus = status;
            line.status = commercial::statusFromClientResponse(status);
            line.clientComment = match.response.clientComments.trimmed();
            line.clientRespondedAt = stored;
            // Gets the same stored time as clientRespondedAt, so the journal entry and the line
            // agree on when the client answered.
            commercial::appendClientResponseEntry(line, stored, QStringLiteral("Client Excel import"), QString());
            ++applied;
        }
        m_selectedStatementId = chosen->id;
        scheduleSave();
        co_await saveNow(); // reports its own failure and keeps the lines for the next save
        if (guard) {
            Q_EMIT transientMessage(page_workbooks::plural(applied, QStringLiteral("client response")) +
                                    QStringLiteral(" imported into ") + chosen->name + QLatin1Char('.'));
        }
    } catch (const std::exception &error) {
        if (guard) {
            Q_EMIT transientMessage(QStringLiteral("Import failed: ") + failureMessage(error));
        }
    }
}

} // namespace pellorin::commercial
