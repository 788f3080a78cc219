/*
 * Draws two lists of the week's available people: a searchable pool, and a panel of those with
 * days or notes still to deal with. Both read the TeamSheetController in refresh() and send user
 * actions back to it, so the controls show its state rather than their own. poolWeekDays() sums up
 * a person's week for both. The pool rebuilds its entries on each refresh, while the panel reuses
 * a row per person because its rows contain a text field. Neither constructor fills its list, so
 * nobody is listed until refresh() runs.
 */
#include "features/programme/presentation/team_sheet_pool.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/programme/data/programme_logging.h"
#include "features/programme/domain/team_sheet_calculations.h"
#include "features/programme/presentation/team_sheet_comment_field.h"
#include "features/programme/presentation/team_sheet_controller.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin {

namespace {

// Indexed with day - 1, since days run from 1 for Monday to 7 for Sunday.
const char *const poolDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

bool poolMemberMatches(const WorkspaceMember &member, const QString &search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) {
        return true;
    }
    // The parts are joined with spaces and searched as one text, so a search may run across them:
    // with the job "Joiner" and the home location "Leeds", "joiner lee" matches. A missing home
    // location adds nothing.
    const QString text = member.displayName() + QLatin1Char(' ') + teamsheet::detail::teamSheetJobDescription(member) +
                         QLatin1Char(' ') + member.homeLocation.value_or(QString());
    return text.toLower().contains(needle);
}

// The member's days this week: placed on a real project, in training, away.
struct PoolWeekDays {
    TeamSheetDaySet placed;
    TeamSheetDaySet training;
    QString notes;
    bool hasTrainingRow = false;
    TeamSheetDaySet leave;
    TeamSheetDaySet sick;
};

PoolWeekDays poolWeekDays(const TeamSheetController &sheet, const WorkspaceMember &member) {
    PoolWeekDays days;
    const QString training = QString::fromLatin1(teamsheet::trainingProjectId);
    const QString sick = QString::fromLatin1(teamsheet::sickLeaveProjectId);
    // Days are united over the rows, so a person on one project on Monday and Tuesday and on
    // another on Wednesday has three placed days, and a day booked twice counts once.
    for (const TeamSheetAssignment &row : sheet.shownAssignments()) {
        if (row.operativeId != member.id) {
            continue;
        }
        if (row.projectId == training) {
            days.training = days.training.united(row.days);
            days.notes = row.comments;
            days.hasTrainingRow = true;
        } else if (row.projectId != sick) {
            // Rows of the sick-leave project are passed over, as they are not placements; sick
            // days are worked out from the leave periods below.
            days.placed = days.placed.united(row.days);
        }
    }
    days.leave = teamsheet::detail::operativeLeaveDays(member, sheet.leave(), sheet.weekStart());
    days.sick = teamsheet::detail::operativeSickLeaveDays(member, sheet.leave(), sheet.weekStart());
    return days;
}

template<typename W>
void retireWidgets(const QList<W *> &stale) {
    // Hidden at once so the old widgets leave the screen, but deleted only when control returns to
    // the event loop: a refresh may have been started by a click on one of them, whose handler is
    // still running.
    for (W *widget : stale) {
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace

TeamSheetOperativePool::TeamSheetOperativePool(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetOperativePool"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(headingLabel(QStringLiteral("Available operatives")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("teamSheetPoolSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search operatives"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    m_weekend = new QCheckBox(QStringLiteral("Weekend availability"));
    m_weekend->setObjectName(QStringLiteral("teamSheetWeekend"));
    m_chooseDays = new QCheckBox(QStringLiteral("Choose days"));
    m_chooseDays->setObjectName(QStringLiteral("teamSheetChooseDays"));
    m_nights = new QCheckBox(QStringLiteral("Nights"));
    m_nights->setObjectName(QStringLiteral("teamSheetNights"));
    column->addWidget(m_weekend);
    auto *modes = new QHBoxLayout;
    modes->addWidget(m_chooseDays);
    modes->addWidget(m_nights);
    modes->addStretch(1);
    column->addLayout(modes);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(space::tight);
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new QToolButton;
        chip->setText(QString::fromLatin1(poolDayNames[day - 1]));
        chip->setObjectName(QStringLiteral("teamSheetProposedDay%1").arg(day));
        setStyleRole(chip, "cell", QStringLiteral("teamSheetDay"));
        chip->setCheckable(true);
        chip->setFixedSize(44, 28);
        // clicked is emitted for user actions and not for setChecked(), so refresh() can set the
        // chips and boxes without calling back into the controller. The chip's own toggle is
        // provisional, as the next refresh() sets it from proposedDays.
        connect(chip, &QToolButton::clicked, this, [this, day] {
            if (m_sheet) {
                m_sheet->toggleProposedDay(day);
            }
        });
        m_dayChips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_empty = roleLabel(QString(), QStringLiteral("muted"));
    column->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(space::tight);
    column->addLayout(m_list);
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_sheet) {
            m_sheet->setOperativeSearch(text);
        }
    });
    connect(m_weekend, &QCheckBox::clicked, this, [this](bool on) {
        if (m_sheet) {
            m_sheet->setWeekendAvailability(on);
        }
    });
    connect(m_chooseDays, &QCheckBox::clicked, this, [this](bool on) {
        if (m_sheet) {
            m_sheet->setSplitWeek(on);
        }
    });
    connect(m_nights, &QCheckBox::clicked, this, [this](bool on) {
        if (m_sheet) {
            m_sheet->setShift(on ? QStringLiteral("night") : QStringLiteral("day"));
        }
    });
}

void TeamSheetOperativePool::refresh() {
    if (!m_sheet) {
        return;
    }
    const TeamSheetPoolSettings &pool = m_sheet->poolSettings();
    const bool editable = m_sheet->canEdit();
    m_weekend->setChecked(pool.weekendAvailability);
    m_chooseDays->setChecked(pool.splitWeek);
    m_nights->setChecked(pool.shift == QLatin1String("night"));
    for (QCheckBox *box : {m_weekend, m_chooseDays, m_nights}) {
        box->setEnabled(editable);
    }
    for (int day = 1; day <= 7; ++day) {
        QAbstractButton *chip = m_dayChips.at(day - 1);
        // Just the part of the week being planned is open: days 6 and 7 with weekend availability,
        // 1 to 5 without. For an editor with split week on and weekend availability off, Wednesday
        // (3) can be pressed and Saturday (6) cannot.
        const bool inBlock = pool.weekendAvailability ? day >= 6 : day <= 5;
        chip->setChecked(pool.proposedDays.contains(day));
        chip->setEnabled(editable && pool.splitWeek && inBlock);
    }
    // Collected before anything is removed, because each removal shifts the indexes of the items
    // after it. Taking the old widgets out of the layout also keeps listedNames() and entry() from
    // finding them while their deletion is pending.
    QList<QWidget *> stale;
    for (int i = 0; i < m_list->count(); ++i) {
        stale << m_list->itemAt(i)->widget();
    }
    for (QWidget *widget : stale) {
        m_list->removeWidget(widget);
    }
    retireWidgets(stale);
    int listed = 0;
    for (const WorkspaceMember &member : m_sheet->availableOperatives()) {
        if (poolMemberMatches(member, m_sheet->operativeSearch())) {
            m_list->addWidget(makeEntry(member));
            ++listed;
        }
    }
    // Tells an empty pool from a search without hits. When something is listed the text is left as
    // it was, which does not show because the label is hidden below.
    if (m_sheet->availableOperatives().isEmpty()) {
        m_empty->setText(QStringLiteral("No operatives available this week."));
    } else if (listed == 0) {
        m_empty->setText(QStringLiteral("No operatives match this search."));
    }
    m_empty->setVisible(listed == 0);
}

QWidget *TeamSheetOperativePool::makeEntry(const WorkspaceMember &member) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("teamSheetPoolEntry"));
    // listedNames() and entry() identify the box by these properties and do not look at its
    // labels.
    box->setProperty("memberId", member.id);
    box->setProperty("memberName", member.displayName());
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    auto *who = new QVBoxLayout;
    who->addWidget(roleLabel(member.displayName(), QStringLiteral("primary"), false));
    const PoolWeekDays days = poolWeekDays(*m_sheet, member);
    // Training takes up a day just as a project does, so both are handed over together as booked
    // days.
    const TeamSheetDaySet free = teamSheetAvailableDays(days.placed.united(days.training), days.leave, days.sick,
                                                        m_sheet->poolSettings().weekendAvailability);
    // The total matches the block being planned, two weekend days or five weekdays. With weekday
    // planning and three days left, the line ends "3 of 5 days free".
    const int base = m_sheet->poolSettings().weekendAvailability ? 2 : 5;
    QString line = teamsheet::detail::teamSheetJobDescription(member) + QStringLiteral(" · ") +
                   QString::number(free.size()) + QStringLiteral(" of ") + QString::number(base) +
                   QStringLiteral(" days free");
    who->addWidget(roleLabel(line, QStringLiteral("muted"), false));
    row->addLayout(who, 1);
    const bool editable = m_sheet->canEdit();
    auto *place = symbolButton(QStringLiteral("add"), QStringLiteral("Place on a project"));
    place->setObjectName(QStringLiteral("teamSheetPlace"));
    place->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(place);
    for (const MasterProgrammeProjectRow &project : m_sheet->weekProjects()) {
        // member and project are copied into the action, as the references would not last until
        // the click. m_sheet is checked again at that point because the controller may be gone by
        // then.
        menu->addAction(literalText(project.project.projectName), this, [this, member, project] {
            if (m_sheet) {
                async::detach(m_sheet->addOperative(member, project), m_sheet, lcProgramme);
            }
        });
    }
    place->setMenu(menu);
    // Without a project in the week the menu would have nothing to offer, so the button is
    // disabled even for an editor.
    place->setEnabled(editable && !m_sheet->weekProjects().isEmpty());
    row->addWidget(place);
    auto *leave = symbolButton(QStringLiteral("beach_access"), QStringLiteral("Holiday and sickness"));
    leave->setObjectName(QStringLiteral("teamSheetLeave"));
    leave->setEnabled(editable);
    connect(leave, &QToolButton::clicked, this, [this, member] {
        if (m_sheet) {
            async::detach(m_sheet->manageOperativeLeave(member), m_sheet, lcProgramme);
        }
    });
    row->addWidget(leave);
    return box;
}

QStringList TeamSheetOperativePool::listedNames() const {
    QStringList names;
    // m_list holds entries and no spacers, the stretch being in the outer column, so widget() is
    // not null here.
    for (int i = 0; i < m_list->count(); ++i) {
        names << m_list->itemAt(i)->widget()->property("memberName").toString();
    }
    return names;
}

QWidget *TeamSheetOperativePool::entry(const QString &memberId) const {
    for (int i = 0; i < m_list->count(); ++i) {
        QWidget *widget = m_list->itemAt(i)->widget();
        if (widget->property("memberId").toString() == memberId) {
            return widget;
        }
    }
    // Reached for someone the search has filtered out as well as for someone who is not available,
    // so callers must expect null.
    return nullptr;
}

TeamSheetToPlacePanel::TeamSheetToPlacePanel(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetToPlace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    column->addWidget(headingLabel(QStringLiteral("Operatives to place")));
    m_empty = roleLabel(QStringLiteral("Every available operative has been placed for the full week."),
                        QStringLiteral("muted"));
    column->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(space::tight);
    column->addLayout(m_list);
}

void TeamSheetToPlacePanel::refresh() {
    if (!m_sheet) {
        return;
    }
    const bool editable = m_sheet->canEdit();
    QHash<QString, QWidget *> kept;
    QStringList order;
    for (const WorkspaceMember &member : m_sheet->availableOperatives()) {
        const PoolWeekDays days = poolWeekDays(*m_sheet, member);
        // The final false keeps this panel to weekdays, whatever the pool's weekend setting is.
        const TeamSheetDaySet toPlace =
            teamSheetAvailableDays(days.placed.united(days.training), days.leave, days.sick, false);
        // Someone with no days left stays listed while they have notes, so the notes remain within
        // reach; their days then show as a dash.
        if (toPlace.isEmpty() && days.notes.trimmed().isEmpty()) {
            continue;
        }
        // take() moves a reused row out of m_rows, so what remains after the loop belongs to
        // people no longer listed and is retired. Reuse keeps the notes field the same widget, so
        // a refresh does not destroy it while someone is typing.
        QWidget *row = m_rows.take(member.id);
        if (!row) {
            row = new QWidget(this);
            row->setObjectName(QStringLiteral("teamSheetToPlaceRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(insets::flush);
            QLabel *name = roleLabel(member.displayName(), QStringLiteral("primary"), false);
            name->setFixedWidth(200);
            line->addWidget(name);
            QLabel *free = roleLabel(QString(), QStringLiteral("muted"), false);
            free->setObjectName(QStringLiteral("teamSheetDaysToPlace"));
            free->setFixedWidth(220);
            line->addWidget(free);
            auto *training = outlinedButton(QStringLiteral("Training"), QStringLiteral("school"));
            training->setObjectName(QStringLiteral("teamSheetTraining"));
            training->setFocusPolicy(Qt::StrongFocus);
            line->addWidget(training);
            auto *notes = new LabourCommentField(
                {days.notes, QStringLiteral("Add training or weekly notes"), true, 400, editable, {}});
            notes->setObjectName(QStringLiteral("teamSheetWeeklyNotes"));
            line->addWidget(notes, 1);
        }
        // Weekdays with nothing booked: placed on Monday and Tuesday, training on Wednesday and on
        // leave on Friday leaves Thursday.
        const TeamSheetDaySet available = TeamSheetDaySet::weekdays()
                                              .subtracted(days.placed)
                                              .subtracted(days.leave)
                                              .subtracted(days.sick)
                                              .subtracted(days.training);
        row->findChild<QLabel *>(QStringLiteral("teamSheetDaysToPlace"))
            ->setText(toPlace.isEmpty() ? QStringLiteral("—") : teamsheet::detail::dayNames(toPlace));
        auto *training = row->findChild<QPushButton *>(QStringLiteral("teamSheetTraining"));
        // The handler from the previous refresh is removed first; otherwise each refresh would add
        // another, and one click would start several allocations, some with old days.
        training->disconnect(this);
        // Existing training keeps the button enabled when no other day is free, so those days can
        // still be passed to allocateTraining(). A week fully placed on projects, with no
        // training, disables it.
        training->setEnabled(editable && !available.united(days.training).isEmpty());
        const TeamSheetDaySet trainingDays = days.training;
        connect(training, &QPushButton::clicked, this, [this, member, available, trainingDays] {
            if (m_sheet) {
                async::detach(m_sheet->allocateTraining(member, available, trainingDays), m_sheet, lcProgramme);
            }
        });
        auto *notes = row->findChild<LabourCommentField *>(QStringLiteral("teamSheetWeeklyNotes"));
        notes->setInitialText(days.notes);
        notes->setEditable(editable);
        // Set again on each refresh so that a reused row saves with the current member record and
        // not the one it was created with.
        notes->setSaveAction([this, member](const QString &text) {
            if (m_sheet) {
                async::detach(m_sheet->updateUnplacedComments(member, text), m_sheet, lcProgramme);
            }
        });
        kept.insert(member.id, row);
        order << member.id;
    }
    retireWidgets(m_rows.values());
    m_rows = kept;
    for (const QString &id : order) {
        // Removing and adding again puts reused and new rows into the order of
        // availableOperatives(). A new row is not in the layout yet, so removing it has no effect.
        m_list->removeWidget(m_rows.value(id));
        m_list->addWidget(m_rows.value(id));
    }
    m_empty->setVisible(order.isEmpty());
}

} // namespace pellorin
