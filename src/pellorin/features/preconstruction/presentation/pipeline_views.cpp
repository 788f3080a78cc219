/*
 * Draws the pre-construction registers: the section buttons, the lead register and the rows for
 * leads and tenders. LeadRegisterView::show() reduces each lead to a LeadRowView value, and
 * LazyRows builds the rows in batches as the followed scroll area nears the end of those built.
 * Rows whose value is unchanged are carried from takeRows() into the next reset(). User actions
 * leave as signals, most with the record's id, and the widgets here change no lead or tender
 * themselves. The lead and tender rows switch between a wide and a narrow form by moving the same
 * child widgets into a new layout, driven by resizeEvent().
 */
#include "features/preconstruction/presentation/pipeline_views.h"
#include "core/theme/pellorin_theme.h"

#include "core/theme/dashboard_palette.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "core/widgets/clear_layout.h"
#include "model/records/data/design_providers.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/domain/tender_row_text.h"
#include "shared/kit/badges.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <memory>

namespace pellorin::preconstruction {

namespace pipeline_views {
namespace {

// The day is taken after conversion to local time, so a moment stored in another zone can show as
// the day before or after its stored date. A missing moment gives the fallback text.
QString shownDay(const std::optional<QDateTime> &moment, const QString &fallback) {
    return moment ? formatDateTimePattern(moment->toLocalTime(), u"d MMM yyyy") : fallback;
}

// Accent leaves the switch and shares the final return, which also covers a value outside the
// listed cases.
QString toneOf(RowTone tone) {
    switch (tone) {
    case RowTone::warning: return QStringLiteral("warning");
    case RowTone::danger: return QStringLiteral("danger");
    case RowTone::success: return QStringLiteral("success");
    case RowTone::accent: break;
    }
    return QStringLiteral("accent");
}

// The layout gives the children to the returned host, so they are deleted with it. The host has no
// parent until the caller places it.
QWidget *column(const QList<QWidget *> &children, int spacing = space::tight) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return host;
}

// A small upper-case caption over its value.
QWidget *captioned(const QString &caption, const QString &value, const QString &valueRole = {}, int width = 0) {
    // Without a role the value wraps over several lines; with one it is drawn by roleLabel().
    QLabel *shown = valueRole.isEmpty() ? wrappedLabel(value) : roleLabel(value, valueRole);
    shown->setObjectName(QStringLiteral("value"));
    auto *host = column({roleLabel(caption.toUpper(), QStringLiteral("caption"), false), shown});
    // The name keeps the caption as the caller wrote it, before upper-casing, so "Last contact" is
    // found as "value:Last contact".
    host->setObjectName(QStringLiteral("value:") + caption);
    if (width > 0)
        host->setFixedWidth(width);
    return host;
}

// "COMPANY CONTACT": the person and client over the telephone and e-mail, each one line ending in an
// ellipsis where it is cut (an e-mail address is one long word that cannot wrap).
QWidget *contactValue(const QString &contact) {
    // Relies on the newline that leadRowView() puts between the person and the telephone and
    // e-mail; each piece becomes a label of its own.
    const QStringList lines = contact.split(QLatin1Char('\n'));
    QList<QWidget *> parts{roleLabel(QStringLiteral("COMPANY CONTACT"), QStringLiteral("caption"), false)};
    for (const QString &line : lines) {
        auto *shown = new ElidedLabel(line);
        shown->setObjectName(QStringLiteral("value"));
        parts << shown;
    }
    auto *host = column(parts);
    host->setObjectName(QStringLiteral("value:Company contact"));
    return host;
}

QWidget *divider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QProgressBar *bar(int value, int maximum) {
    auto *progress = new QProgressBar;
    // The range comes first, because a progress bar ignores a value outside its current range.
    progress->setRange(0, maximum);
    progress->setValue(value);
    progress->setTextVisible(false);
    progress->setFixedHeight(space::tight + 1);
    return progress;
}

} // namespace
} // namespace pipeline_views

using namespace pipeline_views;

QWidget *pipelineSurface(QWidget *child) { return new PortalPanel(child); }

// --- LazyRows ---

LazyRows::LazyRows(QWidget *parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::related);
}

// Lifts the built rows out of the layout so that the clearing in reset() does not reach them. They
// stay children of this widget, and the dividers stay in the layout, so a reset() has to follow:
// until then m_built still counts the rows taken. The caller must either hand each row back
// through the factory or discard() it.
QList<QWidget *> LazyRows::takeRows() {
    QList<QWidget *> taken;
    for (QWidget *row : std::as_const(m_rows)) {
        if (!row)
            continue;
        m_layout->removeWidget(row); // still shown where it was until the next layout places it
        taken << row;
    }
    m_rows.clear();
    return taken;
}

// Deletion waits for the event loop, but losing its parent takes the row out of searches by name
// straight away.
void LazyRows::discard(QWidget *row) {
    row->hide();
    row->setParent(nullptr);
    row->deleteLater(); // it may be the row whose signal led here
}

// Starts a new list. The first batch is built before this returns, and later batches call the
// stored factory long afterwards, so whatever the factory uses has to outlive the caller. A count
// of zero leaves an empty register and schedules nothing.
void LazyRows::reset(qsizetype count, Factory factory) {
    clearLayout(m_layout);
    m_rows.clear();
    m_factory = std::move(factory);
    m_count = count;
    m_built = 0;
    buildNext();
    fillSoon();
}

// Both signals matter: the value changes when the user scrolls, the range when the content or the
// viewport changes height. Calling again with the same area is harmless, as it would otherwise
// connect twice.
void LazyRows::followScroll(QScrollArea *area) {
    if (!area || m_area == area)
        return;
    m_area = area;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillSoon(); });
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fillSoon(); });
    fillSoon();
}

// A row that changed its arrangement asks for other sizes: the register around it asks again too.
bool LazyRows::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return handled;
}

void LazyRows::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fillSoon();
}

// Once the rows just built are laid out, so their height is known.
void LazyRows::fillSoon() {
    // A burst of scroll and resize signals shares one pending fill. The flag is cleared before
    // fill() runs, so that fill() can schedule the next round.
    if (m_fillPending || m_built >= m_count)
        return;
    m_fillPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fillPending = false;
        fill();
    });
}

void LazyRows::buildNext() {
    // The last batch may be short: with a batch of 20 and 45 rows, the calls stop at 20, 40 and
    // 45. m_built is both the index given to the factory and the count of rows done, so rows are
    // made strictly in order.
    const qsizetype end = std::min(m_count, m_built + batch);
    for (; m_built < end; ++m_built) {
        // The divider goes above every row but the first, also across batches, so none trails
        // after the last row.
        if (m_built > 0)
            m_layout->addWidget(divider());
        QWidget *row = m_factory(m_built);
        m_layout->addWidget(row);
        m_rows << row;
    }
}

// Builds the rest without regard to scrolling, for a caller that needs every row to exist.
void LazyRows::buildAll() {
    while (m_built < m_count)
        buildNext();
}

void LazyRows::fill() {
    // A hidden register has no useful position to measure, so it builds nothing more until a later
    // scroll, range or size change asks again.
    if (!m_area || m_built >= m_count || !isVisible())
        return;
    const QScrollBar *scroll = m_area->verticalScrollBar();
    // The next batch once less than a screen of built rows is left below what is shown.
    const int bottomShown = scroll->value() + m_area->viewport()->height();
    // The lower edge of the built rows in the coordinates of the scrolled content, the same ones
    // the scroll value counts in. This widget must lie inside the area's content widget for the
    // mapping to hold.
    const int builtBottom = mapTo(m_area->widget(), QPoint(0, height())).y();
    // With a viewport of 600 scrolled to 300, the visible bottom is 900. Rows built down to 1400
    // leave 500, less than a screen, so another batch is made; at 2000 there are 1100 left and the
    // building stops.
    if (builtBottom - bottomShown < m_area->viewport()->height()) {
        buildNext();
        // Measured again after the new rows are laid out, so that short rows lead to as many
        // batches as the screen needs.
        fillSoon();
    }
}

// --- SectionSelector ---

SectionSelector::SectionSelector(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sectionSelector"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::groups);
    auto *heading =
        column({roleLabel(QStringLiteral("PRE-CONSTRUCTION WORKFLOW"), QStringLiteral("caption"), false),
                wrappedLabel(QStringLiteral("Leads, Tendering and Tender Submitted stay separate. Pre-Start projects "
                                            "leave these registers."))});
    heading->setObjectName(QStringLiteral("selectorHeading"));
    m_layout->addWidget(heading, 1);
    auto *buttons = new QWidget;
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::tight);
    // The order is shared with show(), which pairs button i with count i and with the section
    // whose enum value is i. A new or moved section has to change in both places and in the enum.
    const QList<std::pair<PreconstructionSection, QString>> symbols{
        {PreconstructionSection::leads, QStringLiteral("notes")},
        {PreconstructionSection::tenders, QStringLiteral("calculate")},
        {PreconstructionSection::submitted, QStringLiteral("send")}};
    for (const auto &[value, symbol] : symbols) {
        auto *button = outlinedButton(QString(), symbol);
        // A click flips the button's own check before the page has answered. The next show() sets
        // all the checks from the section it is given.
        button->setCheckable(true);
        // A segment of one choice: the chosen section is drawn chosen.
        setStyleRole(button, "variant", QStringLiteral("segment"));
        button->setObjectName(QStringLiteral("section:%1").arg(int(value)));
        const PreconstructionSection section = value;
        connect(button, &QPushButton::clicked, this, [this, section] { Q_EMIT chosen(section); });
        line->addWidget(button);
        m_buttons << button;
    }
    m_layout->addWidget(buttons, 0, Qt::AlignLeft);
}

// Call it again whenever the section or a count changes; the buttons keep no numbers of their own.
// The symbols are set once in the constructor, and only text and check change here.
void SectionSelector::show(PreconstructionSection section, qsizetype leads, qsizetype tenders, qsizetype submitted) {
    const QList<std::pair<QString, qsizetype>> counts{{QStringLiteral("Leads"), leads},
                                                      {QStringLiteral("Tenders"), tenders},
                                                      {QStringLiteral("Tender Submitted"), submitted}};
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setText(counts[i].first + QStringLiteral("  ") + QString::number(counts[i].second));
        m_buttons[i]->setChecked(int(section) == i);
    }
}

bool SectionSelector::headingBeside() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

void SectionSelector::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width alone decides, and the direction is set only when it differs, so ordinary resizing
    // does not invalidate the layout each time.
    const auto direction = event->size().width() < besideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

// --- LeadRegisterView ---

LeadRegisterView::LeadRegisterView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("leadRegister"));
    m_head = new QWidget;
    m_headLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_head);
    m_headLayout->setContentsMargins(insets::flush);
    m_headLayout->setSpacing(space::groups);
    auto *title = new QWidget;
    auto *titleLine = new QHBoxLayout(title);
    titleLine->setContentsMargins(insets::flush);
    titleLine->setSpacing(space::groups);
    titleLine->addWidget(new IconTile(QStringLiteral("notes"), QStringLiteral("accent"), 40), 0, Qt::AlignTop);
    m_summary = wrappedLabel(QString());
    m_summary->setObjectName(QStringLiteral("leadsSummary"));
    titleLine->addWidget(column({headingLabel(QStringLiteral("LEADS PORTFOLIO")), m_summary}), 1);
    m_headLayout->addWidget(title, 1);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("leadSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search project, client or owner"));
    m_search->setFixedWidth(240);
    // Fires for setText() as well as for typing, so show() must not write a text that is already
    // there.
    connect(m_search, &QLineEdit::textChanged, this, &LeadRegisterView::searchChanged);
    m_headLayout->addWidget(m_search, 0, Qt::AlignTop);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(insets::flush);
    bodyLayout->setSpacing(space::none);
    // The empty notice has a host apart from the rows, so it can be replaced and hidden without
    // touching LazyRows.
    m_empty = new QWidget;
    m_emptyLayout = new QVBoxLayout(m_empty);
    m_emptyLayout->setContentsMargins(insets::flush);
    bodyLayout->addWidget(m_empty);
    m_rows = new LazyRows;
    m_rows->setObjectName(QStringLiteral("leadRows"));
    bodyLayout->addWidget(m_rows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);
    auto *headPanel = pipelineSurface(m_head);
    headPanel->setObjectName(QStringLiteral("leadRegisterHead"));
    layout->addWidget(headPanel);
    layout->addWidget(pipelineSurface(body));
}

void LeadRegisterView::show(const QList<IntelligenceOpportunity> &listed, const QList<IntelligenceOpportunity> &visible,
                            const LeadRegisterState &state, const QMap<QString, QStringList> &history,
                            const QString &search, const QDateTime &now) {
    // Count and sum are taken over `visible`, the leads before the search, so the summary stays
    // the same while the user types. `listed` holds the ones that get rows.
    double total = 0;
    for (const auto &lead : visible)
        total += lead.estimatedValue;
    m_summary->setText(QString::number(visible.size()) + QStringLiteral(" tracked leads · ") + pipelineMoney(total) +
                       QStringLiteral(" potential value. Open a row to manage its status or add formal tender "
                                      "information."));
    // Writing the same text back during typing would throw the cursor to the end of the field.
    if (m_search->text() != search)
        m_search->setText(search);

    clearLayout(m_emptyLayout);
    if (listed.isEmpty()) {
        // The search is blamed only when there are leads to find: twelve leads and an unmatched
        // word give "No leads match your search", while no leads at all give the "added yet"
        // notice even with text in the field. Spaces alone do not count as a search.
        const bool searching = !visible.isEmpty() && !search.trimmed().isEmpty();
        auto *empty =
            searching
                ? new PanelHeader(QStringLiteral("search_off"), QStringLiteral("No leads match your search"),
                                  QStringLiteral("Search by project, client, owner, location, contact or status."))
                : new PanelHeader(QStringLiteral("note"), QStringLiteral("No leads have been added yet"),
                                  QStringLiteral("Use Add project → Lead on the dashboard to record a potential "
                                                 "project."));
        empty->setObjectName(QStringLiteral("leadsEmpty"));
        m_emptyLayout->addWidget(empty);
    }
    m_empty->setVisible(listed.isEmpty());
    // Copied from the member so that later batches use the same setting as the first one.
    const bool offerTender = m_offerTender;
    // A row whose lead shows just as before is kept (a keystroke mostly lists the same rows again):
    // building and laying out its widgets is the register's dearest work.
    auto spare = std::make_shared<QHash<QString, LeadRow *>>();
    // The rows of the previous show, keyed by lead id, are set aside before reset() clears the
    // layout. From here each one is either returned by the factory or discarded.
    for (QWidget *taken : m_rows->takeRows()) {
        if (auto *row = qobject_cast<LeadRow *>(taken))
            spare->insert(row->view().id, row);
    }
    // Everything is captured by value, since batches built on scrolling run after this function
    // has returned. They show the data and the `now` of this call until the next show(). The spare
    // rows sit behind a shared pointer because the stored factory is copied and the copies must
    // see the same, later emptied, table.
    m_rows->reset(listed.size(), [this, listed, state, history, now, offerTender, spare](qsizetype index) -> QWidget * {
        const IntelligenceOpportunity &lead = listed.at(index);
        const LeadRowView view =
            leadRowView(lead, state, leadJournalSummary(state, history, lead.id), now, offerTender);
        // Taking the row out of the table keeps it from being discarded below. An id without a
        // spare row gives null.
        LeadRow *kept = spare->take(lead.id);
        // The kept row still has its connections and menu; LazyRows merely adds it to the layout
        // at its new place.
        if (kept && kept->view() == view)
            return kept;
        // The lead is the same but something it shows has changed. Rows are not updated in place:
        // the old one goes and a new one is built.
        if (kept)
            LazyRows::discard(kept);
        // The connections hold just the id, so they do not depend on a reference into the captured
        // list.
        const QString id = lead.id;
        auto *row = new LeadRow(view);
        connect(row, &LeadRow::opened, this, [this, id] { Q_EMIT leadOpened(id); });
        connect(row, &LeadRow::quickAction, this,
                [this, id](LeadQuickAction action) { Q_EMIT leadAction(action, id); });
        return row;
    });
    // Only the first batch reuses: a kept row no longer listed goes now, so that no hidden row is
    // left to be found by its name.
    for (LeadRow *unused : std::as_const(*spare))
        LazyRows::discard(unused);
    // The rows left here are waiting for deletion, so the factory must not find them when it
    // builds later batches.
    spare->clear();
}

bool LeadRegisterView::searchBeside() const { return m_headLayout->direction() == QBoxLayout::LeftToRight; }

void LeadRegisterView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool beside = event->size().width() >= searchBesideWidth;
    const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_headLayout->direction() != direction) {
        m_headLayout->setDirection(direction);
        // The search field is 240 wide beside the title, and as wide as the panel when it sits
        // below.
        if (beside)
            m_search->setFixedWidth(240);
        else {
            // A fixed width sets both the minimum and the maximum, so both have to be lifted
            // before the field can stretch.
            m_search->setMinimumWidth(0);
            m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

// --- LeadActionContext ---

LeadActionContext::LeadActionContext(const QString &status, const QString &owner, const QString &lastContact,
                                     const QString &nextFollowUp, const QString &contact, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("leadContext"));
    m_owner = textButton(owner, QStringLiteral("arrow_drop_down"));
    m_owner->setObjectName(QStringLiteral("ownerValue"));
    m_owner->setLayoutDirection(Qt::RightToLeft); // the arrow after the name
    connect(m_owner, &QPushButton::clicked, this, &LeadActionContext::ownerTapped);
    auto *ownerValue = column({roleLabel(QStringLiteral("OWNER"), QStringLiteral("caption"), false), m_owner});
    ownerValue->setObjectName(QStringLiteral("value:Owner"));
    // The button's room is the width of this column, which the layout sets, so the name is fitted
    // whenever the column is resized.
    ownerValue->installEventFilter(this);
    m_ownerName = owner;
    // Positions count: arrange() takes stretch and width by index, and the owner's column is
    // looked up as entry 1. A value added or moved here needs the same change in those places.
    m_values = {captioned(QStringLiteral("Current status"), status), ownerValue,
                captioned(QStringLiteral("Last contact"), lastContact),
                captioned(QStringLiteral("Next follow-up"), nextFollowUp), contactValue(contact)};
    // Starts in the wide form; the first resize event corrects it to the real width.
    arrange(true);
}

void LeadActionContext::arrange(bool oneLine) {
    // Resize events come for every pixel, but the rebuild below happens only when the form really
    // changes. m_arranged lets the first call through, whatever m_oneLine holds.
    if (m_arranged && oneLine == m_oneLine)
        return;
    m_arranged = true;
    m_oneLine = oneLine;
    // The values are detached and the old layout deleted first, because a widget accepts a new
    // layout only when it has none.
    for (QWidget *value : m_values)
        value->setParent(nullptr);
    delete layout();
    // Both tables follow the order of m_values: the status and the contact, with the longest
    // texts, get the most room. The first is used on one line, the second when wrapped.
    static constexpr std::array<int, 5> stretches{5, 3, 3, 3, 7};
    static constexpr std::array<int, 5> widths{300, 160, 170, 180, 400};
    if (oneLine) {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(insets::row);
        line->setSpacing(space::groups);
        for (int i = 0; i < m_values.size(); ++i) {
            // Undoes the fixed width left by the wrapped form, so that the stretches can share out
            // the line.
            m_values[i]->setMinimumWidth(0);
            m_values[i]->setMaximumWidth(QWIDGETSIZE_MAX);
            line->addWidget(m_values[i], stretches.at(size_t(i)));
        }
    } else {
        // Wrapped at their fixed widths: as many to a line as the width holds.
        auto *flow = new FlowLayout(this, space::groups);
        flow->setContentsMargins(insets::row);
        for (int i = 0; i < m_values.size(); ++i) {
            m_values[i]->setFixedWidth(widths.at(size_t(i)));
            flow->addWidget(m_values[i]);
        }
    }
    // Losing its parent hid each value, so each is shown again in the new layout.
    for (QWidget *value : m_values)
        value->show();
    updateGeometry(); // the enclosing layout asks again for the new arrangement's sizes
}

// The owner's name ends in an ellipsis where the value's width cuts it; the whole name is the
// button's tooltip then.
bool LeadActionContext::eventFilter(QObject *watched, QEvent *event) {
    // The lookup gives null while the list is still empty, as it is when the filter is installed,
    // so an early event is simply passed on. The event is never consumed: the column still handles
    // its own resize.
    if (event->type() == QEvent::Resize && watched == m_values.value(1))
        fitOwner();
    return QWidget::eventFilter(watched, event);
}

void LeadActionContext::fitOwner() {
    // The whole name goes back in first. Measuring a name that is already cut would keep it short
    // after the column has grown again.
    m_owner->setText(m_ownerName);
    const int room = m_values.value(1)->width();
    // What the button needs besides its text, such as the arrow and padding. With a hint of 220
    // for a name 180 wide that is 40, so a column of 160 leaves 120 for the shortened name.
    const int overhead = m_owner->sizeHint().width() - m_owner->fontMetrics().horizontalAdvance(m_ownerName);
    if (m_owner->sizeHint().width() <= room) {
        m_owner->setToolTip(QString());
        return;
    }
    // At least one pixel is passed on, since the overhead alone can exceed the room.
    m_owner->setText(m_owner->fontMetrics().elidedText(m_ownerName, Qt::ElideRight, std::max(room - overhead, 1)));
    m_owner->setToolTip(m_ownerName);
}

void LeadActionContext::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= oneLineWidth);
}

// --- LeadRow ---

LeadRowView leadRowView(const IntelligenceOpportunity &lead, const LeadRegisterState &state,
                        const LeadJournalSummary &journal, const QDateTime &now, bool offerTender) {
    // Gathers all that a lead's row shows into one value, already formatted. LeadRegisterView
    // compares these values to decide whether a row can be kept, so anything new that a row draws
    // must be a field here, or a kept row would go on showing the old content.
    LeadRowView view;
    view.id = lead.id;
    view.name = lead.canonicalName;
    view.client = leadClient(lead, state);
    view.address = lead.address;
    view.sector = lead.sector;
    view.projectType = lead.projectType;
    const auto metaIt = state.metadata.constFind(lead.id);
    // Leads without metadata are normal; each use below falls back to its "not recorded" text.
    const std::optional<LeadMetadata> meta =
        metaIt == state.metadata.cend() ? std::nullopt : std::optional<LeadMetadata>(*metaIt);
    const auto tenderDate = leadTenderReceiptDate(lead, state);
    view.tenderDay = shownDay(tenderDate, QStringLiteral("Not recorded"));
    // Compares local calendar days, not moments: a tender expected on 3 May is not overdue at any
    // hour of that day and becomes so on 4 May. A lead without a date is not overdue.
    view.tenderOverdue = tenderDate && tenderDate->toLocalTime().date() < now.toLocalTime().date();
    view.startDay = shownDay(meta ? meta->expectedStartDate : std::nullopt, QStringLiteral("Not recorded"));
    view.value = pipelineMoney(lead.estimatedValue);
    view.temperature = leadTemperature(lead, state, now);
    view.journalEntries = journal.entries;
    view.status = leadCurrentStatus(lead, state);
    // The fallback applies only when the lead has no entry in the owners map.
    view.owner = state.owners.value(lead.id, QStringLiteral("Unassigned"));
    view.lastContact = shownDay(journal.lastContactAt, QStringLiteral("Not contacted"));
    view.nextFollowUp = shownDay(journal.nextFollowUpAt, QStringLiteral("Not scheduled"));
    QStringList routes;
    if (meta) {
        // Telephone before e-mail, each trimmed, and blank ones left out so that no separator
        // stands alone.
        for (const auto &part : {meta->contactPhone, meta->contactEmail}) {
            if (part && !part->trimmed().isEmpty())
                routes << part->trimmed();
        }
    }
    const QString contactName = meta && meta->contactName && !meta->contactName->trimmed().isEmpty()
                                    ? meta->contactName->trimmed()
                                    : QStringLiteral("Contact not recorded");
    // Two lines for contactValue() to split: the person and the client, then the routes joined by
    // a dot. With only a telephone number recorded, the second line is that number alone.
    view.contact =
        contactName + QStringLiteral(" · ") + view.client + QLatin1Char('\n') +
        (routes.isEmpty() ? QStringLiteral("Telephone and email not recorded") : routes.join(QStringLiteral(" · ")));
    view.offerTender = offerTender;
    return view;
}

// Works out the journal summary and the view, then hands over to the constructor below, so both
// ways of making a row draw the same thing.
LeadRow::LeadRow(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const LeadJournalView &journal,
                 const QDateTime &now, bool offerTender, QWidget *parent)
    : LeadRow(leadRowView(lead, state, leadJournalSummary(journal, lead.id), now, offerTender), parent) { }

// Builds the four parts of the row once, from the view alone. arrange() then places them, and the
// row keeps the view for comparison at the next show().
LeadRow::LeadRow(const LeadRowView &view, QWidget *parent) : QWidget(parent), m_view(view) {
    setObjectName(QStringLiteral("leadRow:") + view.id);

    auto *identityLine = new QHBoxLayout;
    identityLine->setSpacing(space::items);
    identityLine->addWidget(new ProjectSectorBadge(dashboardAccentColour(DashboardAccent::leads), view.name,
                                                   view.client, view.projectType, view.sector, 48),
                            0, Qt::AlignTop);
    auto *name = headingLabel(view.name);
    name->setObjectName(QStringLiteral("leadName"));
    identityLine->addWidget(
        column({name, new ElidedLabel(view.client + QStringLiteral(" · ") + view.address, QStringLiteral("muted")),
                new ElidedLabel(view.sector + QStringLiteral(" · ") + view.projectType, QStringLiteral("caption"))}),
        1);
    m_identity = new QWidget;
    m_identity->setLayout(identityLine);
    identityLine->setContentsMargins(insets::flush);

    m_values = new QWidget;
    auto *valueLine = new QHBoxLayout(m_values);
    valueLine->setContentsMargins(insets::flush);
    valueLine->setSpacing(space::items);
    valueLine->addWidget(captioned(QStringLiteral("Expected tender"), view.tenderDay,
                                   view.tenderOverdue ? QStringLiteral("warning") : QString(), 138));
    valueLine->addWidget(captioned(QStringLiteral("Expected start"), view.startDay, {}, 138));
    valueLine->addWidget(captioned(QStringLiteral("Estimated value"), view.value, {}, 138));
    valueLine->addStretch(1);

    m_actions = new QWidget;
    auto *actionLine = new QHBoxLayout(m_actions);
    actionLine->setContentsMargins(insets::flush);
    actionLine->setSpacing(space::related);
    // The tone follows the temperature's text exactly; anything other than "Hot" or "Warm" gets
    // the accent tone.
    const QString temperatureTone = view.temperature == QLatin1String("Hot")    ? QStringLiteral("danger")
                                    : view.temperature == QLatin1String("Warm") ? QStringLiteral("warning")
                                                                                : QStringLiteral("accent");
    auto *pill = new Pill(view.temperature, temperatureTone);
    pill->setObjectName(QStringLiteral("temperature"));
    actionLine->addWidget(pill, 0, Qt::AlignVCenter);
    m_journalButton = symbolButton(QStringLiteral("history"), QStringLiteral("Open lead journal"));
    m_journalButton->setObjectName(QStringLiteral("leadJournalButton"));
    connect(m_journalButton, &QToolButton::clicked, this, [this] { Q_EMIT quickAction(LeadQuickAction::journal); });
    actionLine->addWidget(m_journalButton, 0, Qt::AlignVCenter);
    m_journalCount = new Pill(QString::number(view.journalEntries), QStringLiteral("accent"));
    m_journalCount->setObjectName(QStringLiteral("journalCount"));
    // Made even for an empty journal and then hidden. An explicitly hidden child stays hidden when
    // arrange() shows its parent again.
    m_journalCount->setVisible(view.journalEntries >= 1);
    actionLine->addWidget(m_journalCount, 0, Qt::AlignVCenter);
    m_menuButton = symbolButton(QStringLiteral("expand_more"), QStringLiteral("Lead actions"));
    m_menuButton->setObjectName(QStringLiteral("leadActionsButton"));
    m_menu = new QMenu(this);
    const QList<std::pair<LeadQuickAction, QString>> actions{
        {LeadQuickAction::assign, QStringLiteral("Assign owner")},
        {LeadQuickAction::note, QStringLiteral("Update status")},
        {LeadQuickAction::contact, QStringLiteral("Record client contact")},
        {LeadQuickAction::journal, QStringLiteral("View lead journal")},
        {LeadQuickAction::receiveTender, QStringLiteral("Add tender information")},
        {LeadQuickAction::dismiss, QStringLiteral("Delete lead")}};
    for (const auto &[action, text] : actions) {
        // The separator belongs to this entry, so a register that offers no tender leaves out
        // both.
        if (action == LeadQuickAction::receiveTender) {
            if (!view.offerTender)
                continue;
            m_menu->addSeparator();
        }
        const LeadQuickAction chosen = action;
        m_menu->addAction(text, this, [this, chosen] { Q_EMIT quickAction(chosen); });
    }
    m_menuButton->setMenu(m_menu);
    // A press opens the menu directly; the button has no action of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    actionLine->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    auto *arrow = new IconTile(QStringLiteral("chevron_right"), QStringLiteral("neutral"), 24);
    arrow->setObjectName(QStringLiteral("leadOpenArrow"));
    actionLine->addWidget(arrow, 0, Qt::AlignVCenter);

    m_context = new LeadActionContext(view.status, view.owner, view.lastContact, view.nextFollowUp, view.contact);
    // Tapping the owner's name is the same request as "Assign owner" in the menu.
    connect(static_cast<LeadActionContext *>(m_context), &LeadActionContext::ownerTapped, this,
            [this] { Q_EMIT quickAction(LeadQuickAction::assign); });
    setCursor(Qt::PointingHandCursor);
    arrange(true);
}

void LeadRow::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // Counts as a click only if the left button is let go inside the row, so the user can drag off
    // it to cancel. The journal, menu and owner buttons handle their own clicks, which therefore
    // do not open the lead.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
}

void LeadRow::arrange(bool oneLine) {
    // Only a change of form rebuilds the layout; the first call, from the constructor, goes
    // through because nothing is arranged yet.
    if (m_arranged && oneLine == m_oneLine)
        return;
    m_arranged = true;
    m_oneLine = oneLine;
    // Detaches the four parts and then drops the old layout, nested line included. The widgets
    // themselves live on and move to the new layout.
    for (QWidget *part : {m_identity, m_values, m_actions, m_context})
        part->setParent(nullptr);
    delete layout();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::row);
    layout->setSpacing(space::related);
    if (oneLine) {
        auto *line = new QHBoxLayout;
        line->setSpacing(space::groups);
        m_identity->setFixedWidth(330);
        line->addWidget(m_identity);
        line->addWidget(m_values, 1);
        line->addWidget(m_actions, 0, Qt::AlignTop);
        layout->addLayout(line);
        layout->addWidget(m_context);
    } else {
        // Releases the 330 that the wide form fixed, so the identity can use the whole width of a
        // narrow row.
        m_identity->setMinimumWidth(0);
        m_identity->setMaximumWidth(QWIDGETSIZE_MAX);
        layout->addWidget(m_identity);
        layout->addWidget(m_values);
        layout->addWidget(m_context);
        layout->addWidget(m_actions, 0, Qt::AlignRight);
    }
    // Needed because detaching a widget hides it.
    for (QWidget *part : {m_identity, m_values, m_actions, m_context})
        part->show();
    updateGeometry();
}

void LeadRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= oneLineWidth);
}

// --- TenderListRow ---

TenderListRow::TenderListRow(const TenderRecord &tender, const QDate &today, state::ProviderContainer *container,
                             QWidget *parent)
    : QWidget(parent), m_tender(tender) {
    // Decides the badge's colour and which set of columns is built. The row keeps its own copy of
    // the tender, so a changed record needs a new row.
    const bool submittedLike = isSubmittedLike(tender);
    setObjectName(QStringLiteral("tenderRow:") + tender.id);
    setCursor(Qt::PointingHandCursor);
    m_badge = new ProjectSectorBadge(
        dashboardAccentColour(submittedLike ? DashboardAccent::onTime : DashboardAccent::dueSoon), tender.name,
        tender.client, std::nullopt, tender.workstream, 42, radius::control + 2);
    auto *name = headingLabel(tender.name);
    name->setObjectName(QStringLiteral("tenderName"));
    m_identity = column({name, new ElidedLabel(tender.client, QStringLiteral("muted"))});
    auto *stage = new Pill(tenderStatusLabel(tender.status), QStringLiteral("accent"));
    stage->setObjectName(QStringLiteral("stage"));
    m_stage = stage;
    // Whatever is added to the list is placed by arrange() in this order. Each column needs a
    // fixed width, because the width for one line is summed from their minimum widths.
    QList<QWidget *> &line = m_columns;
    const QString deadline = formatDateTimePattern(tender.returnDate.toLocalTime(), u"d MMM yyyy · HH:mm");
    if (submittedLike) {
        // The timing line is green only once a submission time is recorded; a tender that counts
        // as submitted without one is shown as a warning.
        auto *timing = roleLabel(submittedTimingLine(tender),
                                 tender.submittedAt ? QStringLiteral("success") : QStringLiteral("warning"));
        timing->setObjectName(QStringLiteral("timing"));
        auto *deadlineColumn = column({roleLabel(QStringLiteral("Tender deadline"), QStringLiteral("caption"), false),
                                       new QLabel(deadline), timing});
        deadlineColumn->setFixedWidth(230);
        line << deadlineColumn;
        auto *margin = roleLabel(proposedMarginText(tender), QStringLiteral("muted"), false);
        margin->setObjectName(QStringLiteral("margin"));
        auto *valueColumn =
            column({roleLabel(QStringLiteral("PROPOSED PROJECT VALUE"), QStringLiteral("caption"), false),
                    new QLabel(pipelineMoney(tender.tenderValue)), margin});
        valueColumn->setFixedWidth(180);
        line << valueColumn;
        line << captioned(QStringLiteral("Estimator"), tender.estimator.value_or(QStringLiteral("Not allocated")), {},
                          130);
        auto *followUp = column(
            {roleLabel(QStringLiteral("LATEST FOLLOW-UP"), QStringLiteral("caption"), false),
             wrappedLabel(followUpText(tender)),
             new ElidedLabel(QStringLiteral("Next follow-up · ") +
                                 shownDay(tender.nextFollowUpAt, QStringLiteral("Not set")),
                             QStringLiteral("muted")),
             roleLabel(QStringLiteral("Open to update status or view journal"), QStringLiteral("accent"), false)});
        followUp->setObjectName(QStringLiteral("followUp"));
        followUp->setFixedWidth(250);
        line << followUp;
        // A percentage from 0 to 100: the bar's maximum is set to match, and the label below
        // repeats the number.
        const int likelihood = likelihoodPercent(tender);
        auto *likelihoodText = new QLabel(QString::number(likelihood) + QLatin1Char('%'));
        likelihoodText->setObjectName(QStringLiteral("likelihood"));
        auto *likelihoodColumn = column({roleLabel(QStringLiteral("LIKELIHOOD"), QStringLiteral("caption"), false),
                                         bar(likelihood, 100), likelihoodText});
        likelihoodColumn->setFixedWidth(100);
        line << likelihoodColumn;
    } else {
        // Counted from the `today` passed in at construction, so the text does not move on by
        // itself when the day changes.
        const Countdown countdown = returnCountdown(daysToReturn(tender.returnDate, today));
        auto *countdownLabel = roleLabel(countdown.text, toneOf(countdown.tone), false);
        countdownLabel->setObjectName(QStringLiteral("countdown"));
        countdownLabel->setProperty("tone", toneOf(countdown.tone));
        auto *deadlineColumn = column({new QLabel(deadline), countdownLabel});
        deadlineColumn->setFixedWidth(170);
        line << deadlineColumn;
        line << captioned(QStringLiteral("Tender value"), pipelineMoney(tender.tenderValue), {}, 120);
        line << captioned(QStringLiteral("Lead estimator"), tender.estimator.value_or(QStringLiteral("Not allocated")),
                          {}, 140);
        // Made for tenders not yet submitted and filled by showReadiness(), which does nothing
        // where the label is absent.
        m_readyText = new QLabel;
        m_readyText->setObjectName(QStringLiteral("readiness"));
        auto *readiness = column({m_readyText, bar(0, 4)});
        readiness->setFixedWidth(160);
        // Holds the whole column, text and bar together; showReadiness() looks up the bar inside
        // it.
        m_readyBar = readiness;
        line << readiness;
        // Shows a count from the tender's own record first, so the column is not blank while the
        // stored workflow is on its way.
        showReadiness(recordsReady(tender, tender.workflowExceptions));
        // The stored map, once it arrives, decides; preview records have none to ask for.
        if (container && isPreconstructionRowId(tender.id)) {
            m_workflow = container->listen(
                tenderWorkflowProvider(tender.id), this,
                [this](const state::AsyncValue<TenderWorkflow> &value) {
                    // While the value is loading or has failed there is no workflow to read, and
                    // the count already shown stays.
                    if (const TenderWorkflow *workflow = value.valuePtr())
                        showReadiness(recordsReady(m_tender, *workflow));
                },
                true);
        }
    }
    m_arrow = new IconTile(QStringLiteral("chevron_right"), QStringLiteral("neutral"), 24);
    // One line holds the identity at its narrowest beside every fixed column.
    m_oneLineWidth = insets::row.left() + insets::row.right() + m_badge->sizeHint().width() + identityMinimum +
                     m_stage->sizeHint().width() + m_arrow->sizeHint().width() +
                     space::groups * int(m_columns.size() + 3);
    // Adds the fixed columns to the sum above. Besides n columns a line holds badge, identity,
    // stage and arrow, which makes n + 4 items and n + 3 gaps. Four columns of 170, 120, 140 and
    // 160 add 590, with seven gaps; the five submitted ones add 890, with eight.
    for (const QWidget *part : std::as_const(m_columns))
        m_oneLineWidth += part->minimumWidth();
    arrange(true);
}

void TenderListRow::arrange(bool oneLine) {
    if (m_arranged && oneLine == m_oneLine)
        return;
    m_arranged = true;
    m_oneLine = oneLine;
    QList<QWidget *> parts{m_badge, m_identity, m_stage, m_arrow};
    parts << m_columns;
    // The columns must leave their host before it is deleted below, or they would be deleted along
    // with it.
    for (QWidget *part : parts)
        part->setParent(nullptr);
    delete m_columnsHost;
    // Cleared because the one-line form makes no host, and the next change of form deletes
    // whatever this points to.
    m_columnsHost = nullptr;
    delete layout();
    // Created without a parent, since it becomes the row's own layout in the wide form and a line
    // inside another layout in the narrow one.
    auto *head = new QHBoxLayout;
    head->setSpacing(space::groups);
    head->addWidget(m_badge, 0, Qt::AlignTop);
    head->addWidget(m_identity, 1);
    head->addWidget(m_stage, 0, Qt::AlignVCenter);
    if (oneLine) {
        // In the wide form this layout carries the row's margins; in the narrow form the enclosing
        // one does, so they are not added twice.
        head->setContentsMargins(insets::row);
        for (QWidget *part : std::as_const(m_columns))
            head->addWidget(part);
        head->addWidget(m_arrow, 0, Qt::AlignVCenter);
        setLayout(head);
    } else {
        // Narrower, the columns wrap under the identity as the width holds them.
        head->setContentsMargins(insets::flush);
        head->addWidget(m_arrow, 0, Qt::AlignVCenter);
        auto *rows = new QVBoxLayout(this);
        rows->setContentsMargins(insets::row);
        rows->setSpacing(space::related);
        rows->addLayout(head);
        m_columnsHost = new QWidget;
        auto *flow = new FlowLayout(m_columnsHost, space::groups);
        for (QWidget *part : std::as_const(m_columns))
            flow->addWidget(part);
        rows->addWidget(m_columnsHost);
    }
    // Every part was hidden when it was detached, so all are shown again, the columns included.
    for (QWidget *part : parts)
        part->show();
    updateGeometry();
}

void TenderListRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The limit is worked out for each row, because the badge, the stage's text and the set of
    // columns differ. Rows of one register can therefore change form at different widths.
    arrange(event->size().width() >= m_oneLineWidth);
}

void TenderListRow::showReadiness(int ready) {
    // Rows of submitted tenders have no readiness column.
    if (!m_readyText)
        return;
    m_readyText->setText(QString::number(ready) + QStringLiteral(" of 4 records ready"));
    // The bar runs from 0 to 4, so three ready records fill three quarters of it.
    if (auto *progress = m_readyBar->findChild<QProgressBar *>())
        progress->setValue(ready);
}

void TenderListRow::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // Opens on a left release inside the row, as in LeadRow, but sends the tender's id along.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened(m_tender.id);
}

} // namespace pellorin::preconstruction
