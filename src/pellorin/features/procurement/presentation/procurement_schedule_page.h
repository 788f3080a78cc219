#pragma once

#include "features/procurement/data/procurement_schedule_session.h"
#include "features/procurement/domain/procurement_schedule_view.h"
#include "model/projects/domain/project.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QPushButton;
class QLabel;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::procurement {

// The subcontract procurement of one project ("/projects/:id/procurement-schedule"): the overview
// figures, the work list filtered and ordered, the supplier rows, and the package actions. Opened
// for a tender's planning project it is the tender's manual quotation schedule. Edits are saved by
// the schedule session, which outlives the page for its last save.
class ProcurementSchedulePage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        std::optional<QString> tender;
        std::optional<QDateTime> returnAt;
    };

    // What the page reaches outside itself; a test puts its own in place. Empty members take the
    // app's.
    struct Services {
        std::function<ProcurementScheduleStore(state::ProviderContainer &)> store;
        std::function<std::unique_ptr<async::SaveTimer>()> timer;
        std::function<QDate()> today;
        std::function<QCoro::Task<std::optional<QString>>(QWidget *)> addPackage;
        std::function<QCoro::Task<std::optional<ProcurementCvrDestination>>(QWidget *, StoredCommercialDocument,
                                                                            ProcurementScheduleRow)>
            selectCvrDestination;
    };

    explicit ProcurementSchedulePage(Options options, QWidget *parent = nullptr);
    ProcurementSchedulePage(Options options, Services services, QWidget *parent = nullptr);
    ~ProcurementSchedulePage() override;

    bool isTender() const;
    ProcurementScheduleSession *session() const { return m_session.get(); }
    QPushButton *saveButton() const;

    // The work list as the user set it.
    void setTradeFilter(std::optional<QString> trade);
    std::optional<QString> tradeFilter() const { return m_filter; }
    void setSort(ProcurementSort sort);

    // The package actions of the page, as its buttons run them.
    void addSupplier(const QString &trade);
    void deleteSupplier(const QString &rowId);
    QCoro::Task<> addCustomPackage();
    QCoro::Task<> showHiddenPackages();
    QCoro::Task<> changeStatus(QString rowId, ProcurementQuoteStatus status);

private:
    void attach(state::ProviderContainer &container);
    void startSession(state::ProviderContainer &container);
    void rebuild();
    void refreshFigures();
    QWidget *shell(QWidget *body, const std::optional<Project> &project);
    QWidget *scheduleBody();
    QWidget *overviewCard();
    QWidget *toolbar();
    QString layoutSignature() const;
    QDate today() const;

    Options m_options;
    Services m_services;
    std::shared_ptr<ProcurementScheduleSession> m_session;
    state::AsyncValue<Project> m_project;
    std::optional<QString> m_filter;
    ProcurementSort m_sort = ProcurementSort::criticalDate;

    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_current;
    QPointer<PellorinButton> m_save;
    QList<QPointer<QLabel>> m_figureValues; // packages, overdue, third figure, money
    QList<QPointer<QWidget>> m_figureBoxes;
    QString m_signature;
};

} // namespace pellorin::procurement
