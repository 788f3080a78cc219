#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/projects/domain/project.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::commercial {

// What one line brings to a view's figures: its omit and add as counted (0 for a rejected line) and the
// movements its status counts it in.
struct LineFigures {
    double omit = 0;
    double add = 0;
    bool approved = false;
    bool pending = false;

    static LineFigures of(const CommercialLine &line);
    bool operator==(const LineFigures &) const = default;
};

// The figures of every line of a statement, kept from one edit to the next. update() reads a line
// again only when its omit, add, statuses or financial statement differ from what it last read, so a
// keystroke in a line reads that line alone (a description or a comment reads none). Every sum adds
// the kept figures in the document's order, the order the figures worked out from the lines use
// (CommercialTotals::from, approvedMovement), so the two agree to the last bit.
class StatementLineFigures {
public:
    // Brings the kept figures up to the document's lines; lines gone are forgotten.
    void update(const CommercialDocument &document);

    // A register's omit and add over the lines of one financial statement, or of all when none.
    SectionTotals provisionalSums(const std::optional<QString> &statementId) const;
    SectionTotals variations(const std::optional<QString> &statementId) const;
    // add - omit over the approved (pending) lines of both registers, provisional sums first.
    double approvedMovement(const std::optional<QString> &statementId) const;
    double pendingMovement(const std::optional<QString> &statementId) const;
    // The figures CommercialTotals::from gives for the view of `statementId` (every line when none),
    // with `shown` its financial statement when known and `entries` the view's valuation entries.
    CommercialTotals totals(const Project &project, const CommercialDocument &document,
                            const std::optional<ProjectFinancialStatement> &shown,
                            const std::optional<QString> &statementId,
                            const QList<CommercialValuationEntry> &entries) const;

    // How many lines the last update() read.
    int linesReadLastUpdate() const { return m_read; }

private:
    // A line as last read: the texts its figures come from, and the figures.
    struct Kept {
        qint64 id = 0;
        QString omit, add, status, clientStatus, financialStatementId;
        LineFigures figures;
    };
    void updateSection(QList<Kept> &kept, const QList<CommercialLine> &lines);
    template<typename Take>
    double movement(const std::optional<QString> &statementId, Take take) const;

    QList<Kept> m_provisional;
    QList<Kept> m_variations;
    int m_read = 0;
};

} // namespace pellorin::commercial
