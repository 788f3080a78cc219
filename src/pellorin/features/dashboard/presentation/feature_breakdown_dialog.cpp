#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "shared/kit/symbol_label.h"
#include <QCoreApplication>
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "features/dashboard/data/feature_summary_loader.h"
#include "features/dashboard/domain/defects_retention.h"
#include "features/dashboard/presentation/breakdown_pieces.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/project_records/presentation/defects_workflow_dialog.h"
#include "core/session/current_member.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace breakdown_dialog {
namespace {

// The stage of a defects row as a button: an edit icon beside the label, which wraps onto a second
// line. The button has no face of its own: its label reads in the dialog's ink on the dialog's
// surface, as the row's other cells do.
class StageButton : public QPushButton {
public:
    StageButton(const QString &label, const QString &projectId) {
        setObjectName(QStringLiteral("defects-stage-") + projectId);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setStyleRole(this, "variant", QStringLiteral("plain"));
        setAccessibleName(label);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(space::tight, space::hairline, space::tight, space::hairline);
        layout->setSpacing(space::tight);
        layout->addWidget(symbolLabel(QStringLiteral("edit"), QColor(PellorinTheme::accent), 16), 0, Qt::AlignTop);
        m_label = new QLabel(label);
        m_label->setWordWrap(true);
        m_label->setMaximumHeight(2 * m_label->fontMetrics().lineSpacing() + 2);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_label, 1);
    }
    QString label() const { return m_label->text(); }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

private:
    QLabel *m_label;
};

// A plain cell: one line cut with an ellipsis, or up to two wrapped lines.
QWidget *textCell(const QString &text, int maxLines) {
    if (maxLines <= 1) {
        auto *cell = new ElidingLabel(text);
        cell->setObjectName(QStringLiteral("breakdownCell"));
        return cell;
    }
    auto *cell = new QLabel(text);
    cell->setObjectName(QStringLiteral("breakdownCell"));
    cell->setWordWrap(true);
    cell->setMaximumHeight(maxLines * cell->fontMetrics().lineSpacing() + 2);
    return cell;
}

// As wide as the table wants, within the window it opens over.
int breakdownWidth(QWidget *parent) {
    constexpr int wanted = 1080;
    const QWidget *window = parent ? parent->window() : nullptr;
    return window ? std::clamp(window->width() - 48, 560, wanted) : wanted;
}

bool memberMayChangeStage(QWidget *context) {
    state::ProviderContainer *container = state::providerContainerOf(context);
    if (!container) {
        return false;
    }
    const state::AsyncValue<std::optional<WorkspaceMember>> member = container->read(currentWorkspaceMemberProvider);
    const std::optional<WorkspaceMember> *value = member.valuePtr();
    return value && *value && (*value)->isManager();
}

} // namespace
} // namespace breakdown_dialog

QString featureBreakdownCell(const BreakdownColumn &column, const DashboardFeatureProjectRow &row,
                             const QDateTime &now) {
    using V = BreakdownColumn::Value;
    const QDate today = now.date();
    const auto n = [](int value) { return QString::number(value); };
    switch (column.value) {
    case V::actual: return n(row.actualProgress()) + QLatin1Char('%');
    case V::planned: return n(row.plannedProgress(now)) + QLatin1Char('%');
    case V::liveTasks: return n(liveTasks(row, now));
    case V::overdueTasks: return n(row.overdueProgrammeTasks(today));
    case V::openActions: return n(row.openActions());
    case V::rfis: return n(row.rfiItems());
    case V::overdueActions: return n(row.overdueActions(today));
    case V::earlyWarnings: return n(row.earlyWarnings());
    case V::openEvents: return n(row.openEventRecords());
    case V::progressRisks: return n(row.progressRisks());
    case V::siteVisitRisks: return n(row.siteVisitRisks());
    case V::meetings: return n(row.siteReportCount());
    case V::diaries: return n(row.dailyDiaryRecords());
    case V::surveys: return n(row.siteSurveyRecords());
    case V::healthSafety: return n(row.healthSafetyRecords());
    case V::snagItems: return n(row.snagItems());
    case V::outstandingSnags: return n(row.outstandingSnags());
    case V::overdueSnags: return n(row.overdueSnags(today));
    case V::defectsEnd: return dashboard_texts::date(row.project.defectsEndDate);
    case V::stage: return row.defectsWorkflow.displayLabel();
    case V::retention: return retentionLabel(row.project);
    case V::retentionOwed: {
        const std::optional<double> owed = defectsRetentionOwed(row);
        return owed ? dashboard_texts::moneyExact(*owed) : QStringLiteral("Not set");
    }
    }
    return {};
}

FeatureBreakdownDialog::FeatureBreakdownDialog(QWidget *parent, DashboardFeatureSummary summary,
                                               DashboardFeatureBreakdown kind, FeatureBreakdownOptions options)
    : DialogFrame(parent, breakdownTitle(kind), breakdown_dialog::breakdownWidth(parent)),
      m_summary(std::move(summary)), m_kind(kind), m_options(std::move(options)) {
    setObjectName(QStringLiteral("featureBreakdownDialog"));
    QLabel *subtitle = roleLabel(breakdownSubtitle(kind), QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("breakdownSubtitle"));
    content()->addWidget(subtitle);
    QList<HeaderColumn> headings{{QStringLiteral("Project"), projectColumnFlex}};
    for (const BreakdownColumn &column : breakdownColumns(kind)) {
        headings.append({column.label, column.flex});
    }
    content()->addWidget(breakdownHeaderRow(headings));
    addRejectButton(QStringLiteral("Close"));
    if (!m_options.mayChangeStage) {
        m_options.mayChangeStage =
            kind == DashboardFeatureBreakdown::defects && breakdown_dialog::memberMayChangeStage(parent);
    }
    if (!m_options.changeStage) {
        m_options.changeStage = [](QWidget *context, DashboardFeatureProjectRow row) {
            const int outstanding = row.outstandingSnags();
            async::detach(project_records::changeDefectsWorkflow(context, std::move(row.project),
                                                                 std::move(row.defectsWorkflow), outstanding),
                          QCoreApplication::instance(), lcDashboard);
        };
    }
    const QScrollBar *bar = scrollArea()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { buildMoreWhenNearTheEnd(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { buildMoreWhenNearTheEnd(); });
    rebuild();
    if (kind == DashboardFeatureBreakdown::defects && m_options.followSummary) {
        if (state::ProviderContainer *container = state::providerContainerOf(parent)) {
            container->listen(
                dashboardFeatureSummaryProvider, this,
                [this](const state::AsyncValue<DashboardFeatureSummary> &value) {
                    if (const DashboardFeatureSummary *summary = value.valuePtr()) {
                        setLiveSummary(*summary);
                    }
                },
                true);
        }
    }
}

void FeatureBreakdownDialog::setLiveSummary(const DashboardFeatureSummary &summary) {
    if (m_kind != DashboardFeatureBreakdown::defects) {
        return;
    }
    m_live = summary;
    rebuild();
}

void FeatureBreakdownDialog::rebuild() {
    if (m_list) {
        content()->removeWidget(m_list);
        m_list->hide();
        m_list->deleteLater();
    }
    m_rows.clear();
    m_entries.clear();
    m_next = 0;
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("breakdownList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(insets::flush);
    m_listLayout->setSpacing(space::none);
    const QList<DashboardFeatureProjectRow> &source = m_live ? m_live->rows() : m_summary.rows();
    const QList<const DashboardFeatureProjectRow *> rows = breakdownRows(source, m_kind);
    if (rows.isEmpty()) {
        QLabel *empty = roleLabel(breakdownEmptyMessage(m_kind), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("breakdownEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_listLayout->addSpacing(space::page);
        m_listLayout->addWidget(empty);
        m_listLayout->addSpacing(space::page);
    } else {
        for (const StatusGroup &group : rowsByStatus(rows)) {
            m_entries.append(Entry{group.status, group.rows.size(), nullptr});
            for (const DashboardFeatureProjectRow *row : group.rows) {
                m_entries.append(Entry{group.status, 0, row});
            }
        }
        m_columns = breakdownColumns(m_kind);
        m_now = QDateTime::currentDateTime();
        buildMore(firstRows);
    }
    content()->addWidget(m_list);
    if (isVisible()) {
        fitToContent();
    }
}

void FeatureBreakdownDialog::buildMore(int count) {
    for (int built = 0; built < count && m_next < m_entries.size(); ++m_next) {
        const Entry &entry = m_entries.at(m_next);
        if (!entry.row) {
            m_listLayout->addWidget(new BreakdownStatusHeader(entry.status, entry.count));
            continue;
        }
        m_listLayout->addWidget(rowFor(*entry.row, m_columns, m_now));
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setObjectName(QStringLiteral("breakdownDivider"));
        m_listLayout->addWidget(divider);
        ++built;
    }
}

void FeatureBreakdownDialog::buildMoreWhenNearTheEnd() {
    const QScrollBar *bar = scrollArea()->verticalScrollBar();
    if (m_next < m_entries.size() && bar->value() >= bar->maximum() - scrollArea()->viewport()->height()) {
        buildMore(moreRows);
    }
}

QWidget *FeatureBreakdownDialog::rowFor(const DashboardFeatureProjectRow &row, const QList<BreakdownColumn> &columns,
                                        const QDateTime &now) {
    const QString projectId = row.project.id;
    auto *line = new DashboardLinkRow([this, projectId] { openRow(projectId); });
    line->setObjectName(QStringLiteral("breakdownRow"));
    line->setAccessibleName(row.project.projectName);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(insets::row);
    layout->setSpacing(space::related);
    auto *name = new ElidingLabel(row.project.projectName);
    name->setObjectName(QStringLiteral("breakdownProject"));
    setStyleRole(name, "textRole", QStringLiteral("title"));
    layout->addWidget(name, projectColumnFlex);
    const bool stageButton = m_kind == DashboardFeatureBreakdown::defects && m_options.mayChangeStage.value_or(false);
    for (const BreakdownColumn &column : columns) {
        const QString text = featureBreakdownCell(column, row, now);
        if (stageButton && column.value == BreakdownColumn::Value::stage) {
            auto *button = new breakdown_dialog::StageButton(text, projectId);
            const DashboardFeatureProjectRow copy = row;
            connect(button, &QPushButton::clicked, this, [this, copy] {
                if (m_options.changeStage) {
                    m_options.changeStage(this, copy);
                }
            });
            layout->addWidget(button, column.flex);
            continue;
        }
        layout->addWidget(breakdown_dialog::textCell(text, column.maxLines), column.flex);
    }
    QLabel *chevron = symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18);
    chevron->setFixedWidth(chevronWidth);
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    m_rows << line;
    return line;
}

void FeatureBreakdownDialog::openRow(const QString &projectId) {
    const QString route = featureRoute(projectId, m_kind);
    accept();
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->replace(route);
    }
}

QStringList FeatureBreakdownDialog::shownProjects() const {
    QStringList names;
    for (const DashboardLinkRow *row : m_rows) {
        names << row->accessibleName();
    }
    return names;
}

void showFeatureBreakdownDialog(QWidget *context, DashboardFeatureSummary summary, DashboardFeatureBreakdown kind) {
    if (!context) {
        return;
    }
    auto *dialog = new FeatureBreakdownDialog(context, std::move(summary), kind);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace pellorin::dashboard
