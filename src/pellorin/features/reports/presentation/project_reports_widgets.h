#pragma once

#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/project_event_record.h"
#include "features/reports/domain/project_reports_rules.h"
#include "shared/kit/text_labels.h"
#include "state/async_value.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::reports {

// One report the page offers: a tile with the report's icon in its accent, its title and
// description, and a filled "+" button that starts the report. While its report is being prepared
// the button is disabled and shows the busy label. From 760 wide the parts sit in one row with the
// button at the end; narrower, they stack.
class ReportSetupCard : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString icon; // a material symbol
        QColor accent;
        QString title;
        QString description;
        QString actionLabel;
        QString busyLabel;
    };
    explicit ReportSetupCard(Setup setup, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    PellorinButton *button() const { return m_button; }
    bool stacked() const;

Q_SIGNALS:
    void triggered();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Setup m_setup;
    bool m_busy = false;
    QBoxLayout *m_row = nullptr;
    PellorinButton *m_button = nullptr;
};

// A rounded count in bold on a light violet tint with a violet outline.
class CountPill : public Pill {
    Q_OBJECT
public:
    explicit CountPill(const QString &text, QWidget *parent = nullptr);
};

// The tab bar of the reports page: one button per tab with its icon and label, the selected one in
// its tab's accent on a tint of it. From 720 wide the buttons share the row; narrower, they stack.
class ReportsTabBar : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTabBar(ReportsTab selected, QWidget *parent = nullptr);
    void setSelected(ReportsTab tab);
    ReportsTab selected() const { return m_selected; }
    bool stacked() const;

Q_SIGNALS:
    void tabChosen(pellorin::reports::ReportsTab tab);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    ReportsTab m_selected;
    QBoxLayout *m_row = nullptr;
    QList<PellorinButton *> m_buttons;
};

// The Potential Event Register: the project's early warnings and potential events, newest first,
// each with a button that issues its record PDF. One flag covers every row.
class EarlyWarningNoticeLog : public QWidget {
    Q_OBJECT
public:
    explicit EarlyWarningNoticeLog(QWidget *parent = nullptr);
    void setRecords(const state::AsyncValue<QList<ProjectActionItem>> &records);
    void setBusy(bool busy);

Q_SIGNALS:
    void recordRequested(const pellorin::ProjectActionItem &record);

private:
    void rebuild();

    state::AsyncValue<QList<ProjectActionItem>> m_records;
    bool m_busy = false;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<PellorinButton>> m_rowButtons;
};

// The Formal Submission Records: every event of the delay and extension-of-time document, in stored
// order, each with a button that issues its record PDF. One flag covers every row.
class FormalSubmissionReportLog : public QWidget {
    Q_OBJECT
public:
    explicit FormalSubmissionReportLog(QWidget *parent = nullptr);
    void setSubmissions(const state::AsyncValue<QList<ProjectFormalSubmissionRecord>> &submissions);
    void setBusy(bool busy);

Q_SIGNALS:
    void recordRequested(const pellorin::reports::ProjectFormalSubmissionRecord &submission);

private:
    void rebuild();

    state::AsyncValue<QList<ProjectFormalSubmissionRecord>> m_submissions;
    bool m_busy = false;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<PellorinButton>> m_rowButtons;
};

} // namespace pellorin::reports
