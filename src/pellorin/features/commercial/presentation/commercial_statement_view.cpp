/*
 * Lays out the blocks of the statement screen once and refills them whenever new input arrives.
 * The constructor wires each block's callbacks to m_commands, so an edit leaves through a command,
 * and its effect on the figures appears with the next setInput(). That method picks the lines,
 * entries and records of the selected statement, brings the kept line figures up to date and
 * passes one set of totals to the metrics, both registers and the grand totals. Estimates come
 * separately through setEstimates(), which works on the records and variations the last setInput()
 * kept.
 */
#include "features/commercial/presentation/commercial_statement_view.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/domain/commercial_totals.h"
#include "features/commercial/domain/pending_variations.h"
#include "model/commercial/domain/statement_selection.h"
#include "features/commercial/presentation/commercial_pending_variations.h"
#include "features/commercial/presentation/commercial_statement_figures.h"
#include "features/commercial/presentation/commercial_section_panel.h"
#include "features/commercial/presentation/commercial_work_packages.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::commercial {

namespace {

constexpr int kBlockGap = 16;

} // namespace

// The order of the addWidget() calls is the order of the blocks on the screen. Widgets made
// without a parent are adopted when they go into the column. The callbacks capture this and look
// up m_commands when they run, so they stay valid as long as the view, which owns the blocks.
CommercialStatementView::CommercialStatementView(CommercialStatementCommands commands, QWidget *parent)
    : QWidget(parent), m_commands(std::move(commands)) {
    setObjectName(QStringLiteral("commercialStatementView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(kBlockGap);

    auto *intro = new QWidget;
    auto *introRow = new QHBoxLayout(intro);
    introRow->setContentsMargins(insets::flush);
    introRow->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"grid_on", QColor(PellorinTheme::accent), 28));
    introRow->addWidget(icon, 0, Qt::AlignTop);
    auto *introTexts = new QVBoxLayout;
    introTexts->setSpacing(space::hairline);
    introTexts->addWidget(commercialPlainLabel(QStringLiteral("Commercial control centre"), QStringLiteral("title")));
    m_introLine = commercialPlainLabel(QString(), QStringLiteral("muted"));
    m_introLine->setObjectName(QStringLiteral("commercialIntroLine"));
    introTexts->addWidget(m_introLine);
    introRow->addLayout(introTexts, 1);
    column->addWidget(intro);

    CommercialWorkPackagePanel::Callbacks packages;
    packages.select = [this](std::optional<QString> id) { m_commands.selectStatement(std::move(id)); };
    packages.add = [this] { m_commands.addFinancialStatement(); };
    packages.edit = [this](const ProjectFinancialStatement &statement) {
        m_commands.editFinancialStatement(statement);
    };
    m_packages = new CommercialWorkPackagePanel(std::move(packages));
    m_packagesPanel = new PortalPanel(m_packages, insets::panel, true);
    // Stays hidden until setInput() brings a document with at least one financial statement.
    m_packagesPanel->hide();
    column->addWidget(m_packagesPanel);

    m_metrics = new CommercialMetricsGrid;
    column->addWidget(m_metrics);

    CommercialRowCallbacks rows;
    // This callback and the two after it call their command without a check, and an empty
    // std::function throws when called, so the page has to set updateLine, submitContractorReply
    // and deleteLine. The four dialog commands below are optional: when one is not set, its button
    // does nothing.
    rows.updateLine = [this](CommercialSection section, qint64 id, std::function<void(CommercialLine &)> change) {
        m_commands.updateLine(section, id, std::move(change));
    };
    rows.submitContractorReply = [this](CommercialSection section, qint64 id, const QString &text) {
        m_commands.submitContractorReply(section, id, text);
    };
    rows.deleteLine = [this](CommercialSection section, qint64 id) { m_commands.deleteLine(section, id); };
    rows.openBreakdown = [this](CommercialSection section, qint64 id) {
        if (m_commands.openBreakdown) {
            m_commands.openBreakdown(section, id);
        }
    };
    rows.openEvidence = [this](CommercialSection section, qint64 id) {
        if (m_commands.openEvidence) {
            m_commands.openEvidence(section, id);
        }
    };
    rows.openCvrAllocations = [this](qint64 id) {
        if (m_commands.openCvrAllocations) {
            m_commands.openCvrAllocations(id);
        }
    };
    rows.reviewEstimate = [this](CommercialSection section, qint64 id) {
        if (m_commands.reviewEstimate) {
            m_commands.reviewEstimate(section, id);
        }
    };
    // The callbacks are copied here, not moved, because the change control register below takes
    // the same set. One set serves both registers because a row names its section in the calls
    // that need it; only the CVR allocations go by line id alone.
    m_provisional = new CommercialSectionPanel(CommercialSection::provisionalSums, rows,
                                               [this] { m_commands.addLine(CommercialSection::provisionalSums); });
    column->addWidget(new PortalPanel(m_provisional, insets::panel, true));
    m_pending = new CommercialPendingVariationsPanel(
        [this](const ProjectActionItem &record) {
            if (m_commands.addVariationFromAction) {
                m_commands.addVariationFromAction(record);
            }
        },
        [this](const ProjectActionItem &record) {
            if (m_commands.markVariationNotRequired) {
                m_commands.markVariationNotRequired(record);
            }
        },
        [this](const ProjectActionItem &record) {
            if (m_commands.requestVariationResourceBreakdown) {
                m_commands.requestVariationResourceBreakdown(record);
            }
        });
    m_pendingFrame = new PortalPanel(m_pending, insets::panel, true);
    // setInput() decides when this frame shows; until then an empty pending block would take up
    // space in the column.
    m_pendingFrame->hide();
    column->addWidget(m_pendingFrame);
    m_variations = new CommercialSectionPanel(CommercialSection::variations, rows,
                                              [this] { m_commands.addLine(CommercialSection::variations); });
    column->addWidget(new PortalPanel(m_variations, insets::panel, true));

    CommercialGrandTotalsPanel::Callbacks totals;
    totals.changeVatRate = [this](const QString &text) { m_commands.changeVatRate(text); };
    totals.addEntry = [this] { m_commands.addValuationEntry(); };
    totals.updateEntry = [this](qint64 id, std::function<void(CommercialValuationEntry &)> change) {
        m_commands.updateValuationEntry(id, std::move(change));
    };
    totals.removeEntry = [this](qint64 id) { m_commands.removeValuationEntry(id); };
    m_totals = new CommercialGrandTotalsPanel(std::move(totals));
    column->addWidget(new PortalPanel(m_totals, insets::panel, true));
    // The stretch takes the height left over, so the blocks keep to the top instead of spreading
    // apart.
    column->addStretch(1);
}

// Runs in a fixed order: select what belongs to the statement, update the line figures, work out
// the totals, then fill the blocks. With no statement selected, everything in the document is
// shown, combined. The document is only read, and the parts kept for later are copies.
void CommercialStatementView::setInput(const Project &project, const CommercialDocument &document,
                                       const std::optional<QString> &selectedStatementId,
                                       const QList<ProjectActionItem> &records, bool recordsLoading) {
    const QString intro = project.projectName + QStringLiteral(" | Funding, change control and payment position");
    if (m_introLine->text() != intro) {
        m_introLine->setText(intro);
    }

    // A copy of the selected statement. It stays empty when nothing is selected or when the id
    // matches no statement in the document, and the captions below then use their combined
    // wording.
    std::optional<ProjectFinancialStatement> shown;
    if (selectedStatementId) {
        const auto found =
            std::find_if(document.financialStatements.cbegin(), document.financialStatements.cend(),
                         [&](const ProjectFinancialStatement &s) { return s.id == *selectedStatementId; });
        if (found != document.financialStatements.cend()) {
            shown = *found;
        }
    }
    QList<CommercialLine> provisional;
    QList<CommercialLine> variations;
    QList<CommercialValuationEntry> entries;
    m_shownRecords.clear();
    if (selectedStatementId) {
        const QString &id = *selectedStatementId;
        // A line belongs to a statement only when the ids are equal. With three lines whose ids
        // are A, A and B, selecting A gives two lines, while no selection gives all three.
        // Valuation entries are matched the same way, but through their workPackage field.
        for (const CommercialLine &line : document.provisionalSums) {
            if (line.financialStatementId == id) {
                provisional.append(line);
            }
        }
        for (const CommercialLine &line : document.variations) {
            if (line.financialStatementId == id) {
                variations.append(line);
            }
        }
        for (const CommercialValuationEntry &entry : document.valuationEntries) {
            if (entry.workPackage == id) {
                entries.append(entry);
            }
        }
        // Records carry no statement id of their own here, so membership is decided from their
        // tags, given the selected id and the id of the first statement. With no statements in the
        // document there is no first id to give.
        const std::optional<QString> first = document.financialStatements.isEmpty()
                                                 ? std::nullopt
                                                 : std::optional<QString>(document.financialStatements.first().id);
        for (const ProjectActionItem &record : records) {
            if (commercial::recordBelongsToStatement(record.tags, id, first)) {
                m_shownRecords.append(record);
            }
        }
    } else {
        provisional = document.provisionalSums;
        variations = document.variations;
        entries = document.valuationEntries;
        m_shownRecords = records;
    }

    // Must come before totals() and before the packages' setDocument(), since both work from these
    // figures and would otherwise show the values from before the edit.
    m_lineFigures.update(document);
    const CommercialTotals totals = m_lineFigures.totals(project, document, shown, selectedStatementId, entries);

    m_packagesPanel->setVisible(!document.financialStatements.isEmpty());
    if (!document.financialStatements.isEmpty()) {
        m_packages->setDocument(document, m_lineFigures, selectedStatementId);
    }
    m_metrics->setFigures(totals, shown);
    // Lines and valuation entries can be added only while one statement is selected; the combined
    // view shows and totals them without offering an add.
    const bool canAdd = selectedStatementId.has_value();
    m_provisional->setLines(shown ? shown->name + QStringLiteral(" provisional and allowance items.")
                                  : QStringLiteral("Remaining and adjusted allowances across every funding package."),
                            provisional, totals.provisionalSumTotals, canAdd);
    m_variations->setLines(shown ? shown->name + QStringLiteral(" changes, decisions and approval status.")
                                 : QStringLiteral("Approved and pending changes across every funding package."),
                           variations, totals.variationTotals, canAdd);
    m_totals->setFigures(totals, document.vatRate, entries, selectedStatementId.has_value());

    if (selectedStatementId) {
        // Kept so that setEstimates() can work out the same pending list again without a new
        // setInput(). It is not renewed in the combined view, where the pending frame is hidden
        // and setEstimates() does not read it.
        m_shownVariations = variations;
        const QList<ProjectActionItem> pending = commercial::pendingVariationActions(m_shownRecords, variations);
        m_pending->setRecords(pending, recordsLoading, m_estimates);
        // The frame also shows while records load, even with nothing pending yet; it hides once
        // loading ends with an empty list.
        m_pendingFrame->setVisible(recordsLoading || !pending.isEmpty());
    } else {
        m_pendingFrame->setVisible(false);
    }
}

// Equal estimates return at once, so a repeated delivery rebuilds nothing. Otherwise they are
// stored first, because the next setInput() passes m_estimates to the pending panel, and then go
// to the variations register. The allowances register gets none.
void CommercialStatementView::setEstimates(const QMap<QString, VariationResourceEstimate> &estimates) {
    if (estimates == m_estimates) {
        return;
    }
    m_estimates = estimates;
    m_variations->setEstimates(estimates);
    // isHidden() tells whether the frame itself was hidden. isVisible() would also be false while
    // a parent is not on screen, and the pending list would then miss the new estimates.
    if (!m_pendingFrame->isHidden()) {
        m_pending->setRecords(commercial::pendingVariationActions(m_shownRecords, m_shownVariations), false, estimates);
    }
}

bool CommercialStatementView::pendingVariationsShown() const { return !m_pendingFrame->isHidden(); }

} // namespace pellorin::commercial
