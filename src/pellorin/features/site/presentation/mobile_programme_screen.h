#pragma once

#include "async/async_mutex.h"
#include "async/save_timer.h"
#include "features/site/presentation/site_screens.h"
#include "model/programme/domain/programme_date_adjustment.h"
#include "model/programme/domain/programme_update_view.h"
#include "model/records/data/programme_update_save.h"
#include "model/records/domain/programme_actuals.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QPushButton;

namespace pellorin::site {

class MobileItemsTopBar;
class MobileLazyColumn;
class MobileProgrammeRowCard;
class MobileProgrammeSummaryToggle;

// What the Programme & Resources screen reaches outside itself. Unset members
// take the app's (the container's programme state storage and records, the site
// photo picker, the adjustment sheet, the programme print, the event loop's
// timer, the clock).
struct MobileProgrammeServices {
    site::ProgrammeUpdateStore store;
    std::function<QCoro::Task<QStringList>(QWidget *context)> pickPhotos;
    std::function<QCoro::Task<std::optional<site::MobileProgrammeDateAdjustment>>(
        QWidget *context, std::optional<site::MobileProgrammeDateAdjustment> existing,
        QList<site::MobileProgrammeTask> followOn, site::MobileProgrammeTask row)>
        adjustDates;
    // The live programme's PDF with the touched percentages, previewed and
    // logged.
    std::function<QCoro::Task<>(QWidget *context, Project project, QMap<QString, int> actuals)> printProgramme;
    std::function<std::unique_ptr<async::SaveTimer>()> makeTimer;
    std::function<QDate()> today;
    std::function<bool()> userIsTyping;
    // The screen's second and third areas, made once each when the screen is
    // built (after the programme area); nothing is shown for an unset one.
    std::function<QWidget *(QWidget *parent)> workforceArea;
    std::function<QWidget *(QWidget *parent)> procurementArea;
};

// "Programme & Resources": the project's programme rows by section with planned
// against actual progress, set in 5 % steps (written 700 ms after the last
// change), dates moved with a recorded reason and photos attached (written,
// with a programme update record, when the screen is left), and the PDF of the
// current programme. Two more areas show the labour and team allocation and the
// procurement schedule; the areas stay stacked, so the list keeps its scroll
// and edits. The list makes its headings and cards as they come into view.
class MobileProgrammeScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxWidth = 820;
    enum class Area { programme, labour, procurement };

    explicit MobileProgrammeScreen(SiteScreenContext context, MobileProgrammeServices services = {},
                                   QWidget *parent = nullptr);
    ~MobileProgrammeScreen() override;

    const Project &project() const { return m_context.project; }
    const QList<site::MobileProgrammeTask> &tasks() const { return m_tasks; }
    const QHash<QString, double> &progress() const { return m_progress; }
    const QHash<QString, QStringList> &photos() const { return m_photos; }
    const site::ProgrammeAdjustments &adjustments() const { return m_direct; }
    const site::ProgrammeAdjustments &linkedAdjustments() const { return m_linked; }
    const QSet<QString> &collapsedSections() const { return m_collapsed; }
    const QStringList &touchedTaskIds() const { return m_touched; }
    bool hasChanges() const { return m_hasChanges; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool exporting() const { return m_exporting; }
    std::optional<QString> loadError() const { return m_loadError; }
    Area area() const;
    int workforceRefreshToken() const { return m_workforceToken; }
    int procurementRefreshToken() const { return m_procurementToken; }
    QScrollArea *programmeScroll() const { return m_scroll; }
    MobileItemsTopBar *topBar() const { return m_topBar; }
    QWidget *areaView(Area area) const;
    // A row's card once the list made it (cards are made as they scroll into
    // view), else null.
    MobileProgrammeRowCard *card(const QString &taskId) const;

    QCoro::Task<> load(bool silent = false);
    // The refresh pulse's reload: only while the screen is shown, idle,
    // unchanged, with no text field focused and nothing over it.
    QCoro::Task<> refreshSilently();
    void setProgress(const QString &taskId, double value);
    QCoro::Task<> adjustDates(QString taskId);
    QCoro::Task<> pickPhotos(QString taskId);
    QCoro::Task<> reviewPhotos(QString taskId);
    void removePhoto(const QString &taskId, const QString &photo);
    QCoro::Task<> back();
    QCoro::Task<> exportProgramme();
    void chooseArea(Area area);
    void toggleSection(const QString &key);
    void scrollToTop();

Q_SIGNALS:
    // Each choice of an area raises its counter; its view reloads on a change.
    void workforceRefreshTokenChanged(int token);
    void procurementRefreshTokenChanged(int token);

private:
    void startFirstLoad();
    void applyRows(QList<site::MobileProgrammeTask> rows);
    void scheduleAutosave();
    QCoro::Task<> autosave();
    QCoro::Task<> save();
    void closeProgramme();
    bool mayRefresh() const;
    site::ProgrammeUpdateInputs inputs() const;
    void rebuildTopBar();
    void rebuildAreaButtons();
    void render();
    QWidget *makeSectionToggle(const site::MobileProgrammeSection &section, bool turning);
    QWidget *makeRowCard(const site::MobileProgrammeTask &row);
    QWidget *makeBackToTop();
    void refreshTotals();
    QDate today() const;

    SiteScreenContext m_context;
    MobileProgrammeServices m_services;
    std::shared_ptr<async::AsyncMutex> m_writes = std::make_shared<async::AsyncMutex>();
    std::unique_ptr<async::SaveTimer> m_timer;

    QList<site::MobileProgrammeTask> m_tasks;
    QHash<QString, double> m_progress;
    QHash<QString, QStringList> m_photos;
    site::ProgrammeAdjustments m_direct;
    site::ProgrammeAdjustments m_linked;
    QSet<QString> m_collapsed;
    QStringList m_touched;
    bool m_hasChanges = false;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    bool m_saving = false;
    bool m_exporting = false;
    bool m_closed = false;
    bool m_loadStarted = false;
    bool m_showLabour = false;
    bool m_showProcurement = false;
    int m_workforceToken = 0;
    int m_procurementToken = 0;
    std::optional<QString> m_turningSection;

    QVBoxLayout *m_topBarSlot;
    MobileItemsTopBar *m_topBar = nullptr;
    QVBoxLayout *m_areaButtons;
    QStackedLayout *m_stack;
    QScrollArea *m_scroll;
    QVBoxLayout *m_summarySlot;
    QVBoxLayout *m_body;
    QWidget *m_workforce = nullptr;
    QWidget *m_procurement = nullptr;
    QPointer<MobileLazyColumn> m_list;
    QHash<QString, QPointer<MobileProgrammeRowCard>> m_cards;
    QHash<QString, QPointer<MobileProgrammeSummaryToggle>> m_toggles;
};

// Puts the Programme & Resources screen on the site app's screen registry.
void registerMobileProgrammeScreen();

} // namespace pellorin::site
