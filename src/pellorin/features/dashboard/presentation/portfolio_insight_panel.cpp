/*
 * Draws the portfolio insight panel of the dashboard and the client breakdown dialog that opens
 * from it. New page inputs enter through the panel's setInputs, which passes the filtered projects
 * and the period's commercial summary to setFigures; one set of figures is worked out there and
 * shared out to the two rings, the client block and the financial snapshot. The blocks keep their
 * widgets between updates and refill only legends, bars and texts, so setData can be called
 * repeatedly. Activating the client block hands its current projects to an opener, by default the
 * dialog, which groups them by client and builds a client's project lines when its card is first
 * expanded.
 */
#include "features/dashboard/presentation/portfolio_insight_panel.h"
#include "shared/kit/symbol_label.h"
#include <QCoreApplication>
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"
#include "core/theme/dashboard_palette.h"

#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/dashboard/domain/project_controls.h"
#include "features/dashboard/presentation/commercial_charts.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/kit/badges.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace insight_panel {
namespace {

// The client block paints its border and title icon in this accent too, so a change here recolours
// more than the status ring.
constexpr QRgb statusAccent = dashboardpalette::insightStatus;
constexpr QRgb valueAccent = dashboardpalette::insightValue;

// Sets the alpha outright instead of scaling the one the colour already has. The colour comes by
// value, so the caller's accent stays as it was.
QColor accentTint(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// A block of the panel: a rounded card with a border tinted by its accent.
void paintBlockCard(QWidget *block, const QColor &accent) {
    // Called from the paintEvent of the blocks, so the card lies behind their child widgets.
    QPainter painter(block);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixel inset keeps the one pixel border inside the widget, as a pen draws half its
    // width to each side of the path. A block 200 wide gets an outline from 0.5 to 199.5, and the
    // stroke then covers 0 to 200 without being clipped.
    card.addRoundedRect(QRectF(block->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, PortalTheme::softSurface(block));
    // The border is partly transparent and so has to be drawn after the fill, which shows through
    // it.
    painter.setPen(QPen(accentTint(accent, 0.35), 1));
    painter.drawPath(card);
}

// A bar of a client's share of the projects.
class ClientShareBar : public QWidget {
public:
    // The fill is a fraction of the track, not a percentage: 0.375 stands for three of eight
    // projects. The bar keeps the value it is made with; new data brings new bars.
    ClientShareBar(double fill, const QColor &colour) : m_fill(fill), m_colour(colour) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintShareTrack(painter, QRectF(rect()), m_fill, m_colour);
    }

private:
    double m_fill;
    QColor m_colour;
};

// The card that holds the two rings, one above the other.
class RingsCard : public QWidget {
public:
    // Adding the two widgets to the layout makes them children of this card, which then owns them.
    RingsCard(QWidget *first, QWidget *second) {
        setObjectName(QStringLiteral("insightRings"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(insets::flush);
        layout->setSpacing(space::items);
        layout->addWidget(first);
        layout->addWidget(second);
        // Takes up spare height below the rings, so they stay at the top when the card is given
        // more room than they need.
        layout->addStretch();
    }
};

} // namespace
} // namespace insight_panel

// An empty formatter is allowed and falls back to the compact number text; the status ring relies
// on this, while the value ring passes a money formatter.
DonutLegendLine::DonutLegendLine(const DonutSegment &segment, const Formatter &formatter, QWidget *parent)
    : QWidget(parent), m_label(new ElidingLabel(segment.label)),
      m_value(new QLabel(formatter ? formatter(segment.value) : dashboard_texts::compactNumber(segment.value))) {
    setObjectName(QStringLiteral("donutLegendLine"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    auto *dot = new QLabel;
    dot->setPixmap(dotIcon(dashboardAccentColour(segment.accent), 10, 8).pixmap(10, 10));
    dot->setFixedSize(10, 10);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    setStyleRole(m_label, "textRole", QStringLiteral("muted"));
    layout->addWidget(m_label, 1);
    QFont bold = m_value->font();
    bold.setBold(true);
    m_value->setFont(bold);
    layout->addWidget(m_value);
}

// Returns the whole label even when the line is too narrow to show it. The cast holds because the
// constructor puts an ElidingLabel into m_label, so another label type there would need a change
// here.
QString DonutLegendLine::label() const { return static_cast<ElidingLabel *>(m_label)->fullText(); }

QString DonutLegendLine::value() const { return m_value->text(); }

// The accent depends on the exact title: "Project status" selects the status accent and any other
// title the value accent. Rewording that title at the place where the ring is made would therefore
// change its colour unless the comparison is changed with it.
DonutChartBlock::DonutChartBlock(const QString &title, const QString &unit, const DonutLegendLine::Formatter &formatter,
                                 QWidget *parent)
    : QWidget(parent), m_title(title),
      m_accent(
          QColor(title == QLatin1String("Project status") ? insight_panel::statusAccent : insight_panel::valueAccent)),
      m_formatter(formatter), m_ring(new DonutChartPainter), m_centre(new QLabel), m_unit(new QLabel(unit)),
      m_legendLayout(new QVBoxLayout),
      m_empty(
          roleLabel(QStringLiteral("Add authorised project values to populate this chart."), QStringLiteral("muted"))),
      m_caption(roleLabel(QString(), QStringLiteral("caption"))) {
    setObjectName(QStringLiteral("donutChartBlock"));
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::card);
    layout->setSpacing(space::related);
    auto *row = new QHBoxLayout;
    row->setSpacing(space::groups);
    auto *ringCell = new QWidget;
    ringCell->setFixedSize(ringSize, ringSize);
    auto *ringGrid = new QGridLayout(ringCell);
    ringGrid->setContentsMargins(insets::flush);
    m_ring->setFixedSize(ringSize, ringSize);
    ringGrid->addWidget(m_ring, 0, 0);
    auto *centre = new QVBoxLayout;
    centre->setSpacing(space::none);
    centre->addStretch();
    m_centre->setObjectName(QStringLiteral("donutCentre"));
    m_centre->setAlignment(Qt::AlignHCenter);
    centre->addWidget(m_centre);
    m_unit->setObjectName(QStringLiteral("donutUnit"));
    m_unit->setAlignment(Qt::AlignHCenter);
    setStyleRole(m_unit, "textRole", QStringLiteral("caption"));
    centre->addWidget(m_unit);
    centre->addStretch();
    // Shares cell 0,0 with the ring, so the centre value and unit lie over the hole. The labels
    // join the cell's widget after the ring and are therefore stacked above it; adding the ring
    // last would put it on top of them.
    ringGrid->addLayout(centre, 0, 0);
    row->addWidget(ringCell, 0, Qt::AlignTop);
    auto *side = new QVBoxLayout;
    side->setSpacing(space::related);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(space::related);
    auto *bar = new QFrame;
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(m_accent.name()));
    titleRow->addWidget(bar, 0, Qt::AlignVCenter);
    QLabel *titleLabel = roleLabel(title, QStringLiteral("title"), false);
    titleLabel->setObjectName(QStringLiteral("donutTitle"));
    titleRow->addWidget(titleLabel, 1);
    side->addLayout(titleRow);
    m_legendLayout->setSpacing(space::tight);
    side->addLayout(m_legendLayout);
    m_empty->setObjectName(QStringLiteral("donutEmpty"));
    side->addWidget(m_empty);
    side->addStretch();
    row->addLayout(side, 1);
    layout->addLayout(row);
    m_caption->setObjectName(QStringLiteral("donutCaption"));
    layout->addWidget(m_caption);
    // Puts the block into its empty state, so it shows a 0 and the empty text until figures
    // arrive. It has to come last because setData works on the widgets arranged above.
    setData(QStringLiteral("0"), {}, std::nullopt);
}

// Replaces everything the ring shows apart from its title and unit. Without segments the given
// centre value is ignored and "0" is shown, but a caption still appears.
void DonutChartBlock::setData(const QString &centreValue, const QList<DonutSegment> &segments,
                              const std::optional<QString> &caption) {
    const bool isEmpty = segments.isEmpty();
    m_ring->setSlices(segments, isEmpty);
    const QString shown = isEmpty ? QStringLiteral("0") : centreValue;
    m_centre->setText(shown);
    // Starts from the block's own font, not the centre label's, so that repeated calls do not
    // enlarge the text again and again. Texts of seven characters or more keep the normal size to
    // fit the ring: "1234567" is scaled by 1.0, "123456" by 1.5.
    QFont centreFont = font();
    centreFont.setBold(true);
    centreFont.setPointSizeF(centreFont.pointSizeF() * (shown.size() >= smallCentreFrom ? 1.0 : 1.5));
    m_centre->setFont(centreFont);
    clearLayout(m_legendLayout);
    // The list holds plain pointers to the lines of the previous data, so it is emptied together
    // with the layout and refilled below.
    m_legend.clear();
    // The legend stops at five lines while the ring is handed all segments: with seven segments,
    // the last two have no line here.
    for (qsizetype i = 0; i < segments.size() && i < 5; ++i) {
        auto *line = new DonutLegendLine(segments.at(i), m_formatter);
        m_legendLayout->addWidget(line);
        m_legend << line;
    }
    m_empty->setVisible(isEmpty);
    // A caption of blanks alone counts as none. The dereference is reached only when the optional
    // holds text, since a missing caption becomes an empty string and takes the first branch.
    const QString captionText = caption.value_or(QString()).trimmed().isEmpty() ? QString() : *caption;
    m_caption->setText(captionText);
    m_caption->setVisible(!captionText.isEmpty());
}

void DonutChartBlock::paintEvent(QPaintEvent *) { insight_panel::paintBlockCard(this, m_accent); }

QString DonutChartBlock::centreValue() const { return m_centre->text(); }

// Applies the same threshold as setData to the text now shown, so it tells which of the two font
// sizes is in use.
bool DonutChartBlock::smallCentre() const { return m_centre->text().size() >= smallCentreFrom; }

bool DonutChartBlock::empty() const { return m_ring->empty(); }

// Asks isHidden rather than isVisible, so the answer follows what setData decided even while the
// block or its window is not on screen yet. The caption below is read the same way.
QString DonutChartBlock::emptyText() const { return m_empty->isHidden() ? QString() : m_empty->text(); }

QString DonutChartBlock::caption() const { return m_caption->isHidden() ? QString() : m_caption->text(); }

ClientConcentrationBlock::ClientConcentrationBlock(OpenBreakdown open, QWidget *parent)
    : DashboardLinkRow(
          [this] {
              // The base class receives this callback before the block's own members are
              // constructed, so it must not run until the constructor is done. It reads the
              // members at the moment of activation and so opens the latest projects; with no
              // projects it does nothing.
              if (!m_projects.isEmpty()) {
                  m_open(this, m_projects);
              }
          },
          parent),
      m_open(open ? std::move(open) : OpenBreakdown([](QWidget *context, QList<Project> projects) {
          // The opener is a plain function and cannot await the dialog's task, so the task is
          // detached to run on its own.
          async::detach(showClientBreakdownDialog(context, std::move(projects)), QCoreApplication::instance(),
                        lcDashboard);
      })),
      m_pill(new Pill(QString())), m_line(roleLabel(QString(), QStringLiteral("muted"))), m_bars(new QVBoxLayout),
      m_empty(roleLabel(QStringLiteral("Add projects to populate client concentration."), QStringLiteral("muted"))) {
    setObjectName(QStringLiteral("clientConcentrationBlock"));
    setAccessibleName(QStringLiteral("Client concentration"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::card);
    layout->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    head->addWidget(cardTitleIcon(QStringLiteral("group"), QColor(insight_panel::statusAccent)), 0, Qt::AlignVCenter);
    head->addWidget(roleLabel(QStringLiteral("Client concentration"), QStringLiteral("title"), false), 1);
    m_pill->setObjectName(QStringLiteral("clientCountPill"));
    head->addWidget(m_pill, 0, Qt::AlignVCenter);
    layout->addLayout(head);
    m_line->setObjectName(QStringLiteral("clientConcentrationLine"));
    layout->addWidget(m_line);
    m_bars->setSpacing(space::related);
    layout->addLayout(m_bars);
    m_empty->setObjectName(QStringLiteral("clientConcentrationEmpty"));
    layout->addWidget(m_empty);
    layout->addStretch();
    // Only shows that the block can be opened: the strip has no click handler, since the block as
    // a whole is the link row. It is a widget of its own so that divider, text and arrow can be
    // hidden together.
    m_link = new QWidget;
    auto *link = new QVBoxLayout(m_link);
    link->setContentsMargins(insets::flush);
    link->setSpacing(space::related);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    link->addWidget(divider);
    auto *linkRow = new QHBoxLayout;
    QLabel *linkText = roleLabel(QStringLiteral("View all clients and projects"), QStringLiteral("section"), false);
    linkText->setObjectName(QStringLiteral("clientBreakdownLink"));
    linkRow->addWidget(linkText);
    linkRow->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18));
    linkRow->addStretch();
    link->addLayout(linkRow);
    layout->addWidget(m_link);
    // Starts the block with no projects. This call also sets the visibility of m_link, so it has
    // to follow the creation of that widget.
    setData({}, 0, {});
}

// The client count is passed apart from the segments because at most five of them become bars:
// with eight clients the pill counts eight above no more than five bars.
void ClientConcentrationBlock::setData(const QList<Project> &projects, qsizetype clients,
                                       const QList<DonutSegment> &segments) {
    // Kept for the activation callback and offersBreakdown, which both go by whether this list is
    // empty.
    m_projects = projects;
    m_pill->setText(clientCount(clients));
    m_line->setText(clients == 1 ? QStringLiteral("All filtered projects currently sit with one client.")
                                 : QStringLiteral("Shows where the portfolio is concentrated by client."));
    clearLayout(m_bars);
    m_barTexts.clear();
    // Shares are taken of all projects, not of those in the bars, so the bars need not add up to a
    // full track. The minimum of 1 avoids dividing by zero on an empty list; a client with 3 of 8
    // projects gets 0.375.
    const double total = double(std::max<qsizetype>(1, projects.size()));
    for (qsizetype i = 0; i < segments.size() && i < 5; ++i) {
        const DonutSegment &segment = segments.at(i);
        // The segment carries its project count as a double for the charts, so it is turned back
        // into a whole number for the text.
        const QString count = projectCount(qsizetype(segment.value));
        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("clientBar"));
        auto *barLayout = new QVBoxLayout(bar);
        barLayout->setContentsMargins(insets::flush);
        barLayout->setSpacing(space::tight);
        auto *texts = new QHBoxLayout;
        texts->addWidget(new ElidingLabel(segment.label), 1);
        texts->addWidget(roleLabel(count, QStringLiteral("caption"), false));
        barLayout->addLayout(texts);
        barLayout->addWidget(
            new insight_panel::ClientShareBar(segment.value / total, dashboardAccentColour(segment.accent)));
        m_bars->addWidget(bar);
        m_barTexts << QStringList{segment.label, count};
    }
    m_empty->setVisible(segments.isEmpty());
    const bool offered = !projects.isEmpty();
    m_link->setVisible(offered);
    // Focus and cursor follow the same condition as the link strip, so a block with nothing to
    // open is not a keyboard stop and does not look clickable.
    setFocusPolicy(offered ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(offered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString ClientConcentrationBlock::pillText() const { return m_pill->text(); }

QString ClientConcentrationBlock::lineText() const { return m_line->text(); }

QList<QStringList> ClientConcentrationBlock::barTexts() const { return m_barTexts; }

QString ClientConcentrationBlock::emptyText() const { return m_empty->isHidden() ? QString() : m_empty->text(); }

void ClientConcentrationBlock::paintEvent(QPaintEvent *) {
    insight_panel::paintBlockCard(this, QColor(insight_panel::statusAccent));
}

ClientBreakdownDialog::ClientBreakdownDialog(QWidget *parent, const QList<Project> &projects)
    : CappedDialogFrame(parent, QStringLiteral("Client breakdown"), 900, 720) {
    setObjectName(QStringLiteral("clientBreakdownDialog"));
    content()->setSpacing(space::related);
    QLabel *subtitle =
        roleLabel(QStringLiteral("Expand a client to see every project in its portfolio."), QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("clientBreakdownSubtitle"));
    content()->addWidget(subtitle);
    PellorinButton *close = addRejectButton(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close client breakdown"));

    // The grouping is done once, here. Each card keeps a copy of its bucket, so later changes to
    // the dashboard do not alter an open dialog.
    const QList<ClientProjectBucket> buckets = projectsByClient(projects);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(space::related);
    // Both counts come from the full input: eight projects of three clients give "Clients: 3" and
    // "Projects: 8".
    for (const auto &[label, value] : {std::pair{QStringLiteral("Clients"), buckets.size()},
                                       std::pair{QStringLiteral("Projects"), projects.size()}}) {
        // The summary pill: its label, ": " and its value.
        auto *pill = new Pill(label + QStringLiteral(": ") + QString::number(value), QStringLiteral("accent"));
        pill->setObjectName(QStringLiteral("clientBreakdownSummaryPill"));
        pills->addWidget(pill);
        m_pills << pill;
    }
    pills->addStretch();
    content()->addLayout(pills);

    for (const ClientProjectBucket &bucket : buckets) {
        // Taken before the card is appended, so it equals the position the card gets below. The
        // click handler keeps this index instead of a reference, which could dangle when the list
        // grows; cards must therefore not be reordered or removed later.
        const qsizetype index = m_cards.size();
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("clientCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(insets::row);
        cardLayout->setSpacing(space::tight);
        auto *head = new DashboardLinkRow([this, index] { setExpanded(index, !expanded(index)); });
        head->setObjectName(QStringLiteral("clientCardHead"));
        head->setAccessibleName(bucket.client);
        auto *headLayout = new QHBoxLayout(head);
        headLayout->setContentsMargins(insets::flush);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        auto *title = new ElidingLabel(bucket.client);
        setStyleRole(title, "textRole", QStringLiteral("title"));
        texts->addWidget(title);
        texts->addWidget(roleLabel(projectCount(bucket.clientProjects.size()), QStringLiteral("muted"), false));
        headLayout->addLayout(texts, 1);
        QLabel *arrow = symbolLabel(QStringLiteral("expand_more"), PortalTheme::mutedText(this), 20);
        headLayout->addWidget(arrow, 0, Qt::AlignVCenter);
        cardLayout->addWidget(head);
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("clientCardBody"));
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(insets::flush);
        bodyLayout->setSpacing(space::tight);
        // The explicit hide keeps the body closed when the dialog is shown, and it is the state
        // that expanded() reads. The body is still empty at this point; its lines come with the
        // first expansion.
        body->hide();
        cardLayout->addWidget(body);
        content()->addWidget(card);
        m_cards.append(Card{bucket, body, arrow, false});
    }
}

// Appends one line per project to the body, without clearing it first, so it may run only once per
// card.
void ClientBreakdownDialog::buildBody(Card &card) {
    // The cast relies on the constructor having given the body a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(card.body->layout());
    for (const Project &project : std::as_const(card.bucket.clientProjects)) {
        const QString route = QStringLiteral("/projects/") + project.id;
        // Closes the dialog before going to the project. The route is captured by value because it
        // is a local of this loop and the click comes much later.
        auto *line = new DashboardLinkRow([this, route] {
            accept();
            dashboardGo(route);
        });
        // projectRows finds the lines by this name, and projectLines reads the project name from
        // the accessible name and the job line from the detail label's object name. Changing one
        // of these means changing the lookup as well.
        line->setObjectName(QStringLiteral("clientProjectLine"));
        line->setAccessibleName(project.projectName);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(space::tight, space::tight, space::tight, space::tight);
        row->setSpacing(space::related);
        row->addWidget(new ProjectSectorBadge(projectstatus::color(project.status), project.projectName,
                                              project.clientName, std::nullopt, std::nullopt, 36, 10),
                       0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        auto *name = new ElidingLabel(project.projectName);
        name->setObjectName(QStringLiteral("clientProjectName"));
        setStyleRole(name, "textRole", QStringLiteral("title"));
        texts->addWidget(name);
        auto *detail = new ElidingLabel(QStringLiteral("Job no. ") + dashboard_texts::displayJobNumber(project) +
                                        QStringLiteral(" • ") + projectstatus::label(project.status));
        detail->setObjectName(QStringLiteral("clientProjectDetail"));
        setStyleRole(detail, "textRole", QStringLiteral("muted"));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        row->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18), 0,
                       Qt::AlignVCenter);
        layout->addWidget(line);
    }
    // Makes later expansions reuse these lines; without it each reopening would append them again.
    card.built = true;
}

// An index out of range is ignored. Collapsing only hides the body, so its lines survive for the
// next expansion.
void ClientBreakdownDialog::setExpanded(qsizetype client, bool expanded) {
    if (client < 0 || client >= m_cards.size()) {
        return;
    }
    Card &card = m_cards[client];
    if (expanded && !card.built) {
        buildBody(card);
    }
    card.body->setVisible(expanded);
    card.arrow->setPixmap(materialPixmap(expanded ? u"expand_less" : u"expand_more", PortalTheme::mutedText(this), 20));
    // Expanding or collapsing changes the height the content needs, so a dialog on screen is
    // fitted again. Before it is shown this step is left out.
    if (isVisible()) {
        fitWithinLimit();
    }
}

bool ClientBreakdownDialog::expanded(qsizetype client) const {
    // Goes by the body's own hidden state, so a card expanded before the dialog is shown already
    // counts as expanded. An index out of range counts as collapsed.
    return client >= 0 && client < m_cards.size() && !m_cards.at(client).body->isHidden();
}

QStringList ClientBreakdownDialog::summaryPills() const {
    QStringList texts;
    for (const QLabel *pill : m_pills) {
        texts << pill->text();
    }
    return texts;
}

// The names come in card order, so a position in this list is the index that setExpanded and
// projectLines take.
QStringList ClientBreakdownDialog::clients() const {
    QStringList names;
    for (const Card &card : m_cards) {
        names << card.bucket.client;
    }
    return names;
}

QList<DashboardLinkRow *> ClientBreakdownDialog::projectRows(qsizetype client) const {
    // A collapsed card gives no rows even when its lines were built earlier and still exist under
    // the hidden body.
    if (!expanded(client)) {
        return {};
    }
    return m_cards.at(client).body->findChildren<DashboardLinkRow *>(QStringLiteral("clientProjectLine"));
}

QList<QStringList> ClientBreakdownDialog::projectLines(qsizetype client) const {
    QList<QStringList> lines;
    for (const DashboardLinkRow *row : projectRows(client)) {
        const auto *detail = row->findChild<ElidingLabel *>(QStringLiteral("clientProjectDetail"));
        lines << QStringList{row->accessibleName(), detail ? detail->fullText() : QString()};
    }
    return lines;
}

// The task ends once the dialog has finished, or at once, with no dialog, when there is no context
// widget.
QCoro::Task<> showClientBreakdownDialog(QWidget *context, QList<Project> projects) {
    if (!context) {
        co_return;
    }
    auto *dialog = new ClientBreakdownDialog(context, projects);
    // The dialog deletes itself after closing, so its pointer must not be used after the await
    // below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(dialog);
    // Returns immediately instead of running a nested event loop; the wait happens at the
    // co_await, where the coroutine is suspended.
    dialog->open();
    co_await finished;
}

int PortfolioInsightPanel::blockColumns(int width) {
    // The wider limit has to be tested first, as a width of 1400 also passes the two column test.
    // At 1320 there are three columns, at 1319 two and at 759 one.
    return width >= threeColumnWidth ? 3 : width >= twoColumnWidth ? 2 : 1;
}

PortfolioInsightPanel::PortfolioInsightPanel(ClientConcentrationBlock::OpenBreakdown openClients,
                                             FinancialStatementSnapshot::OpenBreakdown openCommercial, QWidget *parent)
    : DashboardSlotPanel(parent),
      m_status(new DonutChartBlock(QStringLiteral("Project status"), QStringLiteral("projects"), {})),
      m_value(new DonutChartBlock(QStringLiteral("Authorised value by status"), QStringLiteral("authorised"),
                                  [](double value) { return dashboard_texts::moneyExact(value); })),
      m_clients(new ClientConcentrationBlock(std::move(openClients))),
      m_snapshot(new FinancialStatementSnapshot(std::move(openCommercial))),
      m_blocks(new DashboardCardGrid(blockColumns, 14)) {
    setObjectName(QStringLiteral("portfolioInsightPanel"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(new PanelHeader(
        QStringLiteral("Portfolio Performance"),
        QStringLiteral("A visual summary of project status, client concentration and commercial movement.")));
    layout->addWidget(m_blocks);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::panel));
    // The two rings share one card, so the grid has three cards to place, matching its largest
    // number of columns.
    m_blocks->setCards({new insight_panel::RingsCard(m_status, m_value), m_clients, m_snapshot});
}

// Both pointers are needed; if either is null the panel keeps what it shows. They are read only
// during this call and not stored.
void PortfolioInsightPanel::setInputs(const DashboardPanelInputs &inputs) {
    if (!inputs.page || !inputs.view) {
        return;
    }
    setFigures(inputs.view->visibleProjects, inputs.view->periodCommercial, inputs.page->commercialLoading);
}

// Works out the figures once for all four blocks, so the rings, the client bars and the snapshot
// agree on the same projects. The status ring's centre is the number of those projects, not a sum
// over its segments.
void PortfolioInsightPanel::setFigures(const QList<Project> &projects, const CommercialPortfolioSummary &periodSummary,
                                       bool loading) {
    const PortfolioInsightFigures figures = portfolioInsightFigures(projects, periodSummary);
    m_status->setData(QString::number(projects.size()), figures.statusSegments, std::nullopt);
    // The centre has room only for the compact amount, so the caption repeats the same total
    // exactly.
    m_value->setData(dashboard_texts::compactMoney(figures.authorisedTotal), figures.authorisedSegments,
                     QStringLiteral("Total ") + dashboard_texts::moneyExact(figures.authorisedTotal) +
                         QStringLiteral(" · Pre-start, active and defects projects."));
    m_clients->setData(projects, figures.clients.size(), figures.clientSegments);
    // The last argument is false while the commercial data is loading, even if statements from an
    // earlier load are at hand.
    m_snapshot->setInputs(figures.live.summaries, figures.live.contractSum(), figures.live.approvedMovement(),
                          figures.live.pendingMovement(), figures.live.hasStatements() && !loading);
}

} // namespace pellorin::dashboard
