/*
 * Shows the projects a person can choose from after a team plan was published, and passes the
 * chosen one on to its workforce view. The widget listens to the project list for as long as it
 * lives and redraws its single column on each answer as a busy bar, a failure line or one tappable
 * row per project. A tap leaves as the projectChosen signal; the coroutine at the end puts the
 * widget in a bottom sheet and answers that signal with a second sheet on the same week.
 */
#include "features/site/presentation/team_plan_notice.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/data/site_project_lists.h"
#include "features/site/presentation/mobile_programme_workforce.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pellorin::site {

MobileTeamPlanNotice::MobileTeamPlanNotice(QDate weekStart, QWidget *parent)
    : QWidget(parent), m_weekStart(weekStart), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mobileTeamPlanNotice"));
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::related);
    // An empty AsyncValue gives the column its first content, so the sheet is not blank before the
    // provider scope answers.
    setProjects({});
    QPointer<MobileTeamPlanNotice> self(this);
    // The scope may call back later, so the widget is held through a QPointer and tested first.
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (!self) {
            return;
        }
        container.listen(
            mobileProjectsProvider, self,
            [self](const state::AsyncValue<QList<Project>> &projects) {
                if (self) {
                    self->setProjects(projects);
                }
            },
            true);
    });
}

void MobileTeamPlanNotice::setProjects(const state::AsyncValue<QList<Project>> &projects) {
    // takeAt hands the layout item to the caller but leaves its widget alone, so both have to be
    // disposed of here.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater waits for the event loop; without hide() the old rows would stay painted
            // among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A list already held wins over a later error or reload. Without one, an error that is being
    // retried shows the bar, not the failure text.
    if (!projects.hasValue()) {
        if (projects.hasError() && !projects.isLoading()) {
            QLabel *failed = tintedLabel(QStringLiteral("Projects could not be loaded."), 13, QFont::Normal,
                                         siteColour(siteRole::mutedText));
            failed->setObjectName(QStringLiteral("teamPlanNoticeFailed"));
            failed->setAlignment(Qt::AlignCenter);
            m_column->addWidget(failed);
        } else {
            auto *progress = new QProgressBar;
            progress->setObjectName(QStringLiteral("teamPlanNoticeLoading"));
            // Minimum and maximum both 0 make Qt draw a busy indicator with no percentage.
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setMaximumHeight(space::tight);
            m_column->addWidget(progress);
        }
        m_column->addStretch();
        return;
    }
    m_column->addWidget(
        tintedLabel(QStringLiteral("Review Team Plan"), 16, QFont::Black, siteColour(siteRole::onSurface)));
    m_column->addWidget(tintedLabel(QStringLiteral("Choose your project to review the published week."), 12,
                                    QFont::Normal, siteColour(siteRole::supportingText)));
    for (const Project &project : projects.value()) {
        auto *row = new MobileTapRow;
        row->setObjectName(QStringLiteral("teamPlanNoticeProject"));
        row->setProperty("projectId", project.id);
        row->setAccessibleName(project.projectName);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(insets::row);
        QLabel *name = tintedLabel(project.projectName, 14, QFont::Bold, siteColour(siteRole::onSurface));
        name->setObjectName(QStringLiteral("teamPlanNoticeProjectName"));
        line->addWidget(name, 1);
        line->addWidget(mobileSymbol(QStringLiteral("chevron_right"), siteColour(siteRole::mutedText), 22));
        // The project is captured by copy, since the loop's reference does not outlive this call.
        connect(row, &MobileTapRow::clicked, this, [this, project] { Q_EMIT projectChosen(project); });
        m_column->addWidget(row);
    }
    m_column->addStretch();
}

QCoro::Task<> showMobileTeamPlanNotice(QWidget *context, QDate weekStart) {
    auto *notice = new MobileTeamPlanNotice(weekStart);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("groups"), siteColour(siteRole::programmeTile),
                                             QStringLiteral("Team Plan published"), notice);
    sheet->setObjectName(QStringLiteral("mobileTeamPlanNoticeSheet"));
    sheet->setMaximumHeightShare(0.85);
    QPointer<MobileBottomSheetShell> shell(sheet);
    QObject::connect(notice, &MobileTeamPlanNotice::projectChosen, sheet, [shell, weekStart](const Project &project) {
        if (shell) {
            async::detach(showMobileWorkforceSheet(shell, project.id, project.workspaceId, weekStart), shell, lcSite);
        }
    });
    // Resumes when the sheet closes, so the connection above has to be made first.
    co_await openMobileSheet(sheet);
}

} // namespace pellorin::site
