/*
 * Lets the user pick the sections of an evidence report beside a preview of the figures behind
 * them. The constructor builds the header, a slot for the preview, one row per entry in
 * reviewSections and the two buttons, then calls refresh. After that a switch runs toggle, which
 * updates m_included and calls refresh to recount, replace the preview and enable or disable the
 * create button. m_switches and m_counts tie the rows to their section keys.
 * showAdjudicationReportReviewSheet opens the dialog, suspends until it closes and returns the
 * chosen options, or nothing if it was not accepted.
 */
#include "features/reports/presentation/evidence_report_review_sheet.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace {

constexpr int reviewSheetWidth = 760;

// One row of the sheet. The key links the row to m_included, to its switch and to its count, so it
// must be unique in the table; the other fields are display text and the icon's name.
struct ReviewSection {
    const char *key;
    const char *title;
    const char *description;
    const char *icon;
};

// The switches, in the report's fixed section order.
const ReviewSection reviewSections[] = {
    {evidence_report_data::projectParticulars, "Project particulars",
     "Project, client, contract value, PM/QS and site details.", "work"},
    {evidence_report_data::delayAttribution, "Delay attribution summary",
     "Delay days by trade/client/designer from programme movements and logged delay days.", "bar_chart"},
    {evidence_report_data::programmeRecord, "Programme record",
     "Current programme rows with baseline, current dates and progress.", "timeline"},
    {evidence_report_data::programmeMovements, "Programme slippage history",
     "Old dates, new dates, days moved, trade and stated reason for each date change.", "compare_arrows"},
    {evidence_report_data::rfiSchedule, "RFI schedule",
     "Raised date, required-by date, supplied date, days late, status and response journal.", "help_outline"},
    {evidence_report_data::actionTracker, "Action tracker",
     "Action items, ownership, status, due dates and supporting notes.", "task_alt"},
    {evidence_report_data::variations, "Variations",
     "Submitted/approved value, who approved, when approved and pending days to handover.", "request_quote"},
    {evidence_report_data::eotAndEwn, "Project events and formal submissions",
     "Potential events and contract-specific correspondence recorded in the Project Event Register.",
     "notifications_none"},
    {evidence_report_data::progressOverview, "Progress overview",
     "Weekly/general progress updates only, as formal progress reports remain separate exhibits.", "trending_up"},
    {evidence_report_data::weatherRecord, "Weather record",
     "Full project weather history with conditions, rainfall, temperatures, wind, peak gusts and every "
     "configured threshold.",
     "water_drop"},
    {evidence_report_data::siteEvidence, "Site visits and photo evidence",
     "Site visit notes and photo evidence counts from records and visits.", "photo_library"},
    {evidence_report_data::projectRecords, "Diaries, surveys and other project records",
     "Daily Site Diaries, Initial Site Surveys, meeting notes, H&S and every other shared mobile/desktop record not "
     "already covered above.",
     "checklist"},
    {evidence_report_data::issuedPdfs, "Issued PDF log",
     "Report and notice issue register, including generated file names and recipients.", "picture_as_pdf"},
};

// The leading parties shown as chips; the attribution switch counts every party.
constexpr qsizetype shownDelayParties = 8;

// The background is the accent at alpha 0x24, which is 36 of 255 or about 14 percent, so the icon
// in the full accent stands out on it. A QLabel does not fill its background by itself, hence
// setAutoFillBackground alongside the palette.
QLabel *reviewIconTile(const QString &symbol, const QColor &accent) {
    auto *tile = new QLabel;
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(materialIcon(symbol, accent, 22).pixmap(22, 22));
    tile->setAutoFillBackground(true);
    QColor tint = accent;
    tint.setAlpha(0x24);
    QPalette palette = tile->palette();
    palette.setColor(QPalette::Window, tint);
    tile->setPalette(palette);
    return tile;
}

// The grip at the top of the sheet: dragging it up makes the sheet taller, down shorter, within the
// sheet's least and most heights.
class ReviewSheetHandle : public QWidget {
public:
    // The sheet is resized through this pointer but not owned; it must outlive the handle, as it
    // does when the handle is one of its descendants.
    explicit ReviewSheetHandle(QWidget *sheet) : m_sheet(sheet) {
        setObjectName(QStringLiteral("evidenceSheetHandle"));
        setCursor(Qt::SizeVerCursor);
        setFixedHeight(space::groups + space::related);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets::flush);
        auto *grip = new QLabel;
        grip->setPixmap(materialIcon(QStringLiteral("drag_indicator"), QColor(namedColour::slate), 18).pixmap(18, 18));
        row->addStretch();
        row->addWidget(grip);
        row->addStretch();
        setToolTip(QStringLiteral("Drag to resize"));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // Global coordinates are used because resizing the sheet can move the handle under the
        // pointer, which would shift local ones in the middle of a drag.
        m_startY = event->globalPosition().y();
        m_startHeight = m_sheet->height();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!(event->buttons() & Qt::LeftButton)) {
            return;
        }
        // The height is worked out from the start of the drag and not from the previous move, so
        // rounding does not add up and a pointer that overshoots a limit picks the edge up again
        // at the same spot. Screen y grows downwards, hence the minus: pressed at 300 with a
        // height of 600, moving to 260 gives 640 and moving to 350 gives 550.
        const int height = m_startHeight - int(event->globalPosition().y() - m_startY);
        m_sheet->resize(m_sheet->width(), qBound(m_sheet->minimumHeight(), height, m_sheet->maximumHeight()));
        event->accept();
    }

private:
    QWidget *m_sheet;
    qreal m_startY = 0;
    int m_startHeight = 0;
};

} // namespace

// A new sheet starts with every key of allKeys() included. The order of the steps below matters:
// the rows read m_included for their switches, while refresh uses the preview slot, the count
// labels and m_create, so it has to come last.
AdjudicationReportReviewSheet::AdjudicationReportReviewSheet(QWidget *parent, EvidenceReviewInputs inputs)
    : DialogFrame(parent, QStringLiteral("Review Project Evidence Report"), reviewSheetWidth),
      m_inputs(std::move(inputs)), m_included(evidence_report_data::allKeys()) {
    setObjectName(QStringLiteral("evidenceReportReviewSheet"));
    setWindowHeightShare(heightShare, leastHeightShare, mostHeightShare);
    setSizeGripEnabled(false);
    // The header and its handle stay above the scrolling body.
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout())) {
        outer->insertWidget(0, header());
    }
    QVBoxLayout *column = content();
    column->setSpacing(space::items);
    // This layout reserves the place above the rows. A preview rebuilt by refresh goes back into
    // it; added straight to the column, it would land below the sections.
    m_previewHost = new QVBoxLayout;
    m_previewHost->setContentsMargins(insets::flush);
    column->addLayout(m_previewHost);
    for (const ReviewSection &section : reviewSections) {
        column->addWidget(sectionRow(QString::fromLatin1(section.key)));
    }
    column->addStretch();
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("evidenceSheetCancel"));
    m_create = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Create PDF bundle"),
                               QStringLiteral("picture_as_pdf"));
    m_create->setObjectName(QStringLiteral("evidenceSheetCreate"));
    refresh();
}

QWidget *AdjudicationReportReviewSheet::header() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("evidenceSheetHeader"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(margin, space::tight, margin, space::none);
    column->setSpacing(space::tight);
    m_handle = new ReviewSheetHandle(this);
    column->addWidget(m_handle);
    auto *row = new QHBoxLayout;
    row->setSpacing(space::items);
    row->addWidget(reviewIconTile(QStringLiteral("folder"), QColor(PellorinTheme::accent)), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(headingLabel(QStringLiteral("Review Project Evidence Report")));
    texts->addWidget(roleLabel(QStringLiteral("Select the factual project records to include in the PDF pack."),
                               QStringLiteral("muted")));
    row->addLayout(texts, 1);
    m_close = new PellorinButton(PellorinButton::Kind::text, QString(), QStringLiteral("close"));
    m_close->setObjectName(QStringLiteral("evidenceSheetClose"));
    m_close->setToolTip(QStringLiteral("Close"));
    // In a dialog, Enter can press a button that is auto-default. Turning that off keeps Enter
    // from closing the sheet by way of this button.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &DialogFrame::closeByUser);
    row->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(row);
    return box;
}

// Builds the row and registers its switch and count label under the key. The key has to be in
// reviewSections, since the entry found is used without a check; the constructor passes keys from
// that same table.
QWidget *AdjudicationReportReviewSheet::sectionRow(const QString &key) {
    const ReviewSection *section = nullptr;
    for (const ReviewSection &each : reviewSections) {
        if (key == QLatin1String(each.key)) {
            section = &each;
        }
    }
    auto *rowBox = new QWidget;
    rowBox->setObjectName(QStringLiteral("evidenceSection"));
    auto *row = new QHBoxLayout(rowBox);
    row->setContentsMargins(insets::row);
    row->setSpacing(space::items);
    row->addWidget(reviewIconTile(QString::fromLatin1(section->icon), QColor(PellorinTheme::accent)), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(roleLabel(QString::fromUtf8(section->title), QStringLiteral("section")));
    texts->addWidget(roleLabel(QString::fromUtf8(section->description), QStringLiteral("muted")));
    row->addLayout(texts, 1);
    // Starts empty; refresh writes the number once the figures have been worked out.
    auto *count = roleLabel(QString(), QStringLiteral("section"), false);
    count->setObjectName(QStringLiteral("evidenceSectionCount"));
    row->addWidget(count, 0, Qt::AlignVCenter);
    auto *toggleSwitch = new QCheckBox;
    toggleSwitch->setObjectName(QStringLiteral("evidenceSectionSwitch"));
    toggleSwitch->setAccessibleName(QString::fromUtf8(section->title));
    // The state is set before the signal is connected. The other way round, the first
    // setChecked(true) would run toggle and refresh while the constructor has not yet made
    // m_create.
    toggleSwitch->setChecked(m_included.contains(key));
    // The key is captured by value because the constructor passes a temporary string that is gone
    // long before the switch is used.
    connect(toggleSwitch, &QCheckBox::toggled, this, [this, key](bool on) { toggle(key, on); });
    row->addWidget(toggleSwitch, 0, Qt::AlignVCenter);
    m_switches.insert(key, toggleSwitch);
    m_counts.insert(key, count);
    return rowBox;
}

// Draws from m_figures, so refresh must have filled it first. The panel is returned without a
// parent and is owned once m_previewHost takes it.
QWidget *AdjudicationReportReviewSheet::previewPanel() const {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("evidencePreview"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(roleLabel(m_inputs.project.projectName, QStringLiteral("section")));
    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, space::related);
    chipFlow->setContentsMargins(insets::flush);
    const qsizetype threshold = m_figures.thresholdDays;
    const QList<std::pair<QString, QString>> pills{
        {QStringLiteral("Delay parties"), QString::number(m_figures.delayDays.size())},
        {QStringLiteral("RFIs"), QString::number(m_figures.rfis)},
        {QStringLiteral("Variations"), QString::number(m_figures.variationLogs)},
        {QStringLiteral("Weather threshold days"),
         QString::number(threshold) + (threshold == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) +
             QStringLiteral(" highlighted")},
    };
    for (const auto &[label, value] : pills) {
        auto *pill = new Pill(label + QStringLiteral(": ") + value, QStringLiteral("accent"));
        pill->setObjectName(QStringLiteral("evidencePreviewChip"));
        chipFlow->addWidget(pill);
    }
    column->addWidget(chips);
    if (!m_figures.delayDays.isEmpty()) {
        auto *heading = roleLabel(QStringLiteral("Delay days by party"), QStringLiteral("caption"));
        heading->setObjectName(QStringLiteral("evidenceDelayHeading"));
        column->addWidget(heading);
        auto *parties = new QWidget;
        auto *partyFlow = new FlowLayout(parties, space::related);
        partyFlow->setContentsMargins(insets::flush);
        // Takes the first shownDelayParties entries in the order of delayDays, or fewer if there
        // are not that many. With 10 parties, 8 chips appear here while the pill above still says
        // "Delay parties: 10".
        for (const PartyDelayDays &party : m_figures.delayDays.mid(0, shownDelayParties)) {
            auto *pill = new Pill(party.party + QStringLiteral(": ") + QString::number(party.days) + QLatin1Char('d'));
            pill->setObjectName(QStringLiteral("evidenceDelayChip"));
            partyFlow->addWidget(pill);
        }
        column->addWidget(parties);
    }
    return panel;
}

// Removing the key before appending it keeps m_included free of duplicates, even when a section is
// switched on twice. It also means the list follows the order of switching and not the section
// order: from A, B, C, turning A off and on again gives B, C, A.
void AdjudicationReportReviewSheet::toggle(const QString &key, bool on) {
    m_included.removeAll(key);
    if (on) {
        m_included.append(key);
    }
    // After a click the switch already matches and nothing happens here. When toggle is called
    // directly the switch has to follow, with its signals blocked, or its toggled signal would
    // call toggle a second time.
    if (QCheckBox *toggleSwitch = m_switches.value(key); toggleSwitch && toggleSwitch->isChecked() != on) {
        const QSignalBlocker quiet(toggleSwitch);
        toggleSwitch->setChecked(on);
    }
    refresh();
}

// The figures come first because both the preview and the counts read them. They are worked out
// from m_inputs and not from m_included, so a section that is switched off keeps its number.
void AdjudicationReportReviewSheet::refresh() {
    m_figures = EvidenceReviewFigures::of(m_inputs);
    // The old panel lives on until the event loop deletes it, so it is hidden to keep it from
    // showing beside its successor.
    if (m_preview) {
        m_preview->hide();
        m_preview->deleteLater();
    }
    m_preview = previewPanel();
    m_previewHost->addWidget(m_preview);
    for (auto count = m_counts.constBegin(); count != m_counts.constEnd(); ++count) {
        count.value()->setText(QString::number(m_figures.sectionCount(count.key())));
    }
    // An empty selection cannot be submitted with this button; switching one section back on
    // enables it again.
    m_create->setEnabled(!m_included.isEmpty());
}

// Reads the chips of the current panel, in a search below m_preview and not below the sheet: a
// replaced panel awaiting deletion is still a child of the sheet, and its chips would be listed as
// well.
QStringList AdjudicationReportReviewSheet::previewChips() const {
    QStringList texts;
    if (m_preview) {
        for (const QLabel *pill : m_preview->findChildren<QLabel *>(QStringLiteral("evidencePreviewChip"))) {
            texts << pill->text();
        }
    }
    return texts;
}

// Empty when no party has delay days, as previewPanel then makes no such chips, and never longer
// than shownDelayParties.
QStringList AdjudicationReportReviewSheet::delayChips() const {
    QStringList texts;
    if (m_preview) {
        for (const QLabel *pill : m_preview->findChildren<QLabel *>(QStringLiteral("evidenceDelayChip"))) {
            texts << pill->text();
        }
    }
    return texts;
}

QCoro::Task<std::optional<AdjudicationReportOptions>> showAdjudicationReportReviewSheet(QWidget *parent,
                                                                                        EvidenceReviewInputs inputs) {
    // The sheet deletes itself on closing because of WA_DeleteOnClose, so it is held in a QPointer
    // that turns null when that happens. Using the parent's top-level window makes the modality
    // block that whole window.
    QPointer<AdjudicationReportReviewSheet> sheet =
        new AdjudicationReportReviewSheet(parent ? parent->window() : nullptr, std::move(inputs));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The awaiter is created before the sheet opens, so it is in place before any close can
    // happen. open() returns at once, and the coroutine then waits without blocking the event
    // loop.
    DialogResult closed(sheet);
    sheet->open();
    const int result = co_await closed;
    // The parent window can take the sheet down with it during the wait, so the pointer is checked
    // as well as the result. Cancelling and a vanished sheet both give nullopt, and options() is
    // read only from a sheet that still exists.
    if (result != QDialog::Accepted || !sheet) {
        co_return std::nullopt;
    }
    co_return sheet->options();
}

} // namespace pellorin::reports
