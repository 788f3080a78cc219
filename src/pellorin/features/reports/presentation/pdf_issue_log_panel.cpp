/*
 * Draws the log of issued PDFs, grouped by day, with filters and a growing number of rows.
 * setLog() and the filter choices end in rebuild(), which derives m_view from the log and the
 * chosen filters and makes the widgets from it. The two busy flags take a lighter path:
 * applyBusy() alters the existing buttons in place, and rebuild() ends with it so that new widgets
 * match the flags. The panel does no reprinting or exporting itself; it emits a signal and is told
 * of progress through setReprinting() and setExportingRegister().
 */
#include "features/reports/presentation/pdf_issue_log_panel.h"

#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace pdf_issue_log_panel {
namespace {

// Rows narrower than this put the button below the texts: 779 stacks, 780 stays side by side.
constexpr int rowSideBySideWidth = 780;

// Several tones share a hue on purpose of the cases below: status and cloud are green; current,
// period and verified are blue. The return after the switch serves a value outside the enumerators
// and gives it the slate of a superseded issue.
QColor pillHue(pdf_issue_log::LogPillTone tone) {
    using pdf_issue_log::LogPillTone;
    switch (tone) {
    case LogPillTone::status:
    case LogPillTone::cloud: return QColor(namedColour::green);
    case LogPillTone::current:
    case LogPillTone::period:
    case LogPillTone::verified: return QColor(namedColour::blue);
    case LogPillTone::superseded: return QColor(namedColour::slate);
    case LogPillTone::reportType: return QColor(namedColour::teal);
    case LogPillTone::reference: return QColor(namedColour::indigo);
    case LogPillTone::revision: return QColor(namedColour::violet);
    case LogPillTone::waiting: return QColor(namedColour::amber);
    }
    return QColor(namedColour::slate);
}

// The text in bold in its hue, on the hue at 12 % inside a border of it at 45 %.
Pill *logPill(const pdf_issue_log::LogPill &pill) {
    const QColor hue = pillHue(pill.tone);
    // Copied first, because setAlphaF() changes the colour it is called on and the text needs the
    // hue opaque.
    QColor fill = hue;
    fill.setAlphaF(0.12);
    QColor border = hue;
    border.setAlphaF(0.45);
    auto *label = new Pill(pill.text, fill, border, hue.darker(115), 9, QFont::Bold);
    label->setObjectName(QStringLiteral("issueLogPill"));
    return label;
}

// Names such as "issueLogTitle" are repeated in each row, so a search by name has to start from
// one row.
QLabel *namedLabel(const QString &text, const QString &role, const QString &name, bool wrap = true) {
    QLabel *label = roleLabel(text, role, wrap);
    label->setObjectName(name);
    return label;
}

// A chip's look is fixed when it is made. A new choice shows because chooseType() and
// chooseCurrentOnly() rebuild the panel with fresh chips.
PellorinButton *chip(const QString &text, bool selected) {
    auto *button = outlinedButton(text);
    button->setObjectName(QStringLiteral("issueLogChip"));
    button->setProperty("selected", selected);
    if (selected) {
        // Deepened so that the label reads on the tint of its own hue.
        button->setHue(QColor(PellorinTheme::accent).darker(140), true);
    }
    return button;
}

} // namespace
} // namespace pdf_issue_log_panel

using namespace pdf_issue_log_panel;

// ---- row -----------------------------------------------------------------------------------------

PdfIssueLogRow::PdfIssueLogRow(const ReportExportLogEntry &entry, bool isCurrent,
                               const std::optional<QString> &supersededLabel, bool reprinting, QWidget *parent)
    : QWidget(parent), m_entry(entry) {
    setObjectName(QStringLiteral("issueLogRow"));
    // Starts side by side, with the button centred to match; the first resizeEvent() turns it into
    // a column if the width calls for it.
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(insets::row);
    m_row->setSpacing(space::items);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    auto *pillsHost = new QWidget;
    auto *pills = new FlowLayout(pillsHost, space::tight);
    pills->setContentsMargins(insets::flush);
    for (const pdf_issue_log::LogPill &pill : pdf_issue_log::rowPills(entry, isCurrent)) {
        pills->addWidget(logPill(pill));
    }
    texts->addWidget(pillsHost);
    texts->addWidget(namedLabel(entry.title, QStringLiteral("section"), QStringLiteral("issueLogTitle")));
    texts->addWidget(
        namedLabel(pdf_issue_log::issueLine(entry), QStringLiteral("muted"), QStringLiteral("issueLogIssueLine")));
    if (supersededLabel) {
        texts->addWidget(namedLabel(QStringLiteral("Supersedes ") + *supersededLabel, QStringLiteral("caption"),
                                    QStringLiteral("issueLogSupersedes")));
    }
    auto *file = new ElidedLabel(pdf_issue_log::fileLine(entry), QStringLiteral("muted"));
    file->setObjectName(QStringLiteral("issueLogFile"));
    texts->addWidget(file);
    // Asked first because fileSha256 is optional and is dereferenced below. The digest has no
    // spaces at which a wrapping label could break, hence the elided one.
    if (entry.hasIntegrityFingerprint()) {
        auto *digest = new ElidedLabel(QStringLiteral("SHA-256 ") + *entry.fileSha256, QStringLiteral("caption"));
        digest->setObjectName(QStringLiteral("issueLogSha"));
        texts->addWidget(digest);
    }
    // The stretch of 1 gives the texts all the width that the button does not need.
    m_row->addLayout(texts, 1);
    m_button = outlinedButton(pdf_issue_log::reprintLabel(entry, reprinting), QStringLiteral("picture_as_pdf"));
    m_button->setObjectName(QStringLiteral("issueLogReprint"));
    // A row made while a reprint runs, for instance after a filter change, starts out disabled
    // like the others.
    m_button->setEnabled(!reprinting);
    m_row->addWidget(m_button, 0, Qt::AlignVCenter);
}

// The label depends on the entry as well as on the flag, which is why the row keeps m_entry.
void PdfIssueLogRow::setReprinting(bool reprinting) {
    m_button->setText(pdf_issue_log::reprintLabel(m_entry, reprinting));
    m_button->setEnabled(!reprinting);
}

// Read from the layout's direction, so there is no separate flag that could disagree with it.
bool PdfIssueLogRow::stacked() const { return m_row->direction() == QBoxLayout::TopToBottom; }

void PdfIssueLogRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Acts only when the threshold is crossed: going from 800 to 700 turns the row into a column,
    // and going on to 600 changes nothing, which spares a new layout at each step of a drag.
    const bool stack = event->size().width() < rowSideBySideWidth;
    if (stack != stacked()) {
        m_row->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // The alignment has to follow the direction. In a column AlignVCenter says nothing about
        // the horizontal, and the button would be stretched across the whole row; AlignLeft keeps
        // its natural width.
        m_row->setAlignment(m_button, stack ? Qt::AlignLeft : Qt::AlignVCenter);
    }
}

// ---- panel ---------------------------------------------------------------------------------------

PdfIssueLog::PdfIssueLog(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pdfIssueLog"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::panel);
    m_column->setSpacing(space::items);
    // Loading until the first setLog(), so that the panel does not claim an empty log before any
    // answer has come.
    m_log = state::AsyncValue<QList<ReportExportLogEntry>>::loading();
    rebuild();
}

// The filters and the row limit are left alone, so a refreshed log keeps the user's choice and the
// rows already unfolded.
void PdfIssueLog::setLog(const state::AsyncValue<QList<ReportExportLogEntry>> &log) {
    m_log = log;
    rebuild();
}

void PdfIssueLog::setReprinting(bool reprinting) {
    // An unchanged flag is ignored. A changed one does not rebuild, so the rows and their layout
    // stay where they are.
    if (reprinting != m_reprinting) {
        m_reprinting = reprinting;
        applyBusy();
    }
}

void PdfIssueLog::setExportingRegister(bool exporting) {
    if (exporting != m_exporting) {
        m_exporting = exporting;
        applyBusy();
    }
}

// No value means all report types. The limit goes back to one batch, as the rows unfolded under
// the previous filter say nothing about the new list.
void PdfIssueLog::chooseType(const std::optional<QString> &type) {
    m_selectedType = type;
    m_rowLimit = rowBatch;
    rebuild();
}

void PdfIssueLog::chooseCurrentOnly(bool currentOnly) {
    m_currentOnly = currentOnly;
    m_rowLimit = rowBatch;
    rebuild();
}

// After a filter choice the limit is one batch; two presses make it three. The rows are all made
// again, not only the added ones.
void PdfIssueLog::showMore() {
    m_rowLimit += rowBatch;
    rebuild();
}

void PdfIssueLog::applyBusy() {
    for (const QPointer<PdfIssueLogRow> &row : std::as_const(m_rows)) {
        // The rows are QPointers, so one destroyed since the last rebuild reads as null and is
        // passed over.
        if (row) {
            row->setReprinting(m_reprinting);
        }
    }
    if (m_registerButton) {
        m_registerButton->setText(m_exporting ? QStringLiteral("Preparing...") : QStringLiteral("Issue register"));
        m_registerButton->setSymbol(m_exporting ? QStringLiteral("hourglass_empty") : QStringLiteral("picture_as_pdf"));
        // Depends on the whole log, not on what the filter leaves: with a filter that matches
        // nothing the button stays enabled. It is disabled while a refresh runs, even though the
        // earlier rows are still shown.
        m_registerButton->setEnabled(!m_view.entries.isEmpty() && !m_log.isLoading() && !m_exporting);
    }
}

// Also sets m_registerButton, which applyBusy() needs afterwards; the text and symbol given here
// are those of the idle state.
QWidget *PdfIssueLog::header() {
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("history"), QColor(PellorinTheme::accent), 24).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(roleLabel(QStringLiteral("PDF issue log"), QStringLiteral("section")));
    texts->addWidget(roleLabel(QStringLiteral("Progress, Programme, Project Event, Commercial and Actions PDFs are "
                                              "listed here for later review."),
                               QStringLiteral("muted")));
    row->addLayout(texts, 1);
    m_registerButton = outlinedButton(QStringLiteral("Issue register"), QStringLiteral("picture_as_pdf"));
    m_registerButton->setObjectName(QStringLiteral("issueRegisterButton"));
    connect(m_registerButton, &QPushButton::clicked, this, [this] {
        // The flag is read at the moment of the click, so a second request is not made during an
        // export, whatever the button shows.
        if (!m_exporting) {
            Q_EMIT registerRequested();
        }
    });
    row->addWidget(m_registerButton, 0, Qt::AlignTop);
    // During a refresh this reads "Loading" even when earlier entries are still listed below.
    auto *count =
        new CountPill(m_log.isLoading() ? QStringLiteral("Loading") : pdf_issue_log::pdfCount(m_view.entries.size()));
    count->setObjectName(QStringLiteral("issueLogCount"));
    row->addWidget(count, 0, Qt::AlignTop);
    return host;
}

QWidget *PdfIssueLog::filters() {
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("issueLogFilters"));
    auto *flow = new FlowLayout(host, space::related);
    flow->setContentsMargins(insets::flush);
    // The choice between revisions is offered only when the log holds a superseded issue; without
    // one both chips would give the same list.
    if (m_view.anySuperseded) {
        PellorinButton *all = chip(QStringLiteral("All revisions"), !m_currentOnly);
        connect(all, &QPushButton::clicked, this, [this] { chooseCurrentOnly(false); });
        flow->addWidget(all);
        PellorinButton *current = chip(QStringLiteral("Current issues"), m_currentOnly);
        connect(current, &QPushButton::clicked, this, [this] { chooseCurrentOnly(true); });
        flow->addWidget(current);
    }
    // Marked from the type the view reports, not from m_selectedType, so that the chips agree with
    // the rows drawn from that same view.
    PellorinButton *allTypes = chip(QStringLiteral("All report types"), !m_view.selectedType);
    connect(allTypes, &QPushButton::clicked, this, [this] { chooseType(std::nullopt); });
    flow->addWidget(allTypes);
    for (const QString &type : std::as_const(m_view.reportTypes)) {
        PellorinButton *each = chip(type, m_view.selectedType == type);
        // The type is captured by value, because the click leads to rebuild(), which replaces the
        // m_view this loop reads from.
        connect(each, &QPushButton::clicked, this, [this, type] { chooseType(type); });
        flow->addWidget(each);
    }
    return host;
}

void PdfIssueLog::rebuild() {
    // The old widgets may be running the click that led here.
    clearLayout(m_column);
    m_rows.clear();
    QList<ReportExportLogEntry> entries;
    // On an error the entries stay empty even if an earlier value is held, so the failure stands
    // alone and the register cannot be requested. A refresh that still has a value keeps its rows.
    if (!m_log.hasError() && m_log.hasValue()) {
        entries = m_log.value();
    }
    // Before header() and filters(), as both read m_view.
    m_view = pdf_issue_log::PdfIssueLogView::of(std::move(entries), m_selectedType, m_currentOnly);
    m_column->addWidget(header());
    if (m_view.showsFilters()) {
        m_column->addWidget(filters());
    }
    // The order matters: failure first, then a load with nothing yet to show, then an empty log,
    // and last a filter without matches, where the log has entries but no group is left.
    if (m_log.hasError()) {
        auto *failure = namedLabel(QStringLiteral("PDF issue log could not be loaded."), QStringLiteral("error"),
                                   QStringLiteral("issueLogFailure"));
        m_column->addWidget(failure);
    } else if (m_log.isLoading() && m_view.entries.isEmpty()) {
        auto *loading = new QWidget;
        loading->setObjectName(QStringLiteral("issueLogLoading"));
        auto *row = new QHBoxLayout(loading);
        row->setContentsMargins(insets::flush);
        row->addWidget(new PellorinSpinner(18));
        row->addWidget(roleLabel(QStringLiteral("Loading PDF issue log..."), QStringLiteral("muted")), 1);
        m_column->addWidget(loading);
    } else if (m_view.entries.isEmpty()) {
        m_column->addWidget(namedLabel(QStringLiteral("No PDF reports have been logged yet. New reports will appear "
                                                      "here after they are created."),
                                       QStringLiteral("muted"), QStringLiteral("issueLogEmpty")));
    } else if (m_view.groups.isEmpty()) {
        m_column->addWidget(namedLabel(QStringLiteral("No PDFs match this filter."), QStringLiteral("muted"),
                                       QStringLiteral("issueLogEmpty")));
    } else {
        // Read once, so that all day labels of one rebuild are measured from the same date even
        // across midnight.
        const QDate today = QDate::currentDate();
        int made = 0;
        for (const PdfIssueLogDateGroup &group : std::as_const(m_view.groups)) {
            // Tested before the heading is made, so that a day whose rows are all past the limit
            // gets no heading.
            if (made >= m_rowLimit) {
                break;
            }
            auto *day = new QWidget;
            day->setObjectName(QStringLiteral("issueLogDay"));
            auto *dayRow = new QHBoxLayout(day);
            dayRow->setContentsMargins(insets::flush);
            dayRow->setSpacing(space::related);
            auto *calendar = new QLabel;
            calendar->setPixmap(
                materialIcon(QStringLiteral("calendar_today"), QColor(PellorinTheme::accent), 18).pixmap(18, 18));
            dayRow->addWidget(calendar);
            dayRow->addWidget(namedLabel(pdf_issue_log::dayLabel(group.date, today), QStringLiteral("title"),
                                         QStringLiteral("issueLogDayLabel")),
                              1);
            // Counts the whole day, including entries that the row limit still holds back.
            auto *dayCount = new CountPill(pdf_issue_log::pdfCount(group.entries.size()));
            dayCount->setObjectName(QStringLiteral("issueLogDayCount"));
            dayRow->addWidget(dayCount);
            m_column->addWidget(day);
            for (const ReportExportLogEntry &entry : group.entries) {
                // With a limit of 3 and days of 2, 2 and 1 entries, the second day gets one row;
                // its next entry finds made at 3 and breaks, leaving made at 4, and the outer test
                // then stops before the third day.
                if (made++ >= m_rowLimit) {
                    break;
                }
                const std::optional<QString> superseded = m_view.supersededLabels.of(entry);
                auto *row = new PdfIssueLogRow(entry, m_view.currentIds.contains(entry.id), superseded, m_reprinting);
                // The entry is captured by value, since the view it comes from is replaced at the
                // next rebuild while the signal still has to carry it.
                connect(row->button(), &QPushButton::clicked, this, [this, entry] {
                    if (!m_reprinting) {
                        Q_EMIT reprintRequested(entry);
                    }
                });
                m_rows.append(row);
                m_column->addWidget(row);
            }
        }
        // Counted from the rows really made, because made has run one too far when the inner loop
        // breaks. In the example above, 5 shown entries less 3 rows give "Show more (2 more)".
        if (const qsizetype rest = m_view.shownCount() - m_rows.size(); rest > 0) {
            PellorinButton *more =
                textButton(QStringLiteral("Show more (%1 more)").arg(rest), QStringLiteral("expand_more"));
            more->setObjectName(QStringLiteral("issueLogMore"));
            connect(more, &QPushButton::clicked, this, [this] { showMore(); });
            m_column->addWidget(more, 0, Qt::AlignLeft);
        }
    }
    // Needed after each rebuild: header() always makes the register button in its idle, enabled
    // form, and this puts the flags and the empty or loading log back onto it.
    applyBusy();
}

} // namespace pellorin::reports
