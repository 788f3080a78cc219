#pragma once

#include "features/intelligence/domain/tender_record.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pellorin::intelligence {

class PipelineController;

// The tender's pre-construction team, from the dashboards' "Pre-construction team & mobile access"
// step: the workspace's members and the planning project's access read afresh, the team dialog, and
// its save as one write. Any failure says so; the page's tender changes only once all is saved.
class TenderTeamOperations : public QObject {
    Q_OBJECT

public:
    TenderTeamOperations(QWidget *page, PipelineController *controller);

    QCoro::Task<> managePreconstructionTeam(TenderRecord tender);

private:
    bool shown() const;

    QPointer<QWidget> m_page;
    PipelineController *m_controller;
};

} // namespace pellorin::intelligence
