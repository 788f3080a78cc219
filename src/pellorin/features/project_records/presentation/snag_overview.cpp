/*
 * Fills one column of slots with the parts of the snag section: the counts header, the drawings,
 * the list chooser or the open list's header, and three group panels. setInputs stores the inputs,
 * derives the lists and the open one from them, and runs the four show methods, which read that
 * shared state. The first three parts remember as a string what they last showed and are rebuilt
 * when it differs; the group panels keep their widgets and hand new snags to a model. A press is
 * resolved against the inputs held at that moment.
 */
#include "features/project_records/presentation/snag_overview.h"

#include "core/theme/series_palette.h"
#include "core/values/date_forms.h"
#include "features/project_records/domain/snag_close_out.h"
#include "features/project_records/presentation/overview_labels.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "features/project_records/presentation/snag_row_card.h"
#include "features/project_records/presentation/snag_rows.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include <tuple>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace snag_overview {
namespace {

// Held as plain numbers so they can be constexpr; fromRgba turns them into a QColor at each use
// and reads the alpha from the number as well. Tiles and list cards share them, so the same count
// has the same colour in both.
constexpr quint32 snagRed = seriesRgb(SeriesHue::Rose);
constexpr quint32 readyGreen = seriesRgb(SeriesHue::Forest);
constexpr quint32 openBlue = seriesRgb(SeriesHue::Sky);
constexpr quint32 signedViolet = seriesRgb(SeriesHue::Lavender);
constexpr quint32 evidenceAmber = seriesRgb(SeriesHue::Amber);

// A list command bound to the list's key: the overview finds the list as it is when pressed.
using KeyCommand = std::function<void(const QString &)>;

// Connects a press to a list command. The lambda holds its own copies of the command and the key,
// so the list the button was made from may be gone by then. With the button as context object, the
// connection ends when the button is deleted.
void bind(PellorinButton *button, const KeyCommand &command, const QString &key) {
    QObject::connect(button, &QPushButton::clicked, button, [command, key] {
        if (command) {
            command(key);
        }
    });
}

// The list commands of a card or header, each taking the list's key.
struct ListCommands {
    KeyCommand open;
    KeyCommand deleteList;
    KeyCommand pdf;
    KeyCommand clientLink;
    KeyCommand tradeLink;
};

QWidget *overviewHeader(const DesktopSnagCounts &counts) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->setSpacing(space::related);
    title->addWidget(registerSymbol(QStringLiteral("task_alt"), QColor::fromRgba(snagRed), 26));
    title->addWidget(overview_labels::boldLabel(QStringLiteral("Snag close-out"), 4), 1);
    column->addLayout(title);
    column->addWidget(overview_labels::plainLabel(
        QStringLiteral("Manage snag lists, drawings, completion photos and client sign-off from one place.")));
    auto *tiles = new QWidget;
    auto *flow = new FlowLayout(tiles, 10);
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
    auto *panel = new PortalPanel(box, insets::panel, true);
    panel->setObjectName(QStringLiteral("snag-overview-header"));
    return panel;
}

// Makes the chooser's card for one list. The counts come from this group's records, where the
// header counts the whole section. The card keeps the key and no reference to the group.
QWidget *listCard(const records::DesktopSnagListGroup &group, const ListCommands &commands) {
    const DesktopSnagCounts counts = desktopSnagCounts(group.records);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("snag-list-card-") + group.key);
    card->setFixedWidth(340);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->addWidget(registerSymbol(QStringLiteral("checklist"), QColor::fromRgba(snagRed), 20));
    QLabel *name = overview_labels::boldLabel(group.title, 1);
    name->setObjectName(QStringLiteral("snag-list-title"));
    title->addWidget(name, 1);
    column->addLayout(title);
    column->addWidget(overview_labels::plainLabel(QStringLiteral("Created ") + formatDateMediumPadded(group.date)));
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 6);
    flow->addWidget(
        new RecordPill(QString::number(counts.total) + QStringLiteral(" total"), QColor::fromRgba(snagRed)));
    flow->addWidget(
        new RecordPill(QString::number(counts.ready) + QStringLiteral(" ready"), QColor::fromRgba(readyGreen)));
    flow->addWidget(new RecordPill(QString::number(counts.signedOff) + QStringLiteral(" client signed off"),
                                   QColor::fromRgba(signedViolet)));
    flow->addWidget(new RecordPill(countedNoun(counts.withCompletionPhotos, QStringLiteral("completion photo")),
                                   QColor::fromRgba(evidenceAmber)));
    column->addWidget(pills);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::tight);
    PellorinButton *pdf = overview_labels::commandButton(QStringLiteral("snag-list-pdf"), QStringLiteral("PDF"));
    PellorinButton *client =
        overview_labels::commandButton(QStringLiteral("snag-list-client-link"), QStringLiteral("Client link"));
    PellorinButton *trade =
        overview_labels::commandButton(QStringLiteral("snag-list-trade-link"), QStringLiteral("Trade link"));
    bind(pdf, commands.pdf, group.key);
    bind(client, commands.clientLink, group.key);
    bind(trade, commands.tradeLink, group.key);
    buttons->addWidget(pdf);
    buttons->addWidget(client);
    buttons->addWidget(trade);
    column->addLayout(buttons);
    PellorinButton *open =
        overview_labels::commandButton(QStringLiteral("snag-list-open"), QStringLiteral("Open list"), true);
    bind(open, commands.open, group.key);
    column->addWidget(open);
    return new PortalPanel(card, QMargins(space::items, space::items, space::items, space::items), true);
}

QWidget *snagListChooser(const QList<records::DesktopSnagListGroup> &groups, const ListCommands &commands) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("snag-list-chooser"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->addWidget(overview_labels::boldLabel(QStringLiteral("Snag lists"), 2), 1);
    title->addWidget(
        new RecordPill(countedNoun(int(groups.size()), QStringLiteral("list")), QColor::fromRgba(snagRed)));
    column->addLayout(title);
    column->addWidget(overview_labels::plainLabel(
        QStringLiteral("Open a list to manage its snags, completion photos and client sign-off.")));
    if (groups.isEmpty()) {
        column->addWidget(overview_labels::plainLabel(QStringLiteral("No snag lists have been captured yet.")));
    } else {
        auto *cards = new QWidget;
        auto *flow = new FlowLayout(cards, 12);
        for (const records::DesktopSnagListGroup &group : groups) {
            flow->addWidget(listCard(group, commands));
        }
        column->addWidget(cards);
    }
    return new PortalPanel(box, insets::panel, true);
}

QWidget *detailHeader(const records::DesktopSnagListGroup &group, const ListCommands &commands,
                      const std::function<void()> &closeList) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("snag-list-detail"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    PellorinButton *back = outlinedButton(QStringLiteral("Snag lists"), QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("snag-list-close"));
    QObject::connect(back, &QPushButton::clicked, back, [closeList] {
        if (closeList) {
            closeList();
        }
    });
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(overview_labels::boldLabel(group.title, 3));
    QLabel *line = overview_labels::plainLabel(snagListDetailLine(desktopSnagCounts(group.records)));
    line->setObjectName(QStringLiteral("snag-list-detail-line"));
    column->addWidget(line);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8);
    PellorinButton *remove =
        overview_labels::commandButton(QStringLiteral("snag-list-delete"), QStringLiteral("Delete list"));
    PellorinButton *pdf = overview_labels::commandButton(QStringLiteral("snag-list-pdf"), QStringLiteral("PDF"));
    PellorinButton *client =
        overview_labels::commandButton(QStringLiteral("snag-list-client-link"), QStringLiteral("Client link"), true);
    PellorinButton *trade =
        overview_labels::commandButton(QStringLiteral("snag-list-trade-link"), QStringLiteral("Trade link"));
    bind(remove, commands.deleteList, group.key);
    bind(pdf, commands.pdf, group.key);
    bind(client, commands.clientLink, group.key);
    bind(trade, commands.tradeLink, group.key);
    for (PellorinButton *button : {remove, pdf, client, trade}) {
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    return new PortalPanel(box, insets::panel, true);
}

// The texts a chooser or detail header shows of a list: when they are the same, the part stays.
QString listShown(const records::DesktopSnagListGroup &group) {
    const DesktopSnagCounts counts = desktopSnagCounts(group.records);
    // The separators keep neighbouring fields from running together: without the commas, 12 total
    // and 3 ready would read the same as 1 total and 23 ready. The control character does this for
    // the key, title and date, where a comma could be part of the text. Anything else a card or
    // detail header comes to show has to be added here, or a change in it leaves the old widgets
    // standing.
    return group.key + QLatin1Char('\x1f') + group.title + QLatin1Char('\x1f') + group.date.toString(Qt::ISODate) +
           QLatin1Char('\x1f') + QString::number(counts.total) + QLatin1Char(',') + QString::number(counts.ready) +
           QLatin1Char(',') + QString::number(counts.signedOff) + QLatin1Char(',') +
           QString::number(counts.withCompletionPhotos);
}

// Deletes the content at once and not through the event loop, so pointers into it are invalid as
// soon as this returns. The slot's layout stays and drops the items of the deleted widgets by
// itself.
void clearSlot(QWidget *slot) {
    for (QWidget *child : slot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
}

// Replaces the content of a slot; null empties and hides it. The new content must not already sit
// in the slot, since clearing comes first and would delete it. Adding it to the layout passes
// ownership to the slot.
void fillSlot(QWidget *slot, QWidget *content) {
    clearSlot(slot);
    if (content) {
        slot->layout()->addWidget(content);
    }
    slot->setVisible(content != nullptr);
}

// Adds an empty slot at the end of the column, so the order of calls is the order on screen. It
// starts hidden because a box layout skips a hidden widget and its spacing, which leaves no gap
// for an empty part.
QWidget *newSlot(QVBoxLayout *column) {
    auto *slot = new QWidget;
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(insets::flush);
    slot->setVisible(false);
    column->addWidget(slot);
    return slot;
}

} // namespace
} // namespace snag_overview

// One group panel of the open list: icon, title, subtitle and count over its snags' cards.
struct DesktopSnagOverview::GroupPanel {
    QString name;
    quint32 colour = 0;
    // Made once by the constructor and kept for the life of the overview, while the pointers below
    // are set when the group has snags and null when it has none.
    QWidget *slot = nullptr;
    QWidget *panel = nullptr;
    QLabel *title = nullptr;
    QHBoxLayout *head = nullptr;
    QWidget *count = nullptr;
    SnagRowsModel *model = nullptr;
    SnagRowsView *view = nullptr;

    // Brings one group to the given snags. An empty list takes the panel down and hides the slot;
    // otherwise the panel is built if there is none, and heading, count, commands and model are
    // updated in place, so the rows survive a refresh.
    void show(const QString &heading, const QString &subtitle, const QList<ProjectActionItem> &snags,
              const DesktopSnagOverview::Inputs &inputs) {
        using namespace snag_overview;
        if (snags.isEmpty()) {
            if (panel) {
                snag_overview::clearSlot(slot);
                // clearSlot has deleted everything these point to, so they are set to null
                // together; a null panel is what makes the next call with snags build again.
                panel = nullptr;
                view = nullptr;
                model = nullptr;
                title = nullptr;
                head = nullptr;
                count = nullptr;
            }
            slot->setVisible(false);
            return;
        }
        if (!panel) {
            auto *box = new QWidget;
            box->setObjectName(name);
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(insets::flush);
            column->setSpacing(space::items);
            head = new QHBoxLayout;
            head->setSpacing(space::related);
            head->addWidget(registerSymbol(QStringLiteral("task_alt"), QColor::fromRgba(colour), 22));
            auto *texts = new QVBoxLayout;
            title = overview_labels::boldLabel(heading, 1);
            texts->addWidget(title);
            // Written once, when the panel is built, so a caller has to pass the same subtitle on
            // each call. The heading is set again below because the third panel shows the title of
            // whichever list is open.
            texts->addWidget(overview_labels::plainLabel(subtitle));
            head->addLayout(texts, 1);
            column->addLayout(head);
            model = new SnagRowsModel(box);
            model->setSnags(snags);
            view = new SnagRowsView(model, inputs.dateFormat);
            column->addWidget(view);
            panel = new PortalPanel(box, insets::panel, true);
            snag_overview::fillSlot(slot, panel);
        }
        title->setText(heading);
        const QString counted = countedNoun(int(snags.size()), QStringLiteral("snag"));
        // The pill is replaced when its text changes: going from 3 snags to 4 makes a new one,
        // while a refresh that still has 3 leaves it alone. The cast holds because count is
        // assigned nothing but a RecordPill.
        if (!count || static_cast<RecordPill *>(count)->text() != counted) {
            delete count;
            count = new RecordPill(counted, QColor::fromRgba(colour));
            count->setObjectName(QStringLiteral("snag-group-count"));
            head->addWidget(count, 0, Qt::AlignTop);
        }
        view->setCommands(inputs.rowCommands);
        model->setSnags(snags);
        slot->setVisible(true);
    }
};

DesktopSnagOverview::DesktopSnagOverview(Inputs inputs, QWidget *parent) : QWidget(parent) {
    using namespace snag_overview;
    setObjectName(QStringLiteral("snag-overview"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::groups);
    m_headerSlot = newSlot(m_column);
    m_drawingsSlot = newSlot(m_column);
    m_bodySlot = newSlot(m_column);
    // showGroups reaches these panels by position and rowsView by name, so both the order and the
    // names here are relied on.
    const QList<std::pair<QString, quint32>> panels{{QStringLiteral("snag-group-ready"), readyGreen},
                                                    {QStringLiteral("snag-group-signed-off"), signedViolet},
                                                    {QStringLiteral("snag-group-rest"), snagRed}};
    for (const auto &[name, colour] : panels) {
        auto *panel = new GroupPanel;
        panel->name = name;
        panel->colour = colour;
        panel->slot = newSlot(m_column);
        m_panels.append(panel);
    }
    setInputs(std::move(inputs));
}

// The GroupPanel structs have no Qt parent, so they are deleted by hand; the widgets they point to
// belong to the widget tree and go with it. GroupPanel must be complete here.
DesktopSnagOverview::~DesktopSnagOverview() { qDeleteAll(m_panels); }

// The order matters: the groups come from the new snags, the open list from the new groups, and
// the show methods read the results. m_open is found afresh each time, so it does not hold on to
// an older state of its list.
void DesktopSnagOverview::setInputs(Inputs inputs) {
    m_inputs = std::move(inputs);
    m_groups = records::desktopSnagListGroups(m_inputs.snags);
    m_open = openSnagList(m_groups, m_inputs.selectedKey);
    showHeader();
    showDrawings();
    showBody();
    showGroups();
}

// Matches on the panel's object name, so "ready" finds snag-group-ready. Null comes back for an
// unknown group as well as for a group without snags.
SnagRowsView *DesktopSnagOverview::rowsView(const QString &group) const {
    for (const GroupPanel *panel : m_panels) {
        if (panel->name == QStringLiteral("snag-group-") + group) {
            return panel->view;
        }
    }
    return nullptr;
}

void DesktopSnagOverview::showHeader() {
    const DesktopSnagCounts counts = desktopSnagCounts(m_inputs.snags);
    const QString shown = QStringLiteral("%1,%2,%3,%4,%5")
                              .arg(counts.total)
                              .arg(counts.ready)
                              .arg(counts.open)
                              .arg(counts.signedOff)
                              .arg(counts.withCompletionPhotos);
    // isVisibleTo asks whether the slot would show if the overview did. isVisible would be false
    // while the page itself is hidden, and the header would then be rebuilt on each refresh.
    if (shown != m_headerShown || !m_headerSlot->isVisibleTo(this)) {
        m_headerShown = shown;
        snag_overview::fillSlot(m_headerSlot, snag_overview::overviewHeader(counts));
    }
}

void DesktopSnagOverview::showDrawings() {
    if (m_open || !m_inputs.drawingPanel) {
        // Forgetting the key goes with deleting the panel: once the list is closed, the same key
        // must count as new, or the slot would stay empty.
        m_drawingsShown.reset();
        snag_overview::fillSlot(m_drawingsSlot, nullptr);
        return;
    }
    if (m_drawingsShown != m_inputs.drawingsKey) {
        m_drawingsShown = m_inputs.drawingsKey;
        snag_overview::fillSlot(m_drawingsSlot, m_inputs.drawingPanel());
    }
}

// Runs a group command at the moment of the press. The member pointer picks the callback from the
// current inputs, so &Inputs::pdf runs m_inputs.pdf, and the key is looked up in the current
// groups. When the list is gone or the callback is unset, nothing happens.
void DesktopSnagOverview::runGroupCommand(const QString &key, GroupCommand Inputs::*command) const {
    const auto found = std::find_if(m_groups.cbegin(), m_groups.cend(),
                                    [&key](const records::DesktopSnagListGroup &group) { return group.key == key; });
    const GroupCommand &run = m_inputs.*command;
    if (found != m_groups.cend() && run) {
        run(*found);
    }
}

void DesktopSnagOverview::showBody() {
    using namespace snag_overview;
    // The leading word tells the three bodies apart: a chooser holding one list and that same list
    // opened have the same list text and differ in this word alone. Each variant is non-empty, so
    // the first call builds.
    QString shown;
    if (m_inputs.snags.isEmpty()) {
        shown = QStringLiteral("empty");
    } else if (!m_open) {
        shown = QStringLiteral("chooser");
        for (const records::DesktopSnagListGroup &group : std::as_const(m_groups)) {
            shown += QLatin1Char('\x1e') + listShown(group);
        }
    } else {
        shown = QStringLiteral("open") + QLatin1Char('\x1e') + listShown(*m_open);
    }
    if (shown == m_bodyShown) {
        return;
    }
    m_bodyShown = shown;
    if (m_inputs.snags.isEmpty()) {
        QLabel *empty = overview_labels::plainLabel(
            QStringLiteral("No snags have been captured yet. Add them from the mobile site app, "
                           "then manage drawings, completion photos and sign-off here."));
        empty->setObjectName(QStringLiteral("snag-overview-empty"));
        fillSlot(m_bodySlot, new PortalPanel(empty, insets::panel, true));
        return;
    }
    // The body can outlast many refreshes, so its callbacks capture the overview and none of the
    // inputs: m_inputs is read at the press, and a callback replaced by a later setInputs is the
    // one that runs. The QPointer makes them do nothing once the overview is gone.
    const QPointer<DesktopSnagOverview> self(this);
    const auto command = [self](GroupCommand Inputs::*member) {
        return [self, member](const QString &key) {
            if (self) {
                self->runGroupCommand(key, member);
            }
        };
    };
    ListCommands commands;
    commands.open = [self](const QString &key) {
        if (self && self->m_inputs.openList) {
            self->m_inputs.openList(key);
        }
    };
    commands.deleteList = command(&Inputs::deleteList);
    commands.pdf = command(&Inputs::pdf);
    commands.clientLink = command(&Inputs::clientLink);
    commands.tradeLink = command(&Inputs::tradeLink);
    if (!m_open) {
        fillSlot(m_bodySlot, snagListChooser(m_groups, commands));
        return;
    }
    fillSlot(m_bodySlot, detailHeader(*m_open, commands, [self] {
                 if (self && self->m_inputs.closeList) {
                     self->m_inputs.closeList();
                 }
             }));
}

// With no list open the parts stay empty, so show takes down all three panels and returns before
// it uses the empty third heading.
void DesktopSnagOverview::showGroups() {
    DesktopSnagListParts parts;
    if (m_open) {
        parts = desktopSnagListParts(m_open->records);
    }
    m_panels.at(0)->show(QStringLiteral("Ready for client sign-off"),
                         QStringLiteral("Completed by the contractor or supported by completion photos."), parts.ready,
                         m_inputs);
    m_panels.at(1)->show(QStringLiteral("Client signed off"),
                         QStringLiteral("Snags formally signed off by the client."), parts.signedOff, m_inputs);
    m_panels.at(2)->show(m_open ? m_open->title : QString(),
                         QStringLiteral("Snags grouped by snag list for close-out."), parts.rest, m_inputs);
}

} // namespace pellorin::project_records
