/*
 * Keeps the parsed amounts and status flags of a statement's lines between edits, so that totals
 * can be added up without reading every text again. An update compares each line's texts with
 * those kept for it and works out figures only for new or changed lines. The totals and movements
 * then run over the kept figures alone, optionally limited to one financial statement. They
 * therefore reflect the document last given to `update`, which must run after each change and
 * before totals are asked for.
 */
#include "features/commercial/domain/statement_line_figures.h"

#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_money.h"

#include <QJsonValue>

namespace pellorin::commercial {

namespace statement_line_figures {
namespace {

// Without an id every line counts, including those assigned to no statement; with one, only exact
// matches do.
bool shown(const QString &lineStatement, const std::optional<QString> &statementId) {
    return !statementId || lineStatement == *statementId;
}

// The shortcut needs the same address and the same length. When it fails the contents are
// compared, so texts that are equal but stored apart still count as unchanged.
bool sameSource(const QString &kept, const QString &now) {
    // Texts the document did not touch still share their data, so most compare by address.
    return (kept.constData() == now.constData() && kept.size() == now.size()) || kept == now;
}

SectionTotals sectionTotals(const auto &kept, const std::optional<QString> &statementId) {
    SectionTotals totals;
    for (const auto &line : kept) {
        if (statement_line_figures::shown(line.financialStatementId, statementId)) {
            totals.omitTotal += line.figures.omit;
            totals.addTotal += line.figures.add;
        }
    }
    return totals;
}

} // namespace
} // namespace statement_line_figures

LineFigures LineFigures::of(const CommercialLine &line) {
    LineFigures figures;
    const QString lowered = effectiveLineStatus(line).toLower();
    // A rejected line leaves both amounts at their defaults, so it adds nothing to the section
    // totals.
    if (!isRejectedLine(line)) {
        figures.omit = moneyValue(QJsonValue(line.omit));
        figures.add = moneyValue(QJsonValue(line.add));
    }
    // The flags come from words found anywhere in the lower-cased status and do not exclude each
    // other: "Approved, pending review" sets both, and such a line counts in both movements.
    if (!lowered.contains(QLatin1String("rejected"))) {
        figures.approved = lowered.contains(QLatin1String("approved")) || lowered.contains(QLatin1String("agreed"));
        figures.pending = lowered.contains(QLatin1String("pending")) || lowered.contains(QLatin1String("review")) ||
                          lowered.contains(QLatin1String("disputed"));
    }
    return figures;
}

void StatementLineFigures::update(const CommercialDocument &document) {
    // Reset here and not per section, so the count covers the lines read afresh in both sections
    // of one update.
    m_read = 0;
    updateSection(m_provisional, document.provisionalSums);
    updateSection(m_variations, document.variations);
}

void StatementLineFigures::updateSection(QList<Kept> &kept, const QList<CommercialLine> &lines) {
    // An edit keeps the lines in their places, so each is first looked for where it was.
    QHash<qint64, qsizetype> byId;
    QList<Kept> next;
    next.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CommercialLine &line = lines[i];
        // Points into `kept`, which is why that list stays untouched until the loop has ended.
        const Kept *before = nullptr;
        if (i < kept.size() && kept[i].id == line.id) {
            before = &kept[i];
        } else {
            // The index is built only when a line is not at its old place, and then once per
            // section. After the first of 100 lines is deleted, the remaining 99 are found through
            // it and keep their figures.
            if (byId.isEmpty()) {
                for (qsizetype k = 0; k < kept.size(); ++k) {
                    byId.insert(kept[k].id, k);
                }
            }
            if (const auto found = byId.constFind(line.id); found != byId.cend()) {
                before = &kept[*found];
            }
        }
        // Any further field that `LineFigures::of` comes to depend on must be stored in `Kept` and
        // compared here too, or an edit to it would leave old figures in use.
        if (before && statement_line_figures::sameSource(before->omit, line.omit) &&
            statement_line_figures::sameSource(before->add, line.add) &&
            statement_line_figures::sameSource(before->status, line.status) &&
            statement_line_figures::sameSource(before->clientStatus, line.clientStatus) &&
            statement_line_figures::sameSource(before->financialStatementId, line.financialStatementId)) {
            next.append(*before);
            continue;
        }
        ++m_read;
        next.append(Kept{line.id, line.omit, line.add, line.status, line.clientStatus, line.financialStatementId,
                         LineFigures::of(line)});
    }
    // Replacing the whole list also drops the figures of lines no longer in the document.
    kept = std::move(next);
}

SectionTotals StatementLineFigures::provisionalSums(const std::optional<QString> &statementId) const {
    return statement_line_figures::sectionTotals(m_provisional, statementId);
}

SectionTotals StatementLineFigures::variations(const std::optional<QString> &statementId) const {
    return statement_line_figures::sectionTotals(m_variations, statementId);
}

// `take` picks lines by their flags. Each one adds its net change, so an addition of 300 with an
// omission of 100 moves the sum by 200, and omissions alone give a negative movement.
template<typename Take>
double StatementLineFigures::movement(const std::optional<QString> &statementId, Take take) const {
    double movement = 0;
    for (const QList<Kept> *section : {&m_provisional, &m_variations}) {
        for (const Kept &line : *section) {
            if (take(line.figures) && statement_line_figures::shown(line.financialStatementId, statementId)) {
                movement += line.figures.add - line.figures.omit;
            }
        }
    }
    return movement;
}

double StatementLineFigures::approvedMovement(const std::optional<QString> &statementId) const {
    return movement(statementId, [](const LineFigures &figures) { return figures.approved; });
}

double StatementLineFigures::pendingMovement(const std::optional<QString> &statementId) const {
    return movement(statementId, [](const LineFigures &figures) { return figures.pending; });
}

CommercialTotals StatementLineFigures::totals(const Project &project, const CommercialDocument &document,
                                              const std::optional<ProjectFinancialStatement> &shown,
                                              const std::optional<QString> &statementId,
                                              const QList<CommercialValuationEntry> &entries) const {
    CommercialTotals totals;
    // The contract sum comes from the shown statement, else from all statements together (100000
    // and 50000 give 150000), and from the project only when the document has none. `shown` and
    // `statementId` arrive separately and must name the same statement for the sum and the
    // movements to belong together.
    if (shown) {
        totals.contractSum = shown->authorisedValue;
    } else if (!document.financialStatements.isEmpty()) {
        for (const ProjectFinancialStatement &financial : document.financialStatements) {
            totals.contractSum += financial.authorisedValue;
        }
    } else {
        totals.contractSum = contractSum(project);
    }
    totals.provisionalSumTotals = provisionalSums(statementId);
    totals.variationTotals = variations(statementId);
    totals.vatRate = moneyValue(QJsonValue(document.vatRate));
    totals.pendingMovement = pendingMovement(statementId);
    totals.approvedMovement = approvedMovement(statementId);
    // Entries are summed as given, with no filter by statement, so the caller chooses which ones
    // belong.
    for (const CommercialValuationEntry &entry : entries) {
        totals.netInvoiced += moneyValue(QJsonValue(entry.value));
    }
    return totals;
}

} // namespace pellorin::commercial
