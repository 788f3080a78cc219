/*
 * Draws the planner's ribbon from the page's current state and sends each control's action back to
 * the page. refresh() throws away the old controls and builds new ones, so a control's checked
 * state, text and captured values are those of the moment it was built and change only with
 * another refresh(). Crossing the compact width rebuilds everything, because the narrow and wide
 * ribbons place the same controls in different layouts. Handlers use the page as their connection
 * context, so they go when the page does.
 */
#include "features/planner/presentation/planner_toolbar.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// The ribbon's hover help waits for the pointer to rest before it explains a control, then stays a
// moment to be read.
void setHoverHelp(QWidget *control, const QString &help) {
    // The help text is stored on the control itself, and showSymbolOnly() later reads it back to
    // put the control's name in front of it.
    control->setToolTip(help);
    control->setProperty(kTooltipDelayProperty, PlannerToolbar::hoverHelpDelayMs);
    control->setToolTipDuration(PlannerToolbar::hoverHelpShownMs);
}

// When both flags are set, primary wins over danger. The label also becomes the object name, which
// button() searches by and showSymbolOnly() reads, so a caller that renames the button changes
// both.
PellorinButton *commandButton(const QString &label, const QString &symbol, const QString &help, bool primary = false,
                              bool danger = false) {
    auto *button = new PellorinButton(primary  ? PellorinButton::Kind::primary
                                      : danger ? PellorinButton::Kind::destructive
                                               : PellorinButton::Kind::outlined,
                                      label, symbol);
    button->setObjectName(label);
    setHoverHelp(button, help);
    return button;
}

// A chip that shows a check mark instead of its symbol while on.
PellorinButton *toggleButton(const QString &label, const QString &symbol, const QString &help, bool on) {
    // The symbol is chosen once, from the state at build time. A click does not swap it for the
    // check mark; the next refresh() does that by making a new button.
    auto *button = new PellorinButton(PellorinButton::Kind::outlined, label, on ? QStringLiteral("check") : symbol);
    button->setObjectName(label);
    setStyleRole(button, "variant", QStringLiteral("segment"));
    button->setCheckable(true);
    button->setChecked(on);
    setHoverHelp(button, help);
    return button;
}

// A narrow ribbon shows a secondary control by its symbol alone; its name moves to the tooltip and to
// what assistive tools read, so the grid and the chart stay on the first screen.
void showSymbolOnly(PellorinButton *button) {
    // Reads the name from the object name, not from the text, so a button passed here must have
    // its caption as its object name. "Undo" with its help becomes the tooltip "Undo: Undo the
    // last programme change, ...", while a button without help gets the bare name. The text is
    // cleared last and the object name stays, so button() still finds the control in a compact
    // ribbon.
    const QString name = button->objectName();
    button->setAccessibleName(name);
    button->setToolTip(button->toolTip().isEmpty() ? name : name + QStringLiteral(": ") + button->toolTip());
    button->setText(QString());
}

QWidget *divider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    setStyleRole(line, "surface", QStringLiteral("divider"));
    return line;
}

// Stacks a caption over its own wrapping row of controls. The flow sits in a separate holder
// widget, so the controls wrap inside the group while the group moves as one block in the outer
// flow.
QWidget *ribbonGroup(const QString &caption, QList<QWidget *> controls) {
    auto *box = new QWidget;
    box->setObjectName(caption);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(space::none, space::none, space::items, space::none);
    column->setSpacing(space::tight);
    column->addWidget(roleLabel(caption, QStringLiteral("section")));
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 4);
    for (QWidget *control : controls) {
        flow->addWidget(control);
    }
    column->addWidget(holder);
    return box;
}

} // namespace

// The layout has to exist before refresh(), which adds the content to it. refresh() also reads the
// programme, the session and the show flags, so the page must have these ready before it creates
// the toolbar. A widget that has not been laid out yet has Qt's small default width, so the first
// build is normally the compact one, and the first wide resize replaces it.
PlannerToolbar::PlannerToolbar(ProgrammePlannerPage *page, QWidget *parent) : QWidget(parent), m_page(page) {
    setObjectName(QStringLiteral("plannerToolbar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    refresh();
}

// Searches only the current content, so a control from an earlier build is not found. The pointer
// is good until the next refresh(), which schedules the control for deletion; look it up again
// rather than keep it. The Start on Site, restart and hide buttons answer to their fixed object
// names, not to their captions.
QPushButton *PlannerToolbar::button(const QString &label) const {
    return m_content ? m_content->findChild<QPushButton *>(label) : nullptr;
}

void PlannerToolbar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses the limit. Going from 1200 to 1000 does nothing, since
    // 1000 still counts as wide; going on to 999 rebuilds as compact. refresh() updates
    // m_topWrapped before it builds, so further resizes on the same side of the limit do not
    // rebuild again.
    const bool wrapped = width() < compactWidth;
    if (wrapped != m_topWrapped) {
        refresh();
    }
}

void PlannerToolbar::refresh() {
    ProgrammePlannerPage *page = m_page;
    const PlannerProgramme &programme = page->programme();
    const bool build = programme.plannerMode == PlannerMode::build;
    m_topWrapped = width() < compactWidth; // read by the page for what the ribbon shows
    // A refresh can be reached from a click on one of the old controls, so the old content is
    // deleted later, not while its signal is still being delivered. Until then it remains in the
    // layout, and hiding it keeps it from taking up room beside the new content.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setSpacing(space::related);

    // The top line: mode switch and add buttons on the left, tools switches on the right.
    auto *buildMode =
        new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Build"), QStringLiteral("edit_calendar"));
    auto *progressMode =
        new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Progress"), QStringLiteral("trending_up"));
    for (auto *segment : {buildMode, progressMode}) {
        setStyleRole(segment, "variant", QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setObjectName(segment->text());
        setHoverHelp(segment, QStringLiteral("Switch between building programme rows and updating progress/status."));
    }
    buildMode->setChecked(build);
    progressMode->setChecked(!build);
    // The page is both captured and given as the context, so the connection ends with the page.
    // The change goes through page->change() as a function on the programme; the callbacks in this
    // ribbon leave the second argument untouched.
    connect(buildMode, &QPushButton::clicked, page, [page]() {
        page->change([](PlannerProgramme &p, std::optional<qint64> &) { p.plannerMode = PlannerMode::build; });
    });
    connect(progressMode, &QPushButton::clicked, page, [page]() {
        page->change([](PlannerProgramme &p, std::optional<qint64> &) { p.plannerMode = PlannerMode::progress; });
    });
    auto *addActivity = commandButton(QStringLiteral("Add activity"), QStringLiteral("add"),
                                      QStringLiteral("Add a new task row below the selected row."), true);
    connect(addActivity, &QPushButton::clicked, page, &ProgrammePlannerPage::addTask);
    auto *addSummary = commandButton(QStringLiteral("Summary"), QStringLiteral("vertical_split"),
                                     QStringLiteral("Add a new summary section at the bottom."));
    connect(addSummary, &QPushButton::clicked, page, &ProgrammePlannerPage::addSection);
    // The object name is a fixed identifier, not the caption, so this button must stay out of the
    // secondary list: showSymbolOnly() would present the identifier as its name.
    auto *hide = textButton(QStringLiteral("Hide tools"), QStringLiteral("expand_less"));
    hide->setObjectName(QStringLiteral("programme-hide-tools"));
    connect(hide, &QPushButton::clicked, page, [page]() { page->setShowTools(false); });
    auto *settings = toggleButton(QStringLiteral("Programme settings"), QStringLiteral("tune"),
                                  QStringLiteral("Start on Site, working calendar and programme reset."),
                                  page->showProgrammeSettings());
    connect(settings, &QPushButton::clicked, page,
            [page]() { page->setShowProgrammeSettings(!page->showProgrammeSettings()); });
    auto *exportPdf = commandButton(QStringLiteral("Export PDF"), QStringLiteral("picture_as_pdf"),
                                    QStringLiteral("Preview or download the programme as a PDF."));
    connect(exportPdf, &QPushButton::clicked, page,
            [page]() { async::detach(page->showPrintPreview(), QCoreApplication::instance(), lcProgramme); });

    // Narrow: one flow holds the top line and the clusters, secondary controls by their symbols.
    QList<PellorinButton *> secondary{buildMode, progressMode, addSummary, settings, exportPdf};
    // Set by both branches below to the layout that takes the filters and chart controls. In the
    // narrow ribbon that is the same flow as the top line, so everything wraps together; in the
    // wide one it is a second flow under the divider.
    FlowLayout *flow = nullptr;
    if (m_topWrapped) {
        auto *line = new QWidget;
        flow = new FlowLayout(line, 4);
        for (QWidget *control :
             QList<QWidget *>{buildMode, progressMode, addActivity, addSummary, hide, settings, exportPdf}) {
            flow->addWidget(control);
        }
        column->addWidget(line);
    } else {
        auto *line = new QHBoxLayout;
        for (QWidget *control : QList<QWidget *>{buildMode, progressMode, addActivity, addSummary}) {
            line->addWidget(control);
        }
        line->addStretch();
        for (QWidget *control : QList<QWidget *>{hide, settings, exportPdf}) {
            line->addWidget(control);
        }
        column->addLayout(line);
        column->addWidget(divider());
        auto *clusters = new QWidget;
        flow = new FlowLayout(clusters, 4);
        column->addWidget(clusters);
    }

    m_tradeFilter = new QComboBox;
    m_tradeFilter->setObjectName(QStringLiteral("tradeFilter"));
    // Sizes the box for about eleven characters instead of its longest entry, so a long trade name
    // cannot stretch the ribbon.
    m_tradeFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_tradeFilter->setMinimumContentsLength(11);
    const QStringList trades = tradeOptions(programme.tasks);
    m_tradeFilter->addItems(trades);
    // If the active filter is not among the options, the box stays on its first entry, because a
    // box that cannot be edited ignores a text it does not hold.
    m_tradeFilter->setCurrentText(activeTradeFilter(programme));
    // The activated signal comes only from a choice by the user, so filling the box above does not
    // write to the programme. The handler keeps its own copy of the list the box was filled from,
    // so the index still names the right trade if the programme's tasks change before the next
    // refresh.
    connect(m_tradeFilter, &QComboBox::activated, page, [page, trades](int at) {
        const QString chosen = trades.value(at);
        page->change([chosen](PlannerProgramme &p, std::optional<qint64> &) { p.selectedTrade = chosen; });
    });
    flow->addWidget(m_tradeFilter);
    m_sectionFilter = new QComboBox;
    m_sectionFilter->setObjectName(QStringLiteral("sectionFilter"));
    m_sectionFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sectionFilter->setMinimumContentsLength(11);
    const QList<qint64> options = summaryFilterOptions(programme);
    for (qint64 option : options) {
        m_sectionFilter->addItem(summaryFilterLabel(programme, option), option);
    }
    // The id -1 stands for no section filter. An id that is no longer offered makes findData()
    // return -1, which max() turns into index 0, so the box shows its first entry instead of going
    // blank.
    m_sectionFilter->setCurrentIndex(
        std::max(0, m_sectionFilter->findData(programme.selectedSummaryFilterId.value_or(-1))));
    // With fewer than two options there is nothing to choose between.
    m_sectionFilter->setEnabled(options.size() >= 2);
    connect(m_sectionFilter, &QComboBox::activated, page, [page, options](int at) {
        // Turns the index back into an id and stores -1 as an empty optional, the reverse of
        // value_or(-1) above. An option with id 42 is stored as 42.
        const qint64 chosen = options.value(at, -1);
        page->change([chosen](PlannerProgramme &p, std::optional<qint64> &) {
            p.selectedSummaryFilterId = chosen == -1 ? std::nullopt : std::optional<qint64>(chosen);
        });
    });
    flow->addWidget(m_sectionFilter);
    if (build) {
        auto *columns = commandButton(QStringLiteral("Columns"), QStringLiteral("view_column"),
                                      QStringLiteral("Choose which row detail columns are visible in the builder."));
        // The button is the menu's parent, so the menu and its actions are deleted with the button
        // at the next rebuild.
        auto *menu = new QMenu(columns);
        menu->setObjectName(QStringLiteral("columnsMenu"));
        for (PlannerColumn value : allPlannerColumns()) {
            QAction *action = menu->addAction(plannerColumnSpec(value).menuLabel);
            action->setCheckable(true);
            // The task column is shown as checked whatever the programme holds, and its action is
            // disabled, so the menu offers no way to hide it.
            action->setChecked(value == PlannerColumn::task || programme.visibleColumns.contains(value));
            action->setEnabled(value != PlannerColumn::task);
            connect(action, &QAction::triggered, page, [page, value]() {
                page->change([value](PlannerProgramme &p, std::optional<qint64> &) { togglePlannerColumn(p, value); });
            });
        }
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Reset columns")), &QAction::triggered, page, [page]() {
            page->change([](PlannerProgramme &p, std::optional<qint64> &) { resetPlannerColumns(p); });
        });
        columns->setMenu(menu);
        flow->addWidget(columns);
        secondary << columns;
    }
    // One builder for the three chart switches, told which flag to change by a pointer to member.
    // The outer lambda may capture by reference because it runs only inside refresh(); the click
    // handler outlives refresh() and so copies what it needs. It writes the opposite of the value
    // at build time: with showCritical true, a click stores false, and so does another click
    // before the rebuild.
    const auto chartToggle = [&](const QString &label, const QString &symbol, const QString &help, bool on,
                                 bool PlannerProgramme::*field) {
        auto *toggle = toggleButton(label, symbol, help, on);
        connect(toggle, &QPushButton::clicked, page, [page, field, on]() {
            page->change([field, on](PlannerProgramme &p, std::optional<qint64> &) { p.*field = !on; });
        });
        flow->addWidget(toggle);
        secondary << toggle;
    };
    chartToggle(QStringLiteral("Critical"), QStringLiteral("account_tree"),
                QStringLiteral("Show dependency and critical path link arrows on the Gantt."), programme.showCritical,
                &PlannerProgramme::showCritical);
    chartToggle(QStringLiteral("Baseline"), QStringLiteral("compare_arrows"),
                QStringLiteral("Show or hide the original baseline bars for comparison."), programme.showBaseline,
                &PlannerProgramme::showBaseline);
    chartToggle(QStringLiteral("Compact"), QStringLiteral("compress"),
                QStringLiteral("Use a tighter day-by-day layout on the Gantt chart."), programme.compactTimeline,
                &PlannerProgramme::compactTimeline);
    auto *undo = commandButton(QStringLiteral("Undo"), QStringLiteral("undo"),
                               QStringLiteral("Undo the last programme change, including links, dates, rows and "
                                              "summaries."));
    // Read once at build time, so the button follows the undo history only as far as the ribbon is
    // refreshed after a change to it.
    undo->setEnabled(!page->session().undoHistory().isEmpty());
    connect(undo, &QPushButton::clicked, page, &ProgrammePlannerPage::undo);
    flow->addWidget(undo);
    secondary << undo;
    auto *sort = commandButton(QStringLiteral("Sort dates"), QStringLiteral("sort"),
                               QStringLiteral("Sort activities by start date when you choose. Manual row order is "
                                              "otherwise preserved."));
    connect(sort, &QPushButton::clicked, page, [page]() { page->session().sortProgrammeByDate(); });
    flow->addWidget(sort);
    secondary << sort;
    auto *tradeKey = toggleButton(QStringLiteral("Trade key"), QStringLiteral("palette"),
                                  QStringLiteral("Show the standard trade key, colours and saved trade setup."),
                                  page->showTradeKey());
    connect(tradeKey, &QPushButton::clicked, page, [page]() { page->setShowTradeKey(!page->showTradeKey()); });
    flow->addWidget(tradeKey);
    secondary << tradeKey;

    // The previous combo box went with the old content. Clearing the pointer first means
    // weekLength() returns null while the settings are closed, so callers must check it.
    m_weekLength = nullptr;
    if (page->showProgrammeSettings()) {
        column->addWidget(divider());
        auto *groups = new QWidget;
        auto *groupFlow = new FlowLayout(groups, 8);
        const QDate sos = startOnSiteDate(programme, page->today());
        auto *sosButton =
            commandButton(QStringLiteral("SOS ") + plannerDateText(sos), QStringLiteral("event"), QString());
        // Replaces the object name taken from the label, which contains the date and would change
        // whenever the programme start moves.
        sosButton->setObjectName(QStringLiteral("startOnSite"));
        connect(sosButton, &QPushButton::clicked, page, [page, sos]() {
            // The coroutine lambda captures nothing and takes its values as parameters. Parameters
            // are copied into the coroutine's frame and last across co_await, whereas captures
            // would belong to the temporary lambda object, which is gone once this statement ends.
            async::detach(
                [](QPointer<ProgrammePlannerPage> planner, QDate current) -> QCoro::Task<> {
                    DatePickerOptions options;
                    options.helpText = QStringLiteral("Select start on site date");
                    // The range follows the current date: for a start in 2026 it runs from 1
                    // January 2021 to 31 December 2034.
                    const auto picked = co_await showPellorinDatePicker(
                        planner, current, QDate(current.year() - 5, 1, 1), QDate(current.year() + 8, 12, 31), options);
                    // The page may have been destroyed while the picker was open, so the pointer
                    // is tested again after the wait. Without a picked date the programme is left
                    // as it was.
                    if (planner && picked) {
                        planner->session().shiftProgrammeStart(*picked);
                    }
                }(page, sos),
                page, lcProgramme);
        });
        // The name appears only in the tooltip. The default text is used both when no row has been
        // chosen and when the stored id no longer matches a task.
        QString anchorName = QStringLiteral("Choose SOS row");
        if (programme.startOnSiteAnchorItemId) {
            if (const PlannerItem *anchor = findPlannerItem(programme.tasks, *programme.startOnSiteAnchorItemId)) {
                anchorName = anchor->name.trimmed();
            }
        }
        auto *anchor = commandButton(
            QStringLiteral("Set SOS row"), QStringLiteral("flag"),
            QStringLiteral("Start on Site row: ") + anchorName +
                QStringLiteral(". Choose the summary or activity that the Master Programme SOS date must align with."));
        connect(anchor, &QPushButton::clicked, page, [page]() {
            async::detach(page->chooseStartOnSiteAnchor(), QCoreApplication::instance(), lcProgramme);
        });
        groupFlow->addWidget(ribbonGroup(QStringLiteral("START ON SITE"), {sosButton, anchor}));

        m_weekLength = new QComboBox;
        m_weekLength->setObjectName(QStringLiteral("workingWeek"));
        m_weekLength->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_weekLength->setMinimumContentsLength(11);
        for (int days : {5, 6, 7}) {
            m_weekLength->addItem(QString::number(days) + QStringLiteral(" day week"), days);
        }
        m_weekLength->setCurrentIndex(std::max(0, m_weekLength->findData(programme.workingWeekDays)));
        // Works out the days from the index, so the entries must stay consecutive and start at 5:
        // index 1 gives 6. A stored value outside 5 to 7 shows as the first entry.
        connect(m_weekLength, &QComboBox::activated, page, [page](int at) { page->setWorkingWeekDays(5 + at); });
        auto *holidays =
            toggleButton(QStringLiteral("Work holidays"), QStringLiteral("event_busy"),
                         QStringLiteral("Choose whether bank holidays are working days. Individual weekend "
                                        "or holiday dates can also be toggled in the calendar header."),
                         programme.workBankHolidays);
        const bool worked = programme.workBankHolidays;
        connect(holidays, &QPushButton::clicked, page, [page, worked]() { page->setWorkBankHolidays(!worked); });
        auto *workingDates = commandButton(QStringLiteral("Working dates"), QStringLiteral("event_available"),
                                           QStringLiteral("Add only the individual weekend or bank-holiday dates that "
                                                          "will be worked."));
        connect(workingDates, &QPushButton::clicked, page, [page]() {
            async::detach(page->manageExtraWorkingDates(), QCoreApplication::instance(), lcProgramme);
        });
        auto *closedDates = commandButton(QStringLiteral("Non-working dates"), QStringLiteral("event_busy"),
                                          QStringLiteral("Add company shutdown dates and show the reason across the "
                                                         "Gantt chart."));
        connect(closedDates, &QPushButton::clicked, page,
                [page]() { async::detach(page->manageNonWorkingDays(), QCoreApplication::instance(), lcProgramme); });
        groupFlow->addWidget(
            ribbonGroup(QStringLiteral("WORKING CALENDAR"), {m_weekLength, holidays, workingDates, closedDates}));
        // The two flags at the end are primary and danger: false, true gives the destructive look.
        auto *restart = commandButton(QStringLiteral("Restart programme"), QStringLiteral("restart_alt"),
                                      QStringLiteral("Remove the current programme and return to setup. A confirmation "
                                                     "is required."),
                                      false, true);
        restart->setObjectName(QStringLiteral("restart-programme"));
        connect(restart, &QPushButton::clicked, page,
                [page]() { async::detach(page->restartProgramme(), QCoreApplication::instance(), lcProgramme); });
        groupFlow->addWidget(ribbonGroup(QStringLiteral("RESET"), {restart}));
        column->addWidget(groups);
        // These buttons exist only while the settings are open, so they join the list here.
        secondary << anchor << holidays << workingDates << closedDates;
    }
    // Runs after every section has added its buttons; one appended later would keep its text in
    // the compact ribbon.
    if (m_topWrapped) {
        for (PellorinButton *button : secondary) {
            showSymbolOnly(button);
        }
    }

    // Adding the panel to the layout makes the toolbar its parent. From here on button() searches
    // the new controls.
    m_content = new PortalPanel(body, insets::card);
    layout()->addWidget(m_content);
}

} // namespace pellorin::planner
