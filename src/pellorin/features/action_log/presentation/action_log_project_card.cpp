/*
 * Draws one project's group as a card whose rows are built by callbacks from its owner. The open
 * state is fixed at construction: a closed card has just its heading and counts, and an open one
 * also gets a summary line and a keyed column of rows. Each new group goes through showGroup,
 * which rewrites the texts, lays new entries over the old ones and then hands the current records
 * to the rows that stayed. A tap on the heading just calls the owner, which has to replace the
 * card.
 */
#include "features/action_log/presentation/action_log_project_card.h"

#include "features/action_log/domain/lead_actions.h"
#include "shared/kit/buttons.h"
#include "shared/kit/keyed_widgets_column.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::action_log {

namespace {

const QString cardLiveHeadingKey = QStringLiteral("heading:live");
const QString cardClosedHeadingKey = QStringLiteral("heading:closed");

bool closedCardRow(const DesignRecord &row) { return closedDesignStatus(designstatus::name(row.status)); }

} // namespace

ActionLogProjectCard::ActionLogProjectCard(const DesignActionGroup &group, bool open, Actions actions, QWidget *parent)
    : QFrame(parent), m_open(open), m_actions(std::move(actions)), m_group(group) {
    setObjectName(QStringLiteral("actionProjectCard"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QHBoxLayout;
    m_toggle =
        textButton(group.project.projectName, m_open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_actions.toggle) {
            m_actions.toggle();
        }
    });
    heading->addWidget(m_toggle, 1);
    // The button exists only if the callback was given at construction, so setting one later would
    // have no effect.
    if (m_actions.openProject) {
        auto *openProject = outlinedButton(QStringLiteral("Open project"));
        connect(openProject, &QPushButton::clicked, this, [this] { m_actions.openProject(); });
        heading->addWidget(openProject);
    }
    layout->addLayout(heading);
    m_counts = roleLabel(QString(), QStringLiteral("muted"));
    layout->addWidget(m_counts);
    // A closed card has neither chips nor a row column, and showGroup returns before touching
    // them. An open card needs both in place before its first showGroup.
    if (!m_open) {
        showGroup(group);
        return;
    }
    m_chips = roleLabel(QString(), QStringLiteral("muted"));
    layout->addWidget(m_chips);
    m_rowModel = new KeyedWidgetsModel(this);
    KeyedWidgetsColumn::Widgets rows;
    rows.make = [this](const KeyedWidgetEntry &entry) { return makeEntry(entry.key, entry.shown); };
    m_rowColumn = new KeyedWidgetsColumn(m_rowModel, std::move(rows), layout->spacing());
    layout->addWidget(m_rowColumn);
    showGroup(group);
}

void ActionLogProjectCard::showGroup(const DesignActionGroup &group) {
    // Set before the entries change, because makeEntry looks up the records of new rows in
    // m_group.
    m_group = group;
    const auto open = int(std::count_if(group.records.cbegin(), group.records.cend(),
                                        [](const DesignRecord &row) { return !closedCardRow(row); }));
    // The closed count is the remainder, so the two add up to all records: 5 records with 3 open
    // show "3 open · 2 closed".
    const int closed = int(group.records.size()) - open;
    m_toggle->setText(group.project.projectName);
    m_counts->setText(QStringLiteral("%1 open · %2 closed").arg(open).arg(closed));
    if (!m_open) {
        return;
    }
    QString chips;
    if (group.summary) {
        chips = group.summary->programmeLabel();
        if (group.summary->canViewCommercial) {
            chips += QStringLiteral("   ") + group.summary->marginLabel();
        }
    }
    m_chips->setText(chips);
    m_chips->setVisible(group.summary.has_value());

    QList<KeyedWidgetEntry> entries;
    // Two passes put the live rows before the closed ones and keep the group's order within each
    // part. For closed A, live B, closed C the entries are live heading, B, closed heading, A, C.
    // A part without rows gets no heading.
    for (const bool closedPart : {false, true}) {
        bool headed = false;
        for (const DesignRecord &row : group.records) {
            if (closedCardRow(row) != closedPart) {
                continue;
            }
            if (!headed) {
                entries << KeyedWidgetEntry{closedPart ? cardClosedHeadingKey : cardLiveHeadingKey, QString()};
                headed = true;
            }
            entries << KeyedWidgetEntry{QStringLiteral("row:") + row.id, m_actions.rowShown(row, group)};
        }
    }
    m_rowModel->setEntries(entries);
    // A row kept from the layout before shows its record as it is now.
    for (const DesignRecord &row : group.records) {
        m_actions.refreshRow(row);
    }
}

QWidget *ActionLogProjectCard::makeEntry(const QString &key, const QString &) {
    if (key == cardLiveHeadingKey) {
        return roleLabel(QStringLiteral("LIVE ACTIONS"), QStringLiteral("caption"));
    }
    if (key == cardClosedHeadingKey) {
        return roleLabel(QStringLiteral("COMPLETED / CLOSE-OUT REVIEW"), QStringLiteral("caption"));
    }
    // What follows the "row:" prefix is the record id. An entry is created from the records of the
    // group being shown, so the search is expected to find it.
    const QString id = key.mid(int(qstrlen("row:")));
    const auto row = std::find_if(m_group.records.cbegin(), m_group.records.cend(),
                                  [&id](const DesignRecord &candidate) { return candidate.id == id; });
    Q_ASSERT(row != m_group.records.cend());
    return m_actions.makeRow(*row, m_group);
}

} // namespace pellorin::action_log
