// The statement view's editing commands on the page state: each edits the working copy in place and
// schedules the save.

#include "model/commercial/domain/commercial_journal.h"
#include "features/commercial/domain/pending_variations.h"
#include "model/commercial/domain/statement_selection.h"
#include "features/commercial/presentation/commercial_page_state.h"

#include "core/errors/app_error.h"
#include "core/values/instant.h"

#include <QPointer>

#include <algorithm>

namespace pellorin::commercial {

// Any section other than provisionalSums yields "variations", the same fallback that lines() and
// findLine() use, so a new section value would be treated as variations in all three places.
QString commercialSectionName(CommercialSection section) {
    return section == CommercialSection::provisionalSums ? QStringLiteral("provisionalSums")
                                                         : QStringLiteral("variations");
}

// Hands out a reference into m_statement, so callers such as addLine and updateLine change the
// working copy itself. A caller that stores the result as a plain QList would edit a copy, and the
// change would be lost.
QList<CommercialLine> &CommercialPageState::lines(CommercialSection section) {
    return section == CommercialSection::provisionalSums ? m_statement.provisionalSums : m_statement.variations;
}

// The new line belongs to the statement that targetStatementId picks from the working copy and the
// current selection, with an empty string as the fallback.
void CommercialPageState::addLine(CommercialSection section) {
    const QString statementId = commercial::targetStatementId(m_statement, m_selectedStatementId, QString());
    QList<CommercialLine> &list = lines(section);
    // Numbering is per financial statement and per section. If this statement already has two
    // lines in the section, count is 2 and the new line gets the number "3", however many lines
    // other statements hold.
    const auto count = std::count_if(list.cbegin(), list.cend(), [&](const CommercialLine &line) {
        return line.financialStatementId == statementId;
    });
    CommercialLine line = CommercialLine::blank(QString::number(count + 1));
    line.status = QStringLiteral("Pending");
    line.financialStatementId = statementId;
    list.append(std::move(line));
    scheduleSave();
}

// The edit is passed in as a callback, so each field editor shares the same lookup and time stamp.
// The callback works on the stored line and should change that line alone: adding or removing
// lines in the same list from inside it would invalidate the iterator used on the next line.
void CommercialPageState::updateLine(CommercialSection section, qint64 lineId,
                                     const std::function<void(CommercialLine &)> &change) {
    QList<CommercialLine> &list = lines(section);
    const auto found =
        std::find_if(list.begin(), list.end(), [lineId](const CommercialLine &line) { return line.id == lineId; });
    if (found != list.end()) {
        change(*found);
        // Stamped after the callback has run, so a change that replaces the whole line can't carry
        // an older time over this one.
        found->contractorUpdatedAt = Instant::now().toIsoUtc();
    }
    scheduleSave();
}

// Removes every line of the section with this id, and an unknown id removes nothing. The numbers
// of the remaining lines are left as they are.
void CommercialPageState::deleteLine(CommercialSection section, qint64 lineId) {
    lines(section).removeIf([lineId](const CommercialLine &line) { return line.id == lineId; });
    scheduleSave();
}

// Adds a contractor's reply to the line's journal. Surrounding white space is trimmed first, so a
// reply of spaces counts as empty and leaves the journal and the time stamp untouched.
void CommercialPageState::submitContractorReply(CommercialSection section, qint64 lineId, const QString &text) {
    const QString reply = text.trimmed();
    QList<CommercialLine> &list = lines(section);
    const auto found =
        std::find_if(list.begin(), list.end(), [lineId](const CommercialLine &line) { return line.id == lineId; });
    if (found != list.end() && !reply.isEmpty()) {
        // One reading of the clock serves both the journal entry and the line's update time, so
        // the two match exactly.
        const QString now = Instant::now().toIsoUtc();
        // The journal helper receives just the line and the time, so the reply has to sit in
        // comments before the call. It is cleared afterwards because the text then lives in the
        // journal, and comments is left empty for the next reply.
        found->comments = reply;
        commercial::appendContractorJournalEntry(*found, now);
        found->contractorUpdatedAt = now;
        found->comments.clear();
    }
    scheduleSave();
}

// The rate is kept as the text that was typed. Nothing is parsed or range-checked here, so code
// that calculates with vatRate has to cope with text that is not a number.
void CommercialPageState::changeVatRate(const QString &text) {
    m_statement.vatRate = text;
    scheduleSave();
}

// Unlike addLine, this falls back to the project statement's id instead of an empty string. The id
// goes into workPackage, the field by which applyFinancialStatementResult later finds the entries
// of a deleted statement.
void CommercialPageState::addValuationEntry() {
    const QString workPackage =
        commercial::targetStatementId(m_statement, m_selectedStatementId, financial_statement_ids::projectStatement);
    m_statement.valuationEntries.append(CommercialValuationEntry::blank(
        commercial::nextValuationDescription(m_statement.valuationEntries), QString(), workPackage));
    scheduleSave();
}

void CommercialPageState::updateValuationEntry(qint64 entryId,
                                               const std::function<void(CommercialValuationEntry &)> &change) {
    QList<CommercialValuationEntry> &entries = m_statement.valuationEntries;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [entryId](const CommercialValuationEntry &entry) { return entry.id == entryId; });
    // An unknown id leaves before the save is scheduled, so an edit that arrives after its entry
    // was removed causes no write.
    if (found == entries.end()) {
        return;
    }
    change(*found);
    scheduleSave();
}

void CommercialPageState::removeValuationEntry(qint64 entryId) {
    m_statement.valuationEntries.removeIf(
        [entryId](const CommercialValuationEntry &entry) { return entry.id == entryId; });
    scheduleSave();
}

// The new statement also becomes the selection, so the selected view and the target passed for the
// next added line follow it at once.
void CommercialPageState::addFinancialStatement(const ProjectFinancialStatement &statement) {
    m_statement.financialStatements.append(statement);
    m_selectedStatementId = statement.id;
    scheduleSave();
}

// Handles the three ways the dialog can end: the statement was deleted, it was edited, or neither,
// in which case nothing changes and no save is scheduled. The deleted flag is tested first, so a
// statement delivered along with it is ignored.
void CommercialPageState::applyFinancialStatementResult(const QString &statementId,
                                                        const FinancialStatementDialogResult &result) {
    if (result.deleted) {
        m_statement.financialStatements.removeIf(
            [&](const ProjectFinancialStatement &statement) { return statement.id == statementId; });
        // Lines and valuation entries refer to their statement by id alone, so they have to go
        // with it. Otherwise they would stay in the working copy under an id that no statement
        // has. Lines keep that id in financialStatementId, valuation entries in workPackage.
        const auto ofStatement = [&](const CommercialLine &line) { return line.financialStatementId == statementId; };
        m_statement.provisionalSums.removeIf(ofStatement);
        m_statement.variations.removeIf(ofStatement);
        m_statement.valuationEntries.removeIf(
            [&](const CommercialValuationEntry &entry) { return entry.workPackage == statementId; });
        // The selection must not keep pointing at the removed statement. It moves to the first one
        // left, or to no selection when the list is empty; deleting a statement that isn't
        // selected leaves the selection alone.
        if (m_selectedStatementId == statementId) {
            m_selectedStatementId = m_statement.financialStatements.isEmpty()
                                        ? std::nullopt
                                        : std::optional<QString>(m_statement.financialStatements.first().id);
        }
    } else if (result.statement) {
        // The match uses the id inside the returned statement, and the whole entry is overwritten
        // in place, so its position in the list is kept.
        for (ProjectFinancialStatement &statement : m_statement.financialStatements) {
            if (statement.id == result.statement->id) {
                statement = *result.statement;
                break;
            }
        }
    } else {
        return;
    }
    scheduleSave();
}

CommercialDocument CommercialPageState::statementForSelectedFinancialStatement() const {
    return commercial::financialStatementView(m_statement, m_selectedStatementId);
}

// Turns a site record into a variation line, saves, and then writes the variation's reference back
// to the record. The record is taken by value because the coroutine still needs it after its first
// suspension, when a caller's object could be gone.
QCoro::Task<> CommercialPageState::addVariationFromAction(ProjectActionItem record) {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    // A statement named in the record's tags wins over the one selected on the page.
    const QString statementId =
        commercial::taggedFinancialStatement(record.tags)
            .value_or(commercial::targetStatementId(m_statement, m_selectedStatementId, QString()));
    const auto count =
        std::count_if(m_statement.variations.cbegin(), m_statement.variations.cend(),
                      [&](const CommercialLine &line) { return line.financialStatementId == statementId; });
    // The same text serves as the line's number and in the record's reference: with two variations
    // already on the statement, the line is item "3" and the record is linked to "Variation item
    // 3".
    const QString itemNumber = QString::number(count + 1);
    const QString linkReference = QStringLiteral("Variation item ") + itemNumber;
    CommercialLine line = commercial::commercialLineFromAction(record, itemNumber);
    // A statement already set by commercialLineFromAction is kept; the one worked out above fills
    // in when that field is blank.
    if (line.financialStatementId.trimmed().isEmpty()) {
        line.financialStatementId = statementId;
    }
    m_statement.variations.append(std::move(line));
    scheduleSave();
    co_await saveNow(); // reports its own failure
    // The page state can be destroyed while the save is awaited. m_ports is a member, so the guard
    // has to be tested before it is used below.
    if (!guard) {
        co_return;
    }
    try {
        ProjectActionItem linked = record.editedCopy();
        linked.linkedCommercialReference = linkReference;
        co_await m_ports.updateRecord(linked);
        if (!guard) {
            co_return;
        }
        Q_EMIT transientMessage(linkReference + QStringLiteral(" added to commercial variations."));
    } catch (const std::exception &error) {
        // The variation is already in the working copy at this point, so the message reports a
        // failed link and not a failed addition.
        if (guard) {
            Q_EMIT transientMessage(QStringLiteral("Variation added, but link update failed: ") +
                                    failureMessage(error));
        }
    }
}

// Writes to the site record alone; the statement's working copy isn't touched and no save is
// scheduled. A blank comment ends the call before anything is sent, so the written record has a
// reason to show.
QCoro::Task<> CommercialPageState::markVariationNotRequired(ProjectActionItem record, QString comment) {
    QPointer<CommercialPageState> guard(this);
    if (!m_project || comment.trimmed().isEmpty()) {
        co_return;
    }
    const QString responder =
        commercial::notRequiredResponder(m_project->quantitySurveyorName, m_project->projectManagerName);
    try {
        co_await m_ports.updateRecord(
            commercial::notRequiredRecord(record, comment.trimmed(), responder, Instant::now()));
        if (!guard) {
            co_return;
        }
        Q_EMIT transientMessage(QStringLiteral("Variation removed from the pending queue and the site team notified."));
    } catch (const std::exception &error) {
        if (guard) {
            Q_EMIT transientMessage(QStringLiteral("The variation could not be updated. ") + failureMessage(error));
        }
    }
}

} // namespace pellorin::commercial
