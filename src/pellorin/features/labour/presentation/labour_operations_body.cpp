/*
 * Lays out the operations view as an introduction, a row of figures and a panel with the schedule
 * grid, and keeps the figures, the heading's period and the grid in step with the labour model.
 * The widgets are built once in the constructor; after an edit, refresh() passes the new week list
 * on and has the numbers read again. The grid and the figures read the model through the same
 * callback, so both follow the page's working copy. Taps and button presses leave as signals, and
 * no labour data is changed here.
 */
#include "features/labour/presentation/labour_operations_body.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/labour/domain/labour_operations_plan.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "features/labour/presentation/labour_schedule_grid.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pellorin::labour {

// The constructor body works on m_model and m_weeks because the parameters have been moved from by
// then and can no longer be relied on. The grid gets its own copy of the callback, so whatever the
// callback captures has to stay valid as long as this widget lives.
LabourOperationsBody::LabourOperationsBody(std::function<const ProjectLabourModel *()> model,
                                           LabourProgrammeCalendar calendar, QList<QDate> weeks, QWidget *parent)
    : QWidget(parent), m_model(std::move(model)), m_calendar(std::move(calendar)), m_weeks(std::move(weeks)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(new LabourIntroPanel(
        QStringLiteral("groups"), QStringLiteral("Set the costed site-team allowance"),
        QStringLiteral("Enter the internal operatives required for each labour week. Programme dates provide the "
                       "initial working calendar, but this model is saved independently and remains available when "
                       "the programme is restarted or revised. The allowance is shown in the Team Plan and priced "
                       "by Commercial."),
        QColor::fromRgba(labourpalette::introAccent)));

    auto *figures = new QWidget;
    figures->setObjectName(QStringLiteral("labourMetrics"));
    auto *flow = new FlowLayout(figures, space::items);
    flow->setContentsMargins(insets::flush);
    // The order is a contract with updateFigures(), which pairs cards and numbers by index alone:
    // card 2, "Planned working days", shows entry 2 of its value list. Add, drop or move a card in
    // both places.
    const QList<std::pair<QString, QString>> cards{
        {QStringLiteral("Labour types"), QStringLiteral("engineering")},
        {QStringLiteral("Labour weeks"), QStringLiteral("calendar_month")},
        {QStringLiteral("Planned working days"), QStringLiteral("event_available")},
        {QStringLiteral("Operative days"), QStringLiteral("groups")},
        {QStringLiteral("Weekend days"), QStringLiteral("event_note")},
    };
    for (const auto &[label, symbol] : cards) {
        // The value starts empty and is filled by updateFigures(); it stays blank if there is no
        // model yet.
        auto *metric = new LabourMetric(label, QString(), symbol);
        flow->addWidget(metric);
        m_metrics.append(metric);
    }
    column->addWidget(figures);

    auto *schedule = new QWidget;
    auto *scheduleColumn = new QVBoxLayout(schedule);
    scheduleColumn->setContentsMargins(insets::flush);
    scheduleColumn->setSpacing(space::items);
    // Created ahead of the heading, which takes the button as its action and places it in its own
    // layout.
    m_add = primaryButton(QStringLiteral("Add labour type"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("labourAddType"));
    connect(m_add, &QPushButton::clicked, this, &LabourOperationsBody::addRequested);
    m_heading = new LabourTableHeading(QStringLiteral("Weekly labour schedule"), periodText(m_weeks), m_add);
    scheduleColumn->addWidget(m_heading);
    m_grid = new LabourScheduleGrid(m_model);
    // The grid's constructor takes no weeks, so until this call it has no week list from the body.
    m_grid->setWeeks(m_weeks);
    connect(m_grid, &LabourScheduleGrid::weekTapped, this, &LabourOperationsBody::weekTapped);
    connect(m_grid, &LabourScheduleGrid::editRequested, this, &LabourOperationsBody::editRequested);
    connect(m_grid, &LabourScheduleGrid::deleteRequested, this, &LabourOperationsBody::deleteRequested);
    scheduleColumn->addWidget(m_grid);
    column->addWidget(new PortalPanel(schedule, insets::panel));
    // Comes last because it writes into the cards gathered in m_metrics above.
    updateFigures();
}

// Reads just the two ends of the list, so the weeks must be in ascending order. A single week
// starting Monday 6 January 2025 gives "6 Jan 2025 to 12 Jan 2025", the end being six days after
// the last Monday.
QString LabourOperationsBody::periodText(const QList<QDate> &weeks) {
    // first() and last() must not be called on an empty list.
    if (weeks.isEmpty()) {
        return {};
    }
    const QString format = QStringLiteral("d MMM yyyy");
    return weeks.first().toString(format) + QStringLiteral(" to ") + weeks.last().addDays(6).toString(format);
}

void LabourOperationsBody::refresh(QList<QDate> weeks) {
    if (weeks != m_weeks) {
        m_weeks = std::move(weeks);
        // setWeeks() also rereads the model, so this branch needs no separate grid refresh.
        m_grid->setWeeks(m_weeks);
        m_heading->setSubtitle(periodText(m_weeks));
    } else {
        // The same weeks can still carry changed roles or day counts, so the grid rereads the
        // model. The heading depends on the weeks alone and is left as it is.
        m_grid->refresh();
    }
    updateFigures();
}

void LabourOperationsBody::updateFigures() {
    const ProjectLabourModel *current = m_model ? m_model() : nullptr;
    // Without a model the cards keep what they last showed.
    if (!current) {
        return;
    }
    const ProjectLabourModel &model = *current;
    // Same order as the cards in the constructor. The loop below runs over the cards, so this list
    // needs at least as many entries or at() goes out of range.
    const QList<int> values{
        int(model.roles.size()),
        int(m_weeks.size()),
        labourPlannedWorkingDays(model, m_calendar, m_weeks),
        labourTotalOperativeDays(model),
        labourTotalWeekendOperativeDays(model),
    };
    for (qsizetype i = 0; i < m_metrics.size(); ++i) {
        m_metrics.at(i)->setValue(QString::number(values.at(i)));
    }
}

// Built without a parent, so the caller owns the panel until it is put into a layout or given a
// parent.
QWidget *labourNoWeeksPanel() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("labourNoWeeks"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(QStringLiteral("calendar_month"), QColor::fromRgba(PellorinTheme::accent), 36));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Set the project dates first"));
    setStyleRole(title, "textRole", QStringLiteral("title"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral(
        "Add start and handover dates to the project to create the initial labour weeks. Once created, the labour "
        "model is saved independently from the Programme of Works."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    setStyleRole(text, "textRole", QStringLiteral("muted"));
    column->addWidget(text);
    return new PortalPanel(box, insets::page);
}

} // namespace pellorin::labour
