#pragma once

// The planner page as a user opens it, for the tests that drive it: a programme kept in memory in
// the place of the project's storage, a print sheet that keeps what it was handed, and today fixed.

#include "features/planner/data/planner_storage.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_grid.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "model/programme/domain/planner_document.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <memory>

namespace pellorin::planner::page_fixture {

// The programme storage of one project, in memory.
class MemoryPlannerStorage : public PlannerStorage {
public:
    // Holds the latest text, or nullopt when nothing is stored. Project ids are ignored
    // throughout, so one instance stands for one project.
    std::optional<QString> stored;
    // Every saved text in order, repeats included. open() seeds stored directly, so the starting
    // programme is not counted here, and clearing leaves the list alone.
    QStringList saves;
    std::optional<QString> tradeTemplate;

    std::optional<QString> readCachedProgrammeStateJson(const QString &) override { return stored; }
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString) override { co_return std::as_const(stored); }
    // A QCoro task starts at once and this body never suspends, so the save is already recorded
    // when the call returns.
    QCoro::Task<> saveProgrammeStateJson(QString, QString text, std::optional<QString>) override {
        saves << text;
        stored = text;
        co_return;
    }
    QCoro::Task<> clearProgrammeStateJson(QString) override {
        stored.reset();
        co_return;
    }
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString) override {
        co_return std::as_const(tradeTemplate);
    }
    QCoro::Task<> saveTradeTemplateJson(QString json, QString) override {
        tradeTemplate = json;
        co_return;
    }
};

// The year is fixed, which keeps weekdays stable: 6 July 2026 is a Monday, so 6-10 July runs
// Monday to Friday.
inline QDate pageDay(int month, int day) { return QDate(2026, month, day); }

// The colour comes from the trade's default style, or from the fixed fallback when the trade has
// none.
inline PlannerItem pageRow(qint64 id, const QString &name, const QString &trade, const QDate &start, const QDate &end,
                           qint64 order, std::optional<qint64> section = std::nullopt, ItemType type = ItemType::task) {
    PlannerItem row = PlannerItem::make(id, name, trade, type, start, end, 0, order,
                                        defaultTradeStyle(trade).value_or(TradeStyle{trade, 0xFF94A3B8}).color);
    row.sectionId = section;
    return row;
}

// Fit-out: a section with two Joinery rows (Frames 6-10 July, Doors 13-17 July) and a Drylining row
// (Boards 13-17 July); Start on Site is the section's first day.
inline PlannerProgramme fitOut() {
    PlannerProgramme programme;
    programme.projectName = QStringLiteral("Riverside");
    programme.trades = defaultTradeKey();
    // The tasks' last argument, 1, is the id of the section row above them; the argument before it
    // is the order, 0 to 3.
    programme.tasks = {
        pageRow(1, QStringLiteral("Fit-out"), QStringLiteral("Summary"), pageDay(7, 6), pageDay(7, 6), 0, std::nullopt,
                ItemType::section),
        pageRow(2, QStringLiteral("Frames"), QStringLiteral("Joinery"), pageDay(7, 6), pageDay(7, 10), 1, 1),
        pageRow(3, QStringLiteral("Doors"), QStringLiteral("Joinery"), pageDay(7, 13), pageDay(7, 17), 2, 1),
        pageRow(4, QStringLiteral("Boards"), QStringLiteral("Drylining"), pageDay(7, 13), pageDay(7, 17), 3, 1)};
    programme.startOnSiteAnchorItemId = 1;
    // Kept above the highest id in use, 4, so that ids handed out from here do not collide.
    programme.nextId = 10;
    return programme;
}

// Visibility is tested because a closed dialog may still exist as a hidden top-level widget.
// Returns nullptr when none is open.
template<typename Dialog>
Dialog *openDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Searches all descendants for an exact text match. A button counts as visible only if its
// ancestors are shown too.
inline QPushButton *buttonIn(QWidget *parent, const QString &text) {
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

// The print sheet, keeping what it was handed.
class RecordingPrintService : public ProgrammePrintService {
public:
    QList<ProgrammePrintRequest> requests;
    // Finishes without showing anything, so a test never waits on a dialog.
    QCoro::Task<> showPrintOptions(QWidget *, ProgrammePrintRequest request) override {
        requests << request;
        co_return;
    }
};

// One open planner over a stored programme, with today fixed.
class PlannerPageFixture {
public:
    std::shared_ptr<MemoryPlannerStorage> storage = std::make_shared<MemoryPlannerStorage>();
    std::shared_ptr<RecordingPrintService> print = std::make_shared<RecordingPrintService>();
    QStringList navigations;
    // Copied into the page's inputs by open(), so it must be set before that call.
    std::optional<QDate> projectStart; // the project record's start date, from the Master Programme
    // Declared last and so destroyed first, while the navigations list that its callback writes to
    // still exists. The callback captures this, so the fixture must stay in place once opened.
    std::unique_ptr<ProgrammePlannerPage> page;

    void open(const PlannerProgramme &programme, const QDate &today) {
        storage->stored = programmeStateText(programme);
        ProgrammePlannerInputs inputs;
        inputs.project.id = QStringLiteral("p1");
        inputs.project.workspaceId = QStringLiteral("ws-1");
        inputs.project.projectName = QStringLiteral("Riverside");
        inputs.project.clientName = QStringLiteral("Harbour Trust");
        inputs.project.projectStartDate = projectStart;
        inputs.loadSavedProgramme = true;
        ProgrammePlannerServices services;
        services.storage = storage;
        // Captures the date by value, because the page may ask for it long after open() has
        // returned.
        services.today = [today]() { return today; };
        services.print = print;
        services.navigate = [this](QString location) { navigations << location; };
        page = std::make_unique<ProgrammePlannerPage>(inputs, services);
        page->resize(1500, 1000);
        page->show();
    }
    // Needs an open page and an id present in its programme, since the lookup result is
    // dereferenced directly.
    const PlannerItem &row(qint64 id) const { return *findPlannerItem(page->programme().tasks, id); }
    PlannerGrid *grid() const { return page->ganttPanel()->grid(); }
    PlannerGanttChart *chart() const { return page->ganttPanel()->chart(); }
    QPoint cellCentre(qint64 id, PlannerColumn column) const { return grid()->cellRect(id, column).center(); }
};

} // namespace pellorin::planner::page_fixture
