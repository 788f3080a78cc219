/*
 * Builds the widget tree for one lead's intelligence brief: a header with a score ring, an action
 * panel, a footer, a row of section chips and the body of one chosen section. intelligenceBrief
 * ties it together and picks one of five dossier builders, which compose cards and rows from the
 * small helpers stack and line. Data runs one way, from the lead and dossier passed in to labels
 * filled at build time, so changed data needs a newly built tree. Clicks leave through the
 * callbacks in BriefActions. TileGrid also re-lays its tiles when its width crosses a breakpoint,
 * while the ring, bars and timeline dots paint themselves.
 */
#include "features/preconstruction/presentation/lead_dossier_views.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellorin::preconstruction {

namespace lead_dossier_views {
namespace {

// Gap shared by the practice, delivery and action grids. stakeholderGrid passes its own 8 instead,
// so a change here does not reach it.
constexpr int tileGap = 10;

// startOfDay gives the first valid local moment of the day, so the date stays the same even where
// a clock change skips midnight.
QString dateText(const QDate &day) { return formatDateTimePattern(day.startOfDay(), u"d MMM yyyy"); }
// The moment is moved to local time first, so the day shown is the user's own: 23:30 UTC on 30
// June falls on 1 July for a user at UTC+1.
QString dateText(const QDateTime &moment) { return formatDateTimePattern(moment.toLocalTime(), u"d MMM yyyy"); }

// Adding a child to the layout makes host its parent, so the children are deleted with host and
// each child may be handed to just one stack or line. The host itself has no parent until the
// caller places it. An empty list gives an empty widget.
QWidget *stack(const QList<QWidget *> &children, int spacing = space::related) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return host;
}

// The row counterpart of stack, with the same ownership. Its layout must stay a QHBoxLayout,
// because callers static_cast row->layout() to that type. No stretch is set here; a caller names
// the child that takes the spare width by its index in children.
QWidget *line(const QList<QWidget *> &children, int spacing = space::related) {
    auto *host = new QWidget;
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return host;
}

// Returns the label it was given, so that a label can be named in the middle of a nested children
// list.
QLabel *named(QLabel *label, const QString &name) {
    label->setObjectName(name);
    return label;
}

// A titled block: a small, heavy, spaced-out title over its children.
QWidget *briefSection(const QString &title, const QList<QWidget *> &children, const QString &name = {}) {
    // The title becomes item 0 of the column, ahead of the children. Without a name the block is
    // named after its title, such as "briefSection:SOURCE EVIDENCE". Sections whose title holds a
    // changing figure pass a fixed name, so a lookup by name does not depend on that figure.
    QList<QWidget *> all{named(roleLabel(title, QStringLiteral("section"), false), QStringLiteral("sectionTitle"))};
    all << children;
    QWidget *block = stack(all);
    block->setObjectName(name.isEmpty() ? QStringLiteral("briefSection:") + title : name);
    return block;
}

// An icon in a tone, then the text.
QWidget *evidenceLine(const QString &symbol, const QString &tone, const QString &text) {
    auto *label = wrappedLabel(text);
    // The name goes on the text label and not on the row. It carries the tone, which lets a
    // selection reason (success) be told from a caution (warning) although both are built here.
    label->setObjectName(QStringLiteral("evidence:") + tone);
    QWidget *row = line({new IconTile(symbol, tone, 18), label});
    // Index 1 is the label; giving it the spare width keeps the icon narrow and lets the text wrap
    // as late as possible.
    static_cast<QHBoxLayout *>(row->layout())->setStretch(1, 1);
    return row;
}

// With no valueTone the value is a plain wrapping label, otherwise it is a role label in that
// tone, as for the programme check. Every value label has the same name, so a particular one is
// found through the box, for example "tile:LAST CONTACT".
QWidget *tile(const QString &symbol, const QString &caption, const QString &value, const QString &valueTone = {}) {
    QLabel *shown = valueTone.isEmpty() ? wrappedLabel(value) : roleLabel(value, valueTone);
    shown->setObjectName(QStringLiteral("tileValue"));
    QWidget *box = stack({line({new IconTile(symbol, QStringLiteral("accent"), 22),
                                roleLabel(caption, QStringLiteral("caption"), false)}),
                          shown},
                         space::tight);
    box->setObjectName(QStringLiteral("tile:") + caption);
    // A minimum and not a fixed height: short tiles line up, and a value that wraps over more
    // lines can still grow.
    box->setMinimumHeight(76);
    return pipelineSurface(box);
}

// An empty action hides the button, so the brief offers just the actions its caller supplied. The
// hide is explicit, and Qt keeps such a child hidden when its parent is shown later. The lambda
// holds its own copy of the action, and using the button as context ends the connection when the
// button is destroyed.
PellorinButton *actionButton(PellorinButton *button, const std::function<void()> &action, const QString &name) {
    button->setObjectName(name);
    if (action)
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    else
        button->hide();
    return button;
}

// --- overview ---

QWidget *sourceEvidencePanel(const IntelligenceOpportunity &lead) {
    // Of the wording in this panel, the date and the source label come from the lead; the rest,
    // including the pill, is constant.
    const QString detail =
        QStringLiteral("Original URL not captured · Source record · checked ") + dateText(lead.lastVerifiedAt);
    QWidget *card = line({new IconTile(QStringLiteral("description"), QStringLiteral("accent"), 22),
                          stack({headingLabel(lead.sourceLabel),
                                 named(roleLabel(detail, QStringLiteral("muted")), QStringLiteral("sourceDetail"))}),
                          new Pill(QStringLiteral("SOURCE LINK REQUIRED"), QStringLiteral("warning"))});
    return briefSection(QStringLiteral("SOURCE EVIDENCE"),
                        {wrappedLabel(QStringLiteral("Open the original planning record, procurement notice or "
                                                     "published article used to create this lead.")),
                         pipelineSurface(card)});
}

// Each row holds a label, the points scored and the most that can be scored. The maxima add up to
// 100 (25 + 20 + 20 + 15 + 10 + 10), which is what the "/100" in the title rests on, so a changed
// weight has to be balanced by another.
QWidget *fitBreakdownView(const FitBreakdown &fit) {
    const QList<std::tuple<QString, int, int>> rows{{QStringLiteral("Sector"), fit.sector, 25},
                                                    {QStringLiteral("Value"), fit.value, 20},
                                                    {QStringLiteral("Geography"), fit.geography, 20},
                                                    {QStringLiteral("Project type"), fit.projectType, 15},
                                                    {QStringLiteral("Relationships"), fit.relationships, 10},
                                                    {QStringLiteral("Capacity"), fit.capacity, 10}};
    QList<QWidget *> shown;
    for (const auto &[label, value, of] : rows) {
        auto *name = new QLabel(label);
        // The fixed widths of the label and, below, of the figure make the bars start and end at
        // the same place in every row, since each row is a layout of its own.
        name->setFixedWidth(104);
        auto *figure = named(new QLabel(QString::number(value) + QLatin1Char('/') + QString::number(of)),
                             QStringLiteral("fitValue"));
        figure->setFixedWidth(40);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The cast to double comes before the division; with integers 18 / 25 would be 0 and not
        // 0.72. ShareBar limits the share to 0 to 1, while the figure beside it shows the raw
        // points.
        QWidget *row = line({name, new ShareBar(double(value) / of, QStringLiteral("accent")), figure});
        static_cast<QHBoxLayout *>(row->layout())->setStretch(1, 1);
        row->setObjectName(QStringLiteral("fitRow:") + label);
        shown << row;
    }
    // The title contains the total, so the block is given a name that stays the same for every
    // lead.
    return briefSection(QStringLiteral("PELLORIN FIT  ·  ") + QString::number(fit.total()) + QStringLiteral("/100"),
                        shown, QStringLiteral("fitBreakdown"));
}

// The values are shown as the dossier holds them, with no substitute for an empty one. Just the
// tender date is formatted first.
QWidget *stakeholderGrid(const OpportunityDossier &dossier) {
    const QList<std::pair<QString, QString>> tiles{{QStringLiteral("Client"), dossier.client},
                                                   {QStringLiteral("Architect"), dossier.architect},
                                                   {QStringLiteral("PQS"), dossier.costConsultant},
                                                   {QStringLiteral("Project manager"), dossier.clientProjectManager},
                                                   {QStringLiteral("Procurement"), dossier.procurementRoute},
                                                   {QStringLiteral("Tender"), dateText(dossier.anticipatedTenderDate)}};
    QList<QWidget *> shown;
    for (const auto &[label, value] : tiles) {
        QWidget *box = stack({roleLabel(label.toUpper(), QStringLiteral("caption"), false),
                              named(wrappedLabel(value), QStringLiteral("tileValue"))},
                             space::tight);
        // The caption is shown in capitals but the name keeps the original case: "tile:Client",
        // not "tile:CLIENT". Tiles made by tile() use their caption unchanged in both places.
        box->setObjectName(QStringLiteral("tile:") + label);
        shown << pipelineSurface(box);
    }
    // Two tiles to a row in the wide arrangement, which has its breakpoint at 520, and one in the
    // narrow.
    auto *grid = new TileGrid(shown, 520, 2, 1, 8);
    grid->setObjectName(QStringLiteral("stakeholderGrid"));
    return briefSection(QStringLiteral("PROJECT INTELLIGENCE"), {grid});
}

// --- contacts ---

QWidget *contactCard(int rank, const IntelligenceContact &contact, const BriefActions &actions) {
    // Just the verified level gets the success tone; each other confidence level is shown as a
    // warning, and so would be a level added later.
    const bool verified = contact.confidence == ContactConfidence::verified;
    auto *badge = new Pill(contactConfidenceLabel(contact.confidence).toUpper(),
                           verified ? QStringLiteral("success") : QStringLiteral("warning"));
    badge->setObjectName(QStringLiteral("confidence"));
    QWidget *top =
        line({new Pill(QString::number(rank), QStringLiteral("accent")),
              stack({named(headingLabel(contact.name), QStringLiteral("contactName")),
                     roleLabel(contact.role + QStringLiteral(" · ") + contact.organisation, QStringLiteral("muted"))},
                    space::tight),
              badge});
    // Index 1 is the name and role column. It takes the spare width and pushes the confidence pill
    // to the right edge.
    static_cast<QHBoxLayout *>(top->layout())->setStretch(1, 1);
    QString route = contact.routeEvidence;
    // lastVerified is optional and is read only after this test; without it the line shows the
    // route evidence alone.
    if (contact.lastVerified)
        route += QStringLiteral(" · verified ") + dateText(*contact.lastVerified);
    auto *find = outlinedButton(QStringLiteral("Find on LinkedIn"), QStringLiteral("search"));
    find->setObjectName(QStringLiteral("findContact"));
    if (actions.findContact) {
        // The callback and the contact are captured by value, because both parameters are
        // references that may be gone by the time of a click. Capturing just findContact also
        // avoids copying the whole BriefActions.
        const auto open = actions.findContact;
        QObject::connect(find, &QPushButton::clicked, find, [open, contact] { open(contact); });
    }
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    QWidget *foot = line({named(wrappedLabel(route), QStringLiteral("contactRoute")), find});
    static_cast<QHBoxLayout *>(foot->layout())->setStretch(0, 1);
    QWidget *card = stack(
        {top, evidenceLine(QStringLiteral("account_tree"), QStringLiteral("accent"), contact.relationshipStrength),
         evidenceLine(QStringLiteral("auto_awesome"), QStringLiteral("warning"), contact.influence),
         evidenceLine(QStringLiteral("arrow_forward"), QStringLiteral("success"), contact.nextAction), divider, foot});
    QWidget *surface = pipelineSurface(card);
    surface->setObjectName(QStringLiteral("contactCard:") + QString::number(rank));
    // A dynamic property that marks the first contact in the list. Rank 1 comes from the position
    // given by contactsDossier, not from anything in the contact.
    surface->setProperty("highlighted", rank == 1);
    return surface;
}

QWidget *practiceCard(const QString &label, const QString &organisation, const QString &description,
                      const QString &symbol, const QString &sector, const QString &location,
                      const BriefActions &actions) {
    // Decides three things together: the button text, the heading and the organisation passed to
    // the callback. They have to follow the same test, or the button would promise a different
    // search from the one it asks for.
    const bool namedPractice = practiceIsNamed(organisation);
    auto *find =
        outlinedButton(namedPractice ? QStringLiteral("Find company contacts") : QStringLiteral("Find practices"),
                       QStringLiteral("search"));
    find->setObjectName(QStringLiteral("findPractices"));
    if (actions.findPractices) {
        const auto open = actions.findPractices;
        // An empty name tells the callback that no practice is known. With sector "Hospitality"
        // the heading then reads "Hospitality specialist search", and the search has label, sector
        // and location to go on.
        const QString asked = namedPractice ? organisation : QString();
        QObject::connect(find, &QPushButton::clicked, find,
                         [open, asked, label, sector, location] { open(asked, label, sector, location); });
    }
    QWidget *card = stack(
        {line({new IconTile(symbol, QStringLiteral("accent"), 22), roleLabel(label, QStringLiteral("caption"), false)}),
         named(headingLabel(namedPractice ? organisation : sector + QStringLiteral(" specialist search")),
               QStringLiteral("practiceName")),
         roleLabel(description, QStringLiteral("muted")), find});
    QWidget *surface = pipelineSurface(card);
    surface->setObjectName(QStringLiteral("practiceCard:") + label);
    return surface;
}

QWidget *professionalNetworkPanel(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier,
                                  const BriefActions &actions) {
    // Each entry holds the card label, the organisation, the description and the icon. The label
    // is also the first part of what findPractices receives after the organisation, so rewording
    // it changes the callback's input as well as the card.
    const QList<std::tuple<QString, QString, QString, QString>> practices{
        {QStringLiteral("PQS / COST CONSULTANT"), dossier.costConsultant,
         QStringLiteral("Commercial advice, tender lists and procurement influence"), QStringLiteral("calculate")},
        {QStringLiteral("CLIENT-SIDE PROJECT MANAGER"), dossier.clientProjectManager,
         QStringLiteral("Client brief, programme and contractor-selection influence"),
         QStringLiteral("manage_accounts")},
        {QStringLiteral("ARCHITECTURAL PRACTICE"), dossier.architect,
         QStringLiteral("Design-team intelligence and early contractor engagement"), QStringLiteral("architecture")}};
    QList<QWidget *> cards;
    for (const auto &[label, organisation, description, symbol] : practices)
        cards << practiceCard(label, organisation, description, symbol, lead.sector, lead.address, actions);
    // Three cards side by side or one to a row, with nothing in between; the breakpoint is 850.
    auto *grid = new TileGrid(cards, 850, 3, 1, tileGap);
    grid->setObjectName(QStringLiteral("practiceGrid"));
    return briefSection(
        QStringLiteral("RELATED PROFESSIONAL NETWORK"),
        {named(wrappedLabel(QStringLiteral("PQS, client-side project management and architectural practices associated "
                                           "with ") +
                            lead.sector.toLower() +
                            QStringLiteral(" work. Use these as relationship-building targets, not just contacts for "
                                           "this project.")),
               QStringLiteral("networkIntroduction")),
         grid});
}

// --- timeline ---

class TimelineDot : public QWidget {
public:
    // The marker at the left of a timeline row. With connector set it also draws the line down
    // towards the next row, so the last row is built without it.
    TimelineDot(QString tone, bool connector) : m_tone(std::move(tone)), m_connector(connector) {
        setFixedWidth(12);
        // A connected dot asks for at least 80 pixels, so that a row with little text still leaves
        // a visible length of line.
        setMinimumHeight(connector ? 12 + 68 : 12);
        setObjectName(connector ? QStringLiteral("timelineDot:connected") : QStringLiteral("timelineDot"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The theme is looked up at each paint, so a repaint picks up the current colours; the
        // widget stores just the name of the tone.
        const PellorinTheme &theme = PellorinTheme::of(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.tone(m_tone).ink);
        painter.drawEllipse(QRectF(0, 2, 12, 12));
        if (m_connector) {
            painter.setBrush(theme.tone(QString()).ink);
            // The line starts at 14, where the circle (top 2, height 12) ends, and runs to the
            // bottom of the widget. At x 5.5 and 1 wide it is centred on the 12 wide dot. Moving
            // or resizing the circle means changing these numbers too.
            painter.drawRect(QRectF(5.5, 14, 1, height() - 14));
        }
    }

private:
    QString m_tone;
    bool m_connector;
};

QWidget *timelineRow(const OpportunityTimelineEvent &event, bool isLast) {
    // Events that are done take the accent tone and those still to come take the warning tone.
    const QString tone = event.done ? QStringLiteral("accent") : QStringLiteral("warning");
    QWidget *text = stack({roleLabel(dateText(event.date), QStringLiteral("accent"), false), headingLabel(event.title),
                           roleLabel(event.detail, QStringLiteral("muted"))},
                          space::tight);
    QWidget *row = line({new TimelineDot(tone, !isLast), text}, space::items);
    static_cast<QHBoxLayout *>(row->layout())->setStretch(1, 1);
    static_cast<QHBoxLayout *>(row->layout())->setAlignment(Qt::AlignTop);
    row->setObjectName(QStringLiteral("timelineRow"));
    return row;
}

// An empty tone is passed for an ordinary node. The root and the other nodes also get different
// names, of which "mapNode" is shared by several pills.
QWidget *mapNode(const QString &label, bool highlighted) {
    auto *node = new Pill(label, highlighted ? QStringLiteral("accent") : QString());
    node->setObjectName(highlighted ? QStringLiteral("mapRoot") : QStringLiteral("mapNode"));
    return node;
}

QWidget *relationshipMap(const OpportunityDossier &dossier) {
    auto *nodes = new QWidget;
    auto *flow = new FlowLayout(nodes, 8);
    // These pills sit in a flow layout, so long organisation names move to a further line where a
    // plain row would force the panel wider.
    for (const QString &node : {dossier.client, dossier.architect, dossier.costConsultant})
        flow->addWidget(mapNode(node, false));
    auto *map = new QWidget;
    auto *layout = new QVBoxLayout(map);
    layout->setSpacing(space::related);
    layout->addWidget(roleLabel(QStringLiteral("RELATIONSHIP MAP"), QStringLiteral("section"), false), 0,
                      Qt::AlignHCenter);
    layout->addWidget(mapNode(QStringLiteral("PELLORIN CUSTOMER"), true), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("↓")), 0, Qt::AlignHCenter);
    layout->addWidget(nodes);
    QWidget *panel = pipelineSurface(map);
    panel->setObjectName(QStringLiteral("relationshipMap"));
    return panel;
}

// --- delivery and learning ---

QWidget *capacityRow(const CapacitySignal &signal) {
    // The limit is inclusive and is tested on the raw load, not on the percentage shown: 0.85 is
    // already danger, 0.84 is success. The same tone colours the figure and the bar.
    const QString tone = signal.load >= 0.85 ? QStringLiteral("danger") : QStringLiteral("success");
    auto *figure = roleLabel(QString::number(utilisationPercent(signal.load)) + QStringLiteral("% · ") + signal.status,
                             tone, false);
    figure->setObjectName(QStringLiteral("capacityFigure"));
    // The tone is kept as a property too, so that it can be read from the label without comparing
    // colours.
    figure->setProperty("tone", tone);
    QWidget *top = line({new QLabel(signal.label), figure});
    static_cast<QHBoxLayout *>(top->layout())->setStretch(0, 1);
    // A load above 1 fills the bar and no more, since ShareBar clamps it; the figure is worked out
    // from the unclamped load.
    QWidget *row =
        stack({top, new ShareBar(signal.load, tone), roleLabel(signal.note, QStringLiteral("muted"))}, space::tight);
    row->setObjectName(QStringLiteral("capacityRow"));
    return row;
}

// The name and value column takes the spare width, which keeps margin and similarity at the right
// edge. The margin has one decimal, so 12.34 reads "12.3% margin", while similarity is printed as
// it is.
QWidget *comparableProjectCard(const ComparableProject &project) {
    QWidget *left =
        stack({headingLabel(project.name),
               roleLabel(pipelineMoney(project.value) + QStringLiteral(" · ") + project.note, QStringLiteral("muted"))},
              space::tight);
    QWidget *right = stack(
        {roleLabel(QString::number(project.margin, 'f', 1) + QStringLiteral("% margin"), QStringLiteral("success"),
                   false),
         roleLabel(QString::number(project.similarity) + QStringLiteral("% similar"), QStringLiteral("muted"), false)},
        space::tight);
    QWidget *card = line({left, right});
    static_cast<QHBoxLayout *>(card->layout())->setStretch(0, 1);
    card->setObjectName(QStringLiteral("comparableProject"));
    return pipelineSurface(card);
}

// The figure stands to the right of the title and detail, which take the spare width through
// stretch index 0.
QWidget *learningInsight(const QString &title, const QString &figure, const QString &detail) {
    QWidget *row = line({stack({headingLabel(title), roleLabel(detail, QStringLiteral("muted"))}, space::tight),
                         roleLabel(figure, QStringLiteral("section"), false)});
    static_cast<QHBoxLayout *>(row->layout())->setStretch(0, 1);
    row->setObjectName(QStringLiteral("learningInsight"));
    return pipelineSurface(row);
}

} // namespace
} // namespace lead_dossier_views

using namespace lead_dossier_views;

// --- TileGrid ---

TileGrid::TileGrid(QList<QWidget *> tiles, int wideFrom, int perRowWide, int perRowNarrow, int gap, QWidget *parent)
    : QWidget(parent), m_tiles(std::move(tiles)), m_wideFrom(wideFrom), m_perRowWide(perRowWide),
      m_perRowNarrow(perRowNarrow), m_gap(gap) {
    // The narrow arrangement is built at once, so the tiles have a parent and the grid has a size
    // hint before the first resize event. m_perRow and m_grid are not set in the list above:
    // arrange needs m_perRow to start at a value other than perRowNarrow and m_grid to start null.
    arrange(perRowNarrow);
}

// Lays the tiles out afresh with perRow columns. perRow must be at least 1, because it is used as
// a divisor below.
void TileGrid::arrange(int perRow) {
    // Resize events come in quick succession and mostly leave the row count as it was. Returning
    // here avoids rebuilding the grid for each one, and also stops a rebuild that causes another
    // resize from repeating itself.
    if (perRow == m_perRow)
        return;
    m_perRow = perRow;
    // Tiles are detached before the old grid goes. For this short time nothing owns them;
    // addWidget below gives them back to this widget.
    for (QWidget *tile : m_tiles)
        tile->setParent(nullptr);
    // A widget can have one layout at a time, so the old one must be deleted before the new one is
    // created on this. Deleting a layout leaves its widgets alive. A reused QGridLayout would keep
    // its former columns and their stretch: going from 4 to 2 would leave two empty columns taking
    // up half the width.
    delete m_grid;
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(insets::flush);
    m_grid->setSpacing(m_gap);
    // Tiles fill row by row in list order: with 4 to a row, tile 5 goes to row 1, column 1; with 2
    // to a row it goes to row 2, column 1.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), i / perRow, i % perRow);
    // Equal stretch gives the columns an equal claim on the spare width, even when the last row is
    // not full.
    for (int column = 0; column < perRow; ++column)
        m_grid->setColumnStretch(column, 1);
    // setParent hides a widget, so each tile has to be shown again. This comes after addWidget,
    // since a tile without a parent would open as a window of its own. It also shows a tile that
    // somebody had hidden on purpose.
    for (QWidget *tile : m_tiles)
        tile->show();
}

// tileRow chooses between the wide and narrow counts from the new width; arrange does nothing
// unless the count has changed.
void TileGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(tileRow(event->size().width(), m_wideFrom, m_perRowWide, m_perRowNarrow, m_gap).perRow);
}

// --- FitRing and ShareBar ---

FitRing::FitRing(int score, QWidget *parent) : QWidget(parent), m_score(score) {
    setObjectName(QStringLiteral("fitRing"));
    // The size is fixed because paintEvent places its two texts at fixed heights.
    setFixedSize(76, 76);
}

void FitRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PellorinTheme &theme = PellorinTheme::of(this);
    const PellorinTheme::Tone ring = theme.tone(tone());
    // The pen is 6 wide and centred on the outline, so it reaches 3 beyond these bounds. The inset
    // of 4 keeps it inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(ring.fill, 6));
    // The full circle in the fill colour is the track; it is drawn first so that the score arc
    // lies on top of it.
    painter.drawEllipse(bounds);
    painter.setPen(QPen(ring.ink, 6, Qt::SolidLine, Qt::RoundCap));
    // Just the arc is clamped. A score of 120 would draw a full ring, yet the number in the middle
    // would still read 120.
    const double share = std::clamp(m_score / 100.0, 0.0, 1.0);
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 90
    // * 16 puts the start at the top, and the negative span runs clockwise: a score of 75 gives
    // 4320 units, or 270 degrees, ending at nine o'clock.
    painter.drawArc(bounds, 90 * 16, -int(share * 360 * 16));
    painter.setPen(theme.tone(QString()).ink);
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 4);
    painter.setFont(big);
    painter.drawText(QRectF(0, 14, width(), 30), Qt::AlignCenter, QString::number(m_score));
    // Taken from the widget's font again and not from big, so the bold and the larger size do not
    // carry over to the caption.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() - 2);
    painter.setFont(small);
    painter.drawText(QRectF(0, 42, width(), 18), Qt::AlignCenter, QStringLiteral("FIT"));
}

ShareBar::ShareBar(double share, QString tone, QWidget *parent)
    : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0)), m_tone(std::move(tone)) {
    // The share was clamped in the initialiser list, so paintEvent can multiply by the width
    // without drawing past the end. Callers may pass a load or ratio above 1.
    setObjectName(QStringLiteral("shareBar"));
    setFixedHeight(6);
    // The bar takes whatever width its layout offers but keeps its height of 6, for which the
    // corner radius of 3 in paintEvent gives half-round ends.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PellorinTheme::Tone tone = PellorinTheme::of(this).tone(m_tone);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone.fill);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setBrush(tone.ink);
    // The filled part lies over the track and is scaled from the current width: a share of 0.72 in
    // a bar 200 wide fills 144.
    painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), 3, 3);
}

// --- sections ---

QWidget *leadProgrammeWindow(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier) {
    // Both the completion date and the duration tile use this one value, so the two cannot
    // disagree.
    const int weeks = indicativeLeadDurationWeeks(lead);
    // The date is taken after the change to local time; taken before, a start near midnight could
    // land on the neighbouring day, and the completion with it.
    const QDate start = lead.expectedStart.toLocalTime().date();
    // The check looks at the peak over all capacity signals, not at each signal. Its result
    // supplies the text and the tone of the last tile together.
    const CapacityCheck check = capacityCheck(peakUtilisation(dossier.capacitySignals));
    auto *tiles = new TileGrid(
        {tile(QStringLiteral("event"), QStringLiteral("POTENTIAL START ON SITE"), dateText(start)),
         tile(QStringLiteral("flag"), QStringLiteral("POTENTIAL COMPLETION"),
              dateText(deliveryCompletion(start, weeks))),
         tile(QStringLiteral("schedule"), QStringLiteral("INDICATIVE DURATION"),
              QString::number(weeks) + QStringLiteral(" working weeks")),
         tile(QStringLiteral("view_timeline"), QStringLiteral("MASTER PROGRAMME CHECK"), check.text, check.tone)},
        760, 4, 2, tileGap);
    tiles->setObjectName(QStringLiteral("deliveryTiles"));
    return briefSection(QStringLiteral("POTENTIAL DELIVERY WINDOW & CAPACITY"),
                        {tiles, named(wrappedLabel(dossier.deliveryOutlook +
                                                   QStringLiteral(" Dates are indicative until confirmed against the "
                                                                  "tender programme.")),
                                      QStringLiteral("deliveryNote"))},
                        QStringLiteral("deliveryWindow"));
}

// Takes no BriefActions, as nothing in this section can be clicked.
QWidget *overviewDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier) {
    QWidget *assessment =
        pipelineSurface(stack({roleLabel(QStringLiteral("EXECUTIVE ASSESSMENT"), QStringLiteral("section"), false),
                               wrappedLabel(lead.summary),
                               evidenceLine(QStringLiteral("warning"), QStringLiteral("danger"),
                                            QStringLiteral("Key risk: ") + dossier.keyRisk)}));
    // Reasons come before cautions in a single list, and the tone and icon tell them apart. If the
    // lead has neither, the section shows its title alone.
    QList<QWidget *> reasons;
    for (const QString &reason : lead.selectionReasons)
        reasons << evidenceLine(QStringLiteral("check_circle"), QStringLiteral("success"), reason);
    for (const QString &caution : lead.cautions)
        reasons << evidenceLine(QStringLiteral("warning"), QStringLiteral("warning"), caution);
    QWidget *overview = stack(
        {assessment, sourceEvidencePanel(lead), leadProgrammeWindow(lead, dossier), stakeholderGrid(dossier),
         briefSection(QStringLiteral("WHY PELLORIN SELECTED THIS"), reasons), fitBreakdownView(lead.fitBreakdown)},
        space::sections);
    overview->setObjectName(QStringLiteral("overviewDossier"));
    return overview;
}

QWidget *contactsDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier,
                         const BriefActions &actions) {
    QList<QWidget *> parts{roleLabel(QStringLiteral("WHO SHOULD I SPEAK TO?"), QStringLiteral("section"), false),
                           wrappedLabel(QStringLiteral("Ranked from evidenced relationships and project influence. "
                                                       "Pellorin never guesses a direct contact route."))};
    // The rank is the position in dossier.contacts plus one. Nothing is sorted here, so the
    // dossier must supply the contacts in ranked order.
    for (int i = 0; i < dossier.contacts.size(); ++i)
        parts << contactCard(i + 1, dossier.contacts.at(i), actions);
    // Added whatever the number of contacts, so a lead without contacts still offers the practice
    // searches.
    parts << professionalNetworkPanel(lead, dossier, actions);
    QWidget *section = stack(parts, space::groups);
    section->setObjectName(QStringLiteral("contactsDossier"));
    return section;
}

QWidget *timelineDossier(const OpportunityDossier &dossier) {
    QList<QWidget *> parts{
        roleLabel(QStringLiteral("PROJECT INTELLIGENCE TIMELINE"), QStringLiteral("section"), false)};
    // Events keep the dossier's order and are not sorted by date. Just the last index is built
    // without a connector, so that no line runs on into the map below. With no events the loop is
    // skipped and the title is followed by the map.
    for (int i = 0; i < dossier.timeline.size(); ++i)
        parts << timelineRow(dossier.timeline.at(i), i == dossier.timeline.size() - 1);
    parts << relationshipMap(dossier);
    QWidget *section = stack(parts, space::groups);
    section->setObjectName(QStringLiteral("timelineDossier"));
    return section;
}

QWidget *deliveryDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier) {
    QList<QWidget *> capacity;
    for (const CapacitySignal &signal : dossier.capacitySignals)
        capacity << capacityRow(signal);
    QList<QWidget *> comparables;
    for (const ComparableProject &project : dossier.comparableProjects)
        comparables << comparableProjectCard(project);
    QWidget *section = stack(
        {leadProgrammeWindow(lead, dossier),
         pipelineSurface(evidenceLine(QStringLiteral("insights"), QStringLiteral("accent"), dossier.deliveryOutlook)),
         briefSection(QStringLiteral("RESOURCE FORECAST"), capacity, QStringLiteral("resourceForecast")),
         briefSection(QStringLiteral("COMPARABLE PROJECTS  ·  HISTORIC MARGIN ") +
                          QString::number(dossier.historicMargin, 'f', 1) + QLatin1Char('%'),
                      comparables, QStringLiteral("comparableProjects"))},
        20);
    section->setObjectName(QStringLiteral("deliveryDossier"));
    return section;
}

QWidget *learningDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier,
                         const std::optional<QString> &outcome, const BriefActions &actions) {
    // The stored outcome may be absent; learningTexts gets the optional as it is and supplies
    // heading, explanation and button text in one go, which keeps the three in step. It receives
    // both the lead's score and the dossier's own fitScore.
    const LearningTexts texts = learningTexts(outcome, leadFitScore(lead), dossier.fitScore);
    auto *record = primaryButton(texts.button);
    QWidget *panel = pipelineSurface(
        stack({roleLabel(QStringLiteral("CLOSE THE INTELLIGENCE LOOP"), QStringLiteral("caption"), false),
               named(headingLabel(texts.heading), QStringLiteral("learningHeading")),
               named(wrappedLabel(texts.explanation), QStringLiteral("learningExplanation")),
               actionButton(record, actions.recordOutcome, QStringLiteral("recordOutcome"))}));
    QWidget *section = stack(
        {panel,
         learningInsight(QStringLiteral("Where Pellorin performs best"), QStringLiteral("43% win rate"),
                         QStringLiteral("Hospitality projects between £1m and £2.5m outperform the company average.")),
         learningInsight(QStringLiteral("Relationship effect"), QStringLiteral("+18 percentage points"),
                         QStringLiteral("Opportunities with an established consultant relationship convert more "
                                        "frequently.")),
         learningInsight(QStringLiteral("Selection accuracy"), QStringLiteral("Improving"),
                         QStringLiteral("Six more recorded outcomes are needed before Pellorin recalibrates the "
                                        "company profile."))},
        space::groups);
    section->setObjectName(QStringLiteral("learningDossier"));
    return section;
}

// Builds the brief for a single section. Choosing another one does not change this tree: the chip
// reports it through sectionChanged, and the caller has to build a new brief with the new
// inputs.section.
QWidget *intelligenceBrief(const BriefInputs &inputs, const BriefActions &actions) {
    const IntelligenceOpportunity &lead = inputs.lead;
    const int score = leadFitScore(lead);
    QWidget *header = line(
        {stack({roleLabel(QStringLiteral("INTELLIGENCE BRIEF"), QStringLiteral("accent"), false),
                named(sizedLabel(lead.canonicalName, 20, QFont::Bold, QStringLiteral("primary")),
                      QStringLiteral("briefName")),
                named(roleLabel(QStringList{lead.projectType, lead.address, pipelineMoney(lead.estimatedValue)}.join(
                                    QStringLiteral("  ·  ")),
                                QStringLiteral("muted")),
                      QStringLiteral("briefSummary"))},
               space::tight),
         new FitRing(score)});
    static_cast<QHBoxLayout *>(header->layout())->setStretch(0, 1);

    // The action position.
    const ActionPosition position = actionPosition(inputs.ownerName, inputs.journal);
    auto *tiles =
        new TileGrid({tile(QStringLiteral("flag"), QStringLiteral("CURRENT POSITION"), position.currentPosition),
                      tile(QStringLiteral("person"), QStringLiteral("ACTION OWNER"), position.actionOwner),
                      tile(QStringLiteral("call"), QStringLiteral("LAST CONTACT"), position.lastContact),
                      tile(QStringLiteral("event"), QStringLiteral("NEXT FOLLOW-UP"), position.nextFollowUp)},
                     760, 4, 2, tileGap);
    tiles->setObjectName(QStringLiteral("actionTiles"));
    QWidget *buttons =
        line({actionButton(outlinedButton(position.ownerButton), actions.assignOwner, QStringLiteral("briefOwner")),
              actionButton(primaryButton(QStringLiteral("Record contact")), actions.recordContact,
                           QStringLiteral("briefRecordContact")),
              actionButton(outlinedButton(QStringLiteral("Add update")), actions.addUpdate,
                           QStringLiteral("briefAddUpdate")),
              actionButton(textButton(QStringLiteral("View journal")), actions.viewJournal,
                           QStringLiteral("briefViewJournal"))});
    // The stretch at the end keeps the buttons together on the left, also when some of them are
    // hidden for lack of an action.
    static_cast<QHBoxLayout *>(buttons->layout())->addStretch(1);
    QWidget *actionPanel = pipelineSurface(
        stack({roleLabel(QStringLiteral("ACTION POSITION"), QStringLiteral("section"), false), tiles, buttons}));
    actionPanel->setObjectName(QStringLiteral("actionPosition"));

    // The footer.
    const bool pursuing = inputs.decision == OpportunityDecision::pursue;
    QWidget *footer =
        stack({evidenceLine(QStringLiteral("shield"), QStringLiteral("accent"),
                            lead.sourceLabel + QStringLiteral(" · Verified ") + dateText(lead.lastVerifiedAt)),
               line({actionButton(primaryButton(pursuing ? QStringLiteral("Pursuing") : QStringLiteral("Pursue")),
                                  actions.pursue, QStringLiteral("briefPursue")),
                     actionButton(outlinedButton(QStringLiteral("Tender received · move to Pre-construction")),
                                  actions.tenderReceived, QStringLiteral("briefTenderReceived"))})});
    footer->setObjectName(QStringLiteral("dossierFooter"));

    // The navigation.
    auto *chips = new QWidget;
    auto *chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(insets::flush);
    // The order here is the order of the chips. A new DossierSection needs an entry in this list
    // as well as a case in the switch below.
    const QList<std::pair<DossierSection, QString>> sections{{DossierSection::overview, QStringLiteral("dashboard")},
                                                             {DossierSection::contacts, QStringLiteral("groups")},
                                                             {DossierSection::timeline, QStringLiteral("timeline")},
                                                             {DossierSection::delivery, QStringLiteral("construction")},
                                                             {DossierSection::learning, QStringLiteral("insights")}};
    for (const auto &[section, symbol] : sections) {
        // The chosen section's chip is the filled one.
        const bool chosen = section == inputs.section;
        auto *chip = chosen ? primaryButton(dossierSectionLabel(section), symbol)
                            : outlinedButton(dossierSectionLabel(section), symbol);
        chip->setObjectName(QStringLiteral("dossierChip"));
        // Qt toggles a checkable button when it is clicked, and the chips are in no exclusive
        // group. A clicked chip therefore stays in step with the others only once the brief has
        // been rebuilt for the new section.
        chip->setCheckable(true);
        chip->setChecked(chosen);
        if (actions.sectionChanged) {
            // A plain copy of the structured binding, which a lambda cannot capture by name before
            // C++20. The callback is copied as well, since actions may not outlive this call.
            const auto picked = section;
            const auto changed = actions.sectionChanged;
            QObject::connect(chip, &QPushButton::clicked, chip, [changed, picked] { changed(picked); });
        }
        chipLine->addWidget(chip);
    }
    chipLine->addStretch(1);
    // The scroll area lets the chips run past the edge of a narrow window, where they would
    // otherwise set a minimum width for the whole brief.
    auto *navigation = new QScrollArea;
    navigation->setObjectName(QStringLiteral("dossierNavigation"));
    navigation->setWidget(chips);
    navigation->setWidgetResizable(true);
    navigation->setFrameShape(QFrame::NoFrame);
    navigation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must come after the chips are added, because an empty row would give too small a size hint.
    // With the vertical scroll bar off, the height has to hold a whole chip.
    navigation->setFixedHeight(chips->sizeHint().height() + 12);

    // Just the chosen section's widgets are created. If a value matched no case, body would stay
    // null, and Qt would warn and skip it when it is added to the column.
    QWidget *body = nullptr;
    switch (inputs.section) {
    case DossierSection::overview: body = overviewDossier(lead, inputs.dossier); break;
    case DossierSection::contacts: body = contactsDossier(lead, inputs.dossier, actions); break;
    case DossierSection::timeline: body = timelineDossier(inputs.dossier); break;
    case DossierSection::delivery: body = deliveryDossier(lead, inputs.dossier); break;
    case DossierSection::learning: body = learningDossier(lead, inputs.dossier, inputs.outcome, actions); break;
    }
    // The order in this list is the order on screen, so the footer with its pursue buttons stands
    // above the chips and the section body. Up to here the parts have no parent; this stack takes
    // ownership of them.
    QWidget *brief = pipelineSurface(stack({header, actionPanel, footer, navigation, body}, space::groups));
    brief->setObjectName(QStringLiteral("intelligenceBrief"));
    return brief;
}

} // namespace pellorin::preconstruction
