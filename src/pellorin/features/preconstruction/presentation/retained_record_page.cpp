/*
 * Shows the retained tender record of one project inside a portal shell and rebuilds the page body
 * whenever one of its two provider values changes. The constructor builds the shell around an
 * empty column and then subscribes; each listener stores its value in a member and calls render.
 * That empties the column and fills it with a spinner, a message or the record's panels. Since
 * render reads both stored values afresh, the member and the record may arrive in either order.
 */
#include "features/preconstruction/presentation/retained_record_page.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/session/current_member.h"
#include "core/widgets/clear_layout.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::preconstruction {

namespace retained_record_page {
namespace {

QWidget *recordPanel(QWidget *child) { return new PortalPanel(child, insets::panel, true); }

// Adding a child to the host's layout makes the host its parent, so callers hand their widgets
// over and must not delete them. An empty list gives an empty host, not null.
QWidget *recordStack(const QList<QWidget *> &children, int spacing) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        layout->addWidget(child);
    }
    return host;
}

QWidget *recordDivider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    setStyleRole(line, "surface", QStringLiteral("divider"));
    // One pixel high whatever the frame's own line width, so the gap between lines comes from the
    // column's spacing alone.
    line->setFixedHeight(1);
    return line;
}

// A label in capitals over its value.
QWidget *recordFact(const QString &label, const QString &value) {
    auto *valueLabel = new QLabel(value);
    valueLabel->setObjectName(QStringLiteral("factValue"));
    // The font is copied, changed and set back because a widget gives out its font as a const
    // reference, which cannot be altered in place.
    QFont bold = valueLabel->font();
    bold.setBold(true);
    valueLabel->setFont(bold);
    auto *host = recordStack({roleLabel(label.toUpper(), QStringLiteral("caption"), false), valueLabel}, 4);
    // The name takes the label as passed in, not in capitals: the first fact is found as
    // "fact:Tender value".
    host->setObjectName(QStringLiteral("fact:") + label);
    host->setMinimumWidth(180);
    return host;
}

// A panel with an icon, a title and its content.
QWidget *titledPanel(const QString &symbol, const QString &title, QWidget *content) {
    auto *head = new QWidget;
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(insets::flush);
    headLayout->setSpacing(space::related);
    headLayout->addWidget(new IconTile(symbol, QStringLiteral("accent"), 32));
    // The stretch gives the title the rest of the row, which keeps the icon at the left edge.
    headLayout->addWidget(headingLabel(title), 1);
    auto *panel = recordPanel(recordStack({head, content}, 14));
    panel->setObjectName(QStringLiteral("panel:") + title);
    return panel;
}

// Stands in for the rows of a titled panel, so the panel keeps its heading and states that nothing
// was captured. The programme and labour panels can both show one at once, so this object name
// need not be unique on the page.
QWidget *emptyBaseline(const QString &text) {
    QLabel *label = roleLabel(text, QStringLiteral("muted"));
    label->setObjectName(QStringLiteral("emptyBaseline"));
    return label;
}

// One line of cells: a bold first cell that wraps, then the others, each with its share of the width.
QWidget *cellLine(const QString &first, int firstShare, const QList<QWidget *> &others) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    auto *lead = new QLabel(first);
    QFont bold = lead->font();
    bold.setBold(true);
    lead->setFont(bold);
    lead->setWordWrap(true);
    // Shares are layout stretches. With three other cells a share of 3 gives 3:1:1:1, about half
    // of the width for the first cell, and a share of 2 gives about two fifths. Each line has a
    // layout of its own, so columns line up only as far as lines use the same shares.
    line->addWidget(lead, firstShare);
    for (QWidget *cell : others) {
        line->addWidget(cell, 1);
    }
    return row;
}

// Lines separated by thin dividers.
QWidget *dividedLines(const QString &name, const QList<QWidget *> &lines) {
    auto *host = new QWidget;
    host->setObjectName(name);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The divider goes before each line but the first: three lines get two dividers, and an
        // empty list gives an empty host with none.
        if (i > 0) {
            layout->addWidget(recordDivider());
        }
        layout->addWidget(lines[i]);
    }
    return host;
}

QWidget *programmeRows(const QList<RetainedProgrammeRow> &rows) {
    QList<QWidget *> lines;
    for (const RetainedProgrammeRow &row : rows) {
        // Start and end go into their labels as they stand in the row, so any formatting has to
        // happen before the row gets here.
        lines.append(cellLine(
            row.name, 3, {roleLabel(row.trade, QStringLiteral("muted")), new QLabel(row.start), new QLabel(row.end)}));
    }
    return dividedLines(QStringLiteral("programmeRows"), lines);
}

QWidget *labourRows(const QList<RetainedLabourRow> &rows) {
    QList<QWidget *> lines;
    for (const RetainedLabourRow &row : rows) {
        // Each number carries its unit in the cell because these lines have no header row to name
        // the columns.
        lines.append(cellLine(row.role, 2,
                              {new QLabel(QString::number(row.workingWeeks) + QStringLiteral(" working weeks")),
                               new QLabel(QString::number(row.operativeDays) + QStringLiteral(" operative days")),
                               new QLabel(QString::number(row.weekendDays) + QStringLiteral(" weekend days"))}));
    }
    return dividedLines(QStringLiteral("labourRows"), lines);
}

} // namespace
} // namespace retained_record_page

using namespace retained_record_page;

// Builds what outlives a single render: the workspace button, the shell and the body column.
// Everything inside the column is replaced by later renders.
RetainedPreconstructionRecordPage::RetainedPreconstructionRecordPage(QString projectId, QWidget *parent)
    : QWidget(parent), m_projectId(std::move(projectId)) {
    setObjectName(QStringLiteral("retainedPreconstructionRecordPage"));

    PellorinButton *workspace = outlinedButton(QStringLiteral("Project workspace"), QStringLiteral("arrow_back"));
    // Reads m_projectId because the parameter was moved from in the initialiser list. For the id
    // "p7" the route is "/projects/p7", used both by the button and as the shell's current route.
    const QString workspaceRoute = QStringLiteral("/projects/") + m_projectId;
    connect(workspace, &QPushButton::clicked, this, [workspaceRoute] {
        // Looked up at the click and not when the page is built; with no current navigation the
        // click does nothing.
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->go(workspaceRoute);
        }
    });

    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(insets::flush);
    m_bodyLayout->setSpacing(space::groups);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Pre-construction record");
    options.subtitle = QStringLiteral("Retained tender details and any captured award-time baseline.");
    options.currentRoute = workspaceRoute;
    options.projectId = m_projectId;
    options.showProjectSidebar = false;
    options.homeRoute = QStringLiteral("/dashboard");
    options.backRoute = QStringLiteral("/projects");
    options.backTooltip = QStringLiteral("Back to project register");
    options.actions = {workspace};
    m_shell = new DesktopPortalShell(options, m_body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);

    // Comes after the body layout is made, because both listeners render into it and may run at
    // any time once attached.
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
    // Gives the page its first content without relying on a listener having run. If one has, this
    // costs only a rebuild, as render starts by emptying the body.
    render();
}

// Both callbacks store the value before they render, because render takes no arguments and reads
// the members. A change in one provider is thus drawn together with the last known value of the
// other.
void RetainedPreconstructionRecordPage::attach(state::ProviderContainer &container) {
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &value) {
            m_member = value;
            render();
        },
        true);
    // The provider is chosen by project id, which does not change after construction, so the page
    // never has to subscribe again.
    container.listen(
        retainedPreconstructionRecordProvider(m_projectId), this,
        [this](const state::AsyncValue<std::optional<RetainedPreconstructionRecord>> &value) {
            m_record = value;
            render();
        },
        true);
}

// Resets the title and the loading flag together with the widgets, so messageTitle and
// showsLoading describe what render puts up next. Showing the record sets neither, which is how
// callers recognise it.
void RetainedPreconstructionRecordPage::clearBody() {
    clearLayout(m_bodyLayout);
    m_messageTitle.clear();
    m_loading = false;
}

// Picks the first case that applies: access refused, load failed, still loading, no linked record,
// record. The order matters: a member without access gets the lock message even when the record
// has loaded or its load has failed.
void RetainedPreconstructionRecordPage::render() {
    clearBody();
    // Until the member is known the record decides; the database gives the record only to its audience.
    const std::optional<WorkspaceMember> *member = m_member.valuePtr();
    // The pointer is null while no value is held, and the optional is empty when there is no
    // member. Both must be ruled out before the double dereference, and both skip the refusal
    // instead of causing it.
    if (member && *member && !mayViewRetainedTenderRecord(**member)) {
        showMessage(QStringLiteral("lock"), QStringLiteral("Commercial access required"),
                    QStringLiteral("This retained tender baseline is available to managers, administrators and the "
                                   "project commercial/QS team."));
        return;
    }
    // An error counts only while no load is running. During a retry the code goes on to an earlier
    // value if one is held, or else to the spinner.
    if (m_record.hasError() && !m_record.isLoading()) {
        showMessage(QStringLiteral("error"), QStringLiteral("The retained tender record could not be loaded"),
                    m_record.errorMessage());
        return;
    }
    const std::optional<RetainedPreconstructionRecord> *record = m_record.valuePtr();
    if (!record) {
        m_loading = true;
        auto *spinner = new PellorinSpinner;
        m_bodyLayout->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    // An empty optional is an answer and not a wait: the provider replied that the project has no
    // record.
    if (!*record) {
        showMessage(QStringLiteral("inventory_2"), QStringLiteral("No linked pre-construction record"),
                    QStringLiteral("This project was not promoted from a retained Pellorin tender record."));
        return;
    }
    // The record is passed as a reference into m_record, so nothing called from showRecord may
    // replace m_record.
    showRecord(**record);
}

void RetainedPreconstructionRecordPage::showMessage(const QString &symbol, const QString &title, const QString &text) {
    m_messageTitle = title;
    auto *panel = recordPanel(new PanelHeader(symbol, title, text));
    panel->setObjectName(QStringLiteral("recordMessage"));
    panel->setMaximumWidth(640);
    // Centred by stretches, not an alignment flag: an aligned widget gets its one-line width and its
    // wrapped texts lose their height.
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(insets::flush);
    row->addStretch(1);
    // With stretches of 1, 100 and 1 the panel takes nearly all the width until it reaches its
    // maximum of 640. Beyond that the outer stretches share the rest: a body 1000 wide leaves
    // about 180 on each side.
    row->addWidget(panel, 100);
    row->addStretch(1);
    m_bodyLayout->addWidget(centred);
    // Takes the spare height, so the message stays at the top.
    m_bodyLayout->addStretch(1);
}

// Appends panels from top to bottom and expects a body that clearBody has just emptied.
void RetainedPreconstructionRecordPage::showRecord(const RetainedPreconstructionRecord &record) {
    // The capture time alone decides the caption, the notice and the pill. The programme and
    // labour panels look at their own data instead, so neither takes it for granted that a locked
    // record has rows.
    const bool locked = record.capturedAt.has_value();

    // Heading.
    auto *over =
        roleLabel(locked ? QStringLiteral("AWARD-TIME TENDER BASELINE") : QStringLiteral("RETAINED TENDER RECORD"),
                  QStringLiteral("caption"), false);
    over->setObjectName(QStringLiteral("overLine"));
    auto *name = new QLabel(record.tenderName);
    name->setObjectName(QStringLiteral("tenderName"));
    name->setWordWrap(true);
    QFont large = name->font();
    // Scales from the label's current size: 10 points become 16. The font must be sized in points,
    // since pointSizeF gives -1 for one sized in pixels.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    name->setFont(large);
    auto *line = roleLabel(record.clientName + QStringLiteral(" · ") + retainedRecordMoney(record.tenderValue) +
                               QStringLiteral(" · Return deadline ") + retainedRecordDate(record.tenderReturn),
                           QStringLiteral("muted"));
    line->setObjectName(QStringLiteral("tenderLine"));
    QList<QWidget *> headingParts{over, name, line};
    if (locked) {
        // Only reached when locked, which makes the dereference of capturedAt valid. The time is
        // shown in the viewer's zone: 12:30 UTC reads 13:30 under British Summer Time.
        auto *pill = new Pill(QStringLiteral("Locked ") +
                                  formatDateTimePattern(record.capturedAt->toLocalTime(), u"d MMM yyyy · HH:mm"),
                              QStringLiteral("success"));
        pill->setObjectName(QStringLiteral("lockedPill"));
        headingParts.append(pill);
    }
    auto *heading = new QWidget;
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(insets::flush);
    headingLayout->setSpacing(space::groups);
    headingLayout->addWidget(new IconTile(QStringLiteral("lock_clock"), QStringLiteral("accent"), 48), 0, Qt::AlignTop);
    QWidget *texts = recordStack(headingParts, 6);
    // The last part is the pill when locked and the tender line otherwise; left alignment gives it
    // its own width instead of the column's. setAlignment finds only widgets already in the
    // layout, so this must follow recordStack.
    texts->layout()->setAlignment(headingParts.last(), Qt::AlignLeft);
    headingLayout->addWidget(texts, 1);
    m_bodyLayout->addWidget(recordPanel(heading));

    // Notice.
    auto *notice =
        new QLabel(locked ? QStringLiteral("This is the immutable tender baseline captured when the project was "
                                           "secured. The live programme and labour model may now be different.")
                          : QStringLiteral("No award-time programme or labour snapshot is available for this tender. "
                                           "The saved tender details remain available; an original award baseline "
                                           "cannot be reconstructed reliably from later live changes."));
    notice->setObjectName(QStringLiteral("baselineNotice"));
    notice->setWordWrap(true);
    // Both wordings carry the warning look; only the text depends on the capture time.
    notice->setProperty("notice", QStringLiteral("warning"));
    m_bodyLayout->addWidget(notice);

    // Submitted tender information.
    auto *facts = new QWidget;
    auto *flow = new FlowLayout(facts, 24);
    flow->addWidget(recordFact(QStringLiteral("Tender value"), retainedRecordMoney(record.tenderValue)));
    flow->addWidget(recordFact(QStringLiteral("Proposed margin"), retainedRecordMargin(record.tenderMargin)));
    // Only an absent name becomes "Not recorded"; a name that is present but empty is shown blank.
    flow->addWidget(
        recordFact(QStringLiteral("Lead estimator"), record.leadEstimator.value_or(QStringLiteral("Not recorded"))));
    flow->addWidget(recordFact(QStringLiteral("Tender return"), retainedRecordDate(record.tenderReturn)));
    m_bodyLayout->addWidget(
        titledPanel(QStringLiteral("description"), QStringLiteral("Submitted tender information"), facts));

    // Programme.
    const QList<RetainedProgrammeRow> tasks = retainedProgramme(record).rows;
    // An empty list is the only sign of a missing programme here, so it leads to the note.
    m_bodyLayout->addWidget(titledPanel(
        QStringLiteral("timeline"), QStringLiteral("Original tender programme"),
        tasks.isEmpty() ? emptyBaseline(QStringLiteral("No tender programme was captured.")) : programmeRows(tasks)));

    // Labour.
    const std::optional<QList<RetainedLabourRow>> labour = retainedLabourRows(record);
    // Labour keeps two cases apart that the programme does not: no value at all gives the note,
    // while a captured but empty list gives the panel without rows.
    m_bodyLayout->addWidget(titledPanel(
        QStringLiteral("group"), QStringLiteral("Original tender labour model"),
        labour ? labourRows(*labour) : emptyBaseline(QStringLiteral("No tender labour model was captured."))));
    m_bodyLayout->addStretch(1);
}

} // namespace pellorin::preconstruction
