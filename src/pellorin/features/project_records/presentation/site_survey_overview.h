#pragma once

#include "model/records/domain/drawing_register.h"
#include "model/records/domain/project_action_item.h"
#include "features/project_records/presentation/record_row_card.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin::project_records {

// The Site Survey section of the register: the survey counts, the survey drawings panel, and the
// survey items gathered into reports, one report open at a time over the register list. Stateless:
// every command goes back to the page.
class DesktopSiteSurveyOverview : public QWidget {
    Q_OBJECT

public:
    using ReportCommand = std::function<void(const records::SiteSurveyReportGroup &)>;
    struct Inputs {
        QList<ProjectActionItem> surveys;   // the section's records
        std::optional<QString> selectedKey; // the open report, if any
        std::function<void(const QString &)> openReport;
        std::function<void()> closeReport;
        ReportCommand pdf;
        ReportCommand deleteReport;
        RecordRowCommands rowCommands;
        // The survey drawings panel, shown while no report is open; none shows none.
        std::function<QWidget *()> drawingPanel;
    };
    explicit DesktopSiteSurveyOverview(Inputs inputs, QWidget *parent = nullptr);

    // The open report, none while the chooser shows.
    std::optional<records::SiteSurveyReportGroup> openReport() const { return m_open; }

private:
    std::optional<records::SiteSurveyReportGroup> m_open;
};

} // namespace pellorin::project_records
