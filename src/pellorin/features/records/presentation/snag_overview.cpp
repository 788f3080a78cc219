/*
 * Builds the snag close-out page once, in the constructor, from the snags and callbacks it is
 * given. Counts over all the snags fill the header; the same snags are then grouped into lists,
 * and the selected key decides whether one list is open. With none open, the page offers a card
 * per list; with one open, it shows that list's header and its snags in up to three panels. The
 * helpers return finished panels, and clicks go out through the callbacks, so the buttons change
 * nothing on the page by themselves.
 */
#include "features/records/presentation/snag_overview.h"

#include "core/theme/series_palette.h"
#include "core/values/date_forms.h"
#include "features/records/domain/snag_overview.h"
#include "features/records/presentation/overview_labels.h"
#include "features/records/presentation/record_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <tuple>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {
namespace snagoverview {

// Each colour stands for one count wherever that count appears: green marks the ready snags in the
// header tile, on the list cards and on the ready panel alike. Red serves for totals and for
// whatever has no colour of its own. The values pass through QColor::fromRgba, which also reads
// the alpha byte, so a colour without one would be invisible.
constexpr quint32 snagRed = seriesRgb(SeriesHue::Rose);
constexpr quint32 readyGreen = seriesRgb(SeriesHue::Forest);
constexpr quint32 openBlue = seriesRgb(SeriesHue::Sky);
constexpr quint32 signedViolet = seriesRgb(SeriesHue::Lavender);
constexpr quint32 evidenceAmber = seriesRgb(SeriesHue::Amber);

// Captures copies of the command and the group, because the inputs and the grouped lists are gone
// by the time of a click. The callback therefore receives the records as they were when the page
// was built. With no command set, the button still shows and a click does nothing.
void bind(PellorinButton *button, const DesktopSnagOverview::GroupCommand &command,
          const records::DesktopSnagListGroup &group) {
    QObject::connect(button, &QPushButton::clicked, button, [command, group] {
        if (command) {
            command(group);
        }
    });
}

// Takes the counts of all the snags, so these figures stay the same whichever list is open.
QWidget *overviewHeader(const records::DesktopSnagCounts &counts) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->setSpacing(space::related);
    title->addWidget(registerSymbol(QStringLiteral("task_alt"), QColor::fromRgba(snagRed), 26));
    title->addWidget(overviewlabels::boldLabel(QStringLiteral("Snag close-out"), 4), 1);
    column->addLayout(title);
    column->addWidget(overviewlabels::plainLabel(
        QStringLiteral("Manage snag lists, drawings, completion photos and client sign-off from one place.")));
    auto *tiles = new QWidget;
    auto *flow = new FlowLayout(tiles, 10);
    // The order here is the order on screen, and a count of zero keeps its tile.
    const QList<std::tuple<QString, int, quint32>> metrics{
        {QStringLiteral("Total snags"), counts.total, snagRed},
        {QStringLiteral("Ready for sign-off"), counts.ready, readyGreen},
        {QStringLiteral("Open"), counts.open, openBlue},
        {QStringLiteral("Client signed off"), counts.signedOff, signedViolet},
        {QStringLiteral("Completion evidence"), counts.withCompletionPhotos, evidenceAmber}};
    for (const auto &[label, value, colour] : metrics) {
        QWidget *tile = actionMetricTile(label, QString::number(value), QColor::fromRgba(colour));
        tile->setFixedWidth(176); // the longest label on one line
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    auto *panel = new PortalPanel(box, QMargins(18, 18, 18, 18), true);
    // The name goes on the outer panel here, while the other builders name the widget inside it; a
    // lookup by name returns a different level of the tree.
    panel->setObjectName(QStringLiteral("snag-overview-header"));
    return panel;
}

// Counts only this group's records, so the pills describe one list and the header tiles describe
// them all.
QWidget *listCard(const records::DesktopSnagListGroup &group, const DesktopSnagOverview::Inputs &inputs) {
    const records::DesktopSnagCounts counts = records::desktopSnagCounts(group.records);
    auto *card = new QWidget;
    // The key tells the cards apart. The names of the title and the buttons repeat on every card,
    // so a search for one of them has to start from its card.
    card->setObjectName(QStringLiteral("snag-list-card-") + group.key);
    // A fixed width makes the cards line up in the flow whatever the length of their titles.
    card->setFixedWidth(340);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->addWidget(registerSymbol(QStringLiteral("checklist"), QColor::fromRgba(snagRed), 20));
    QLabel *name = overviewlabels::boldLabel(group.title, 1);
    name->setObjectName(QStringLiteral("snag-list-title"));
    title->addWidget(name, 1);
    column->addLayout(title);
    column->addWidget(overviewlabels::plainLabel(QStringLiteral("Created ") + formatDateMediumPadded(group.date)));
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 6);
    flow->addWidget(
        new RecordPill(QString::number(counts.total) + QStringLiteral(" total"), QColor::fromRgba(snagRed)));
    flow->addWidget(
        new RecordPill(QString::number(counts.ready) + QStringLiteral(" ready"), QColor::fromRgba(readyGreen)));
    flow->addWidget(new RecordPill(QString::number(counts.signedOff) + QStringLiteral(" client signed off"),
                                   QColor::fromRgba(signedViolet)));
    flow->addWidget(
        new RecordPill(records::countedNoun(counts.withCompletionPhotos, QStringLiteral("completion photo")),
                       QColor::fromRgba(evidenceAmber)));
    column->addWidget(pills);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::tight);
    PellorinButton *pdf = overviewlabels::commandButton(QStringLiteral("snag-list-pdf"), QStringLiteral("PDF"));
    PellorinButton *client =
        overviewlabels::commandButton(QStringLiteral("snag-list-client-link"), QStringLiteral("Client link"));
    PellorinButton *trade =
        overviewlabels::commandButton(QStringLiteral("snag-list-trade-link"), QStringLiteral("Trade link"));
    bind(pdf, inputs.pdf, group);
    bind(client, inputs.clientLink, group);
    bind(trade, inputs.tradeLink, group);
    buttons->addWidget(pdf);
    buttons->addWidget(client);
    buttons->addWidget(trade);
    column->addLayout(buttons);
    PellorinButton *open =
        overviewlabels::commandButton(QStringLiteral("snag-list-open"), QStringLiteral("Open list"), true);
    // Only the callback and the key are copied, not the whole inputs. Unlike the other three
    // buttons, this one hands back the key rather than the group; opening the list means building
    // the page with that key as selectedKey.
    const std::function<void(const QString &)> openList = inputs.openList;
    const QString key = group.key;
    QObject::connect(open, &QPushButton::clicked, open, [openList, key] {
        if (openList) {
            openList(key);
        }
    });
    column->addWidget(open);
    return new PortalPanel(card, QMargins(14, 14, 14, 14), true);
}

QWidget *snagListChooser(const QList<records::DesktopSnagListGroup> &groups,
                         const DesktopSnagOverview::Inputs &inputs) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("snag-list-chooser"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->addWidget(overviewlabels::boldLabel(QStringLiteral("Snag lists"), 2), 1);
    title->addWidget(
        new RecordPill(records::countedNoun(int(groups.size()), QStringLiteral("list")), QColor::fromRgba(snagRed)));
    column->addLayout(title);
    column->addWidget(overviewlabels::plainLabel(
        QStringLiteral("Open a list to manage its snags, completion photos and client sign-off.")));
    // The constructor returns before this point when there are no snags at all, so this text
    // appears only when there are snags but the grouping yields no list.
    if (groups.isEmpty()) {
        column->addWidget(overviewlabels::plainLabel(QStringLiteral("No snag lists have been captured yet.")));
    } else {
        auto *cards = new QWidget;
        auto *flow = new FlowLayout(cards, 12);
        for (const records::DesktopSnagListGroup &group : groups) {
            flow->addWidget(listCard(group, inputs));
        }
        column->addWidget(cards);
    }
    return new PortalPanel(box, QMargins(18, 18, 18, 18), true);
}

// Stands in for the chooser while a list is open. Its line of figures covers that list alone,
// unlike the tiles above it.
QWidget *detailHeader(const records::DesktopSnagListGroup &group, const DesktopSnagOverview::Inputs &inputs) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("snag-list-detail"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    PellorinButton *back = outlinedButton(QStringLiteral("Snag lists"), QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("snag-list-close"));
    const std::function<void()> closeList = inputs.closeList;
    QObject::connect(back, &QPushButton::clicked, back, [closeList] {
        if (closeList) {
            closeList();
        }
    });
    // Left alignment keeps the button at its own width; otherwise the column would stretch it
    // across the panel.
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(overviewlabels::boldLabel(group.title, 3));
    QLabel *line = overviewlabels::plainLabel(records::snagListDetailLine(records::desktopSnagCounts(group.records)));
    line->setObjectName(QStringLiteral("snag-list-detail-line"));
    column->addWidget(line);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8);
    PellorinButton *remove =
        overviewlabels::commandButton(QStringLiteral("snag-list-delete"), QStringLiteral("Delete list"));
    PellorinButton *pdf = overviewlabels::commandButton(QStringLiteral("snag-list-pdf"), QStringLiteral("PDF"));
    PellorinButton *client =
        overviewlabels::commandButton(QStringLiteral("snag-list-client-link"), QStringLiteral("Client link"), true);
    PellorinButton *trade =
        overviewlabels::commandButton(QStringLiteral("snag-list-trade-link"), QStringLiteral("Trade link"));
    // The click goes straight to the callback with the whole group and no question asked here, so
    // any confirmation belongs to deleteList.
    bind(remove, inputs.deleteList, group);
    bind(pdf, inputs.pdf, group);
    bind(client, inputs.clientLink, group);
    bind(trade, inputs.tradeLink, group);
    // This sequence sets the order on screen; the order in which the buttons are made and bound
    // does not matter.
    for (PellorinButton *button : {remove, pdf, client, trade}) {
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    return new PortalPanel(box, QMargins(18, 18, 18, 18), true);
}

// Adds one row card per snag in the order given, each with its own copy of the shared row
// commands, so editing, deleting and status changes go to the same callbacks from every panel. An
// empty list would still produce a heading and a pill, which is why the constructor checks before
// calling.
QWidget *groupPanel(const QString &name, const QString &title, const QString &subtitle,
                    const QList<ProjectActionItem> &snags, quint32 colour, const DesktopSnagOverview::Inputs &inputs) {
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    head->addWidget(registerSymbol(QStringLiteral("task_alt"), QColor::fromRgba(colour), 22));
    auto *texts = new QVBoxLayout;
    texts->addWidget(overviewlabels::boldLabel(title, 1));
    texts->addWidget(overviewlabels::plainLabel(subtitle));
    head->addLayout(texts, 1);
    // Top alignment holds the pill level with the title when the subtitle wraps onto more lines.
    head->addWidget(
        new RecordPill(records::countedNoun(int(snags.size()), QStringLiteral("snag")), QColor::fromRgba(colour)), 0,
        Qt::AlignTop);
    column->addLayout(head);
    for (const ProjectActionItem &snag : snags) {
        column->addWidget(new ActionRowCard(snag, inputs.dateFormat, inputs.rowCommands));
    }
    return new PortalPanel(box, QMargins(18, 18, 18, 18), true);
}

} // namespace snagoverview
} // namespace

// The inputs live only as long as this call, so whatever a button needs later has to be copied by
// the helper that makes it. The order of the steps is the order down the page: header, drawing
// panel, then the empty message, the chooser or the open list.
DesktopSnagOverview::DesktopSnagOverview(Inputs inputs, QWidget *parent) : QWidget(parent) {
    using namespace snagoverview;
    setObjectName(QStringLiteral("snag-overview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(overviewHeader(records::desktopSnagCounts(inputs.snags)));
    const QList<records::DesktopSnagListGroup> groups = records::desktopSnagListGroups(inputs.snags);
    m_open = records::openSnagList(groups, inputs.selectedKey);
    // The drawing panel is left out while a list is open. It is asked for before the check for no
    // snags, so it shows on an otherwise empty page too. The callback may return null, and then
    // nothing is added.
    if (!m_open && inputs.drawingPanel) {
        if (QWidget *panel = inputs.drawingPanel()) {
            column->addWidget(panel);
        }
    }
    if (inputs.snags.isEmpty()) {
        QLabel *empty = overviewlabels::plainLabel(
            QStringLiteral("No snags have been captured yet. Add them from the mobile site app, "
                           "then manage drawings, completion photos and sign-off here."));
        empty->setObjectName(QStringLiteral("snag-overview-empty"));
        column->addWidget(new PortalPanel(empty, QMargins(18, 18, 18, 18), true));
        return;
    }
    // Without an open list the page ends with the chooser; the code below may rely on m_open
    // holding one.
    if (!m_open) {
        column->addWidget(snagListChooser(groups, inputs));
        return;
    }
    column->addWidget(detailHeader(*m_open, inputs));
    // Each part gets a panel only when it has snags: a list with 3 ready, none signed off and 5
    // others shows two panels, the green one with 3 rows above the red one with 5.
    const records::DesktopSnagListParts parts = records::desktopSnagListParts(m_open->records);
    if (!parts.ready.isEmpty()) {
        column->addWidget(groupPanel(QStringLiteral("snag-group-ready"), QStringLiteral("Ready for client sign-off"),
                                     QStringLiteral("Completed by the contractor or supported by completion photos."),
                                     parts.ready, readyGreen, inputs));
    }
    if (!parts.signedOff.isEmpty()) {
        column->addWidget(groupPanel(QStringLiteral("snag-group-signed-off"), QStringLiteral("Client signed off"),
                                     QStringLiteral("Snags formally signed off by the client."), parts.signedOff,
                                     signedViolet, inputs));
    }
    if (!parts.rest.isEmpty()) {
        // The remaining snags carry the list's own title, since they have no state in common to
        // name them by.
        column->addWidget(groupPanel(QStringLiteral("snag-group-rest"), m_open->title,
                                     QStringLiteral("Snags grouped by snag list for close-out."), parts.rest, snagRed,
                                     inputs));
    }
}

} // namespace pellorin
