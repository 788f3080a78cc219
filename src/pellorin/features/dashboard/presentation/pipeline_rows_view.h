#pragma once

#include "features/dashboard/domain/pipeline_rows.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pellorin::dashboard {

class PortfolioGroup;
struct PortfolioPipelineActions;
struct PortfolioRows;

// A pill of text in a fill colour: the tender's stage (white text) or "PROVISIONAL".
class PipelinePill : public QWidget {
    Q_OBJECT

public:
    PipelinePill(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor fill() const { return m_fill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_fill;
    QColor m_ink;
};

// A label above a bar filled to a fraction and its figure ("Readiness", "Likelihood of securing").
class PipelineBarStack : public QWidget {
    Q_OBJECT

public:
    PipelineBarStack(const QString &label, double fraction, const QString &figure, const QColor &accent,
                     QWidget *parent = nullptr);
    double fraction() const { return m_fraction; }
    QString figure() const { return m_figure; }
    // Where the figure is drawn, right of the bar: wide enough for the whole figure.
    QRect figureRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont figureFont() const;

    QString m_label;
    double m_fraction;
    QString m_figure;
    QColor m_accent;
};

// One tender of the pipeline: stage, return and its timing, value, estimator, the follow-up block
// of a submitted tender, readiness or likelihood. Opens the tender.
class PreconstructionTenderRow : public QFrame {
    Q_OBJECT

public:
    static constexpr int pricedHeight = 104;
    static constexpr int submittedHeight = 138;
    static constexpr int minimumWidth = 1380;
    PreconstructionTenderRow(PreconstructionTenderSummary tender, std::function<void(QWidget *)> updateFollowUp,
                             std::function<void(QWidget *)> viewJournal, QWidget *parent = nullptr);
    static int heightFor(const PreconstructionTenderSummary &tender);
    const PreconstructionTenderSummary &tender() const { return m_tender; }
    // Every text the row shows, left to right (tests).
    QStringList texts() const;
    QPushButton *updateButton() const { return m_update; }
    QPushButton *journalButton() const { return m_journal; }
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PreconstructionTenderSummary m_tender;
    QColor m_accent;
    QPushButton *m_update = nullptr;
    QPushButton *m_journal = nullptr;
};

// One open lead: its header, five fields and the latest follow-up with "Update action" when the
// row is given the action. Opens the lead. Narrower than `stackBelow` the header stands above the
// fields, which wrap onto two lines; wider, all share one line.
class PotentialLeadProjectRow : public QFrame {
    Q_OBJECT

public:
    static constexpr int rowHeight = 140;
    static constexpr int stackedRowHeight = 300;
    static constexpr int stackBelow = 900;
    static constexpr int minimumWidth = 360;
    // The row's height at a width.
    static int heightAt(int width) { return width < stackBelow ? stackedRowHeight : rowHeight; }
    PotentialLeadProjectRow(PotentialLeadSummary lead, std::function<void()> updateAction, QWidget *parent = nullptr);
    QStringList texts() const;
    QPushButton *updateActionButton() const { return m_update; } // null without the action
    QPushButton *openButton() const { return m_open; }
    bool stacked() const { return m_stacked == 1; }
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool stacked);

    PotentialLeadSummary m_lead;
    QPushButton *m_update = nullptr;
    QPushButton *m_open = nullptr;
    QWidget *m_header = nullptr;
    QList<QWidget *> m_fields; // expected tender, value, contact, owner, latest follow-up
    int m_stacked = -1;        // not arranged yet
};

// A group header's surface: its stage colour at 7.5 % opacity laid over the panel's light grey.
QColor stageHeaderSurface(const QColor &colour);

// One row per tender; each row's key is `keyPrefix` and the tender's id.
std::function<PortfolioRows()> tenderRows(const QList<PreconstructionTenderSummary> &tenders,
                                          const PortfolioPipelineActions &actions, const QString &keyPrefix);
// One row per lead; `updateAction` may be empty. Keys as for tenders.
std::function<PortfolioRows()> leadRows(const QList<PotentialLeadSummary> &leads,
                                        std::function<void(const PotentialLeadSummary &)> updateAction,
                                        const QString &keyPrefix);
// "Tendering" (amber, calculator) or "Tender submitted" (blue, outbox) over `rows`.
PortfolioGroup *tenderGroup(const QList<PreconstructionTenderSummary> &tenders, const QString &title,
                            std::function<PortfolioRows()> rows, bool expanded, std::function<void(bool)> toggled);
// "Leads" in teal over `rows`.
PortfolioGroup *leadGroup(const QList<PotentialLeadSummary> &leads, std::function<PortfolioRows()> rows, bool expanded,
                          std::function<void(bool)> toggled);

} // namespace pellorin::dashboard
