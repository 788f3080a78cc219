#pragma once

#include "features/dashboard/domain/financial_period.h"
#include "features/dashboard/presentation/capped_dialog_frame.h"

#include <QList>
#include <QStringList>

#include <optional>

class QScrollArea;

namespace pellorin::dashboard {

class DashboardLinkRow;

// The project-by-project view behind the financial period panel: one line per project with its days
// in the period and its apportioned income, outgoings, profit and margin, in a table wider than the
// dialog that scrolls sideways. A line closes the dialog and opens the project's commercial page.
class PeriodFinancialBreakdownDialog : public CappedDialogFrame {
    Q_OBJECT

public:
    static constexpr int maxWidth = 1560;
    static constexpr int maxHeight = 720;
    static constexpr int windowInset = 28;
    static constexpr int tableWidth = 2100;

    PeriodFinancialBreakdownDialog(QWidget *parent, QList<PeriodCommercialRow> rows,
                                   std::optional<DashboardReportingPeriod> period);

    QString subtitle() const { return m_subtitle; }
    QList<DashboardLinkRow *> lines() const { return m_lines; }
    // Each line's cell texts as shown, project name first (tests).
    QList<QStringList> lineTexts() const { return m_texts; }
    // The sideways scroller of the table; none without lines.
    QScrollArea *tableScroller() const { return m_scroller; }

    // "/projects/<id>/commercial?from=dashboard-breakdown&type=commercial".
    static QString commercialRoute(const QString &projectId);

private:
    QWidget *lineFor(const FinancialPeriodLine &line);
    void openLine(const QString &projectId);

    QString m_subtitle;
    QList<DashboardLinkRow *> m_lines;
    QList<QStringList> m_texts;
    QScrollArea *m_scroller = nullptr;
};

// Opens the breakdown over `context`'s window and returns at once.
void showPeriodFinancialBreakdownDialog(QWidget *context, QList<PeriodCommercialRow> rows,
                                        std::optional<DashboardReportingPeriod> period);

} // namespace pellorin::dashboard
