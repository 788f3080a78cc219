#pragma once

#include "core/ports/port.h"
#include "model/records/domain/preconstruction_route_row.h"
#include "features/design/presentation/design_workspace_page.h"
#include "model/projects/domain/procurement_route.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
struct DesignRecord;
class PellorinButton;
} // namespace pellorin

namespace pellorin::design {

class TenderWorkflowRow;

// What the design card and the tender design steps reach outside the design feature; the composition
// root binds standardPreconstructionDesignPorts with the health check page of the projects feature.
struct PreconstructionDesignPorts {
    // The tender's planning project, made by the backend when it has none yet.
    std::function<QCoro::Task<QString>(QWidget *context, QString tenderId)> planningWorkspace;
    // Opens the project health check page of a project at a lifecycle phase (1 to 4).
    std::function<QCoro::Task<>(QWidget *context, QString projectId, int phase)> openHealthCheck;
    // Opens the design workspace page; finishes when the page is closed.
    std::function<QCoro::Task<>(QWidget *context, DesignWorkspaceOpening opening)> openDesignWorkspace;
};

inline const Port<PreconstructionDesignPorts> preconstructionDesignPort =
    declarePort<PreconstructionDesignPorts>("preconstructionDesignPort");
// The design feature's own: the tender's planning project through the preconstruction repository and
// the design workspace page of this feature (no health check).
PreconstructionDesignPorts standardPreconstructionDesignPorts();

// The route the route dialog closed with.
struct PreconstructionRouteChoice {
    ProcurementRoute route = ProcurementRoute::unconfirmed;
    bool contractorDesign = false;
};

// The "Project procurement route" dialog, starting from `route` and `contractorDesign`: the choice
// on "Save", none on "Cancel" or when dismissed.
QCoro::Task<std::optional<PreconstructionRouteChoice>>
showPreconstructionRouteDialog(QWidget *parent, ProcurementRoute route, bool contractorDesign);

// Opens a tender's design register (its planning project's design workspace, in tender planning)
// while `screen` is still shown; refreshes the tender's route and the register's records when the
// page closes. Failures show a transient message on `screen`.
QCoro::Task<> openTenderDesignRegister(QWidget *screen, QString tenderId);

// The numbered design step rows of a tender's workflow checklist, with the register's progress.
class TenderDesignSteps : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString tenderId;
        std::optional<QString> planningProjectId;
        ProcurementRoute route = ProcurementRoute::unconfirmed;
        bool hideHeader = false;
        int firstNumber = 1;
    };
    explicit TenderDesignSteps(Options options, QWidget *parent = nullptr);

    QList<TenderWorkflowRow *> rows() const { return m_rows; }
    // Opens the register of the step's tender; the rows' tap.
    QCoro::Task<> openStep();

private:
    void present(const state::AsyncValue<QList<DesignRecord>> &records);

    Options m_options;
    QVBoxLayout *m_body = nullptr;
    QList<TenderWorkflowRow *> m_rows;
};

// The design card of a lead or tender: its procurement route with "Change route", the health check
// and, where design applies, the tender's design register and steps.
class PreconstructionDesignCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString id;
        bool isLead = false;
        bool showSteps = false;
        bool embedded = false;
    };
    explicit PreconstructionDesignCard(Options options, QWidget *parent = nullptr);

    // The actions of the card's buttons.
    QCoro::Task<> changeRoute();
    QCoro::Task<> openHealthCheck();
    QCoro::Task<> openRegister();

private:
    void present(const state::AsyncValue<std::optional<PreconstructionRouteRow>> &row);
    void clearBody();

    Options m_options;
    QVBoxLayout *m_body = nullptr;
    std::optional<PreconstructionRouteRow> m_row;
};

} // namespace pellorin::design
