#pragma once

#include "model/records/domain/tender_workflow.h"
#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/tender_record.h"
#include "state/subscription.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QScrollArea;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::preconstruction {

// What a lead row's menu offers, in its order.
enum class LeadQuickAction { assign, note, contact, journal, receiveTender, dismiss };

// Rows built only as far as the user can see: a first batch at once, the next ones as the page
// scrolls towards the end of what is built. A thin divider stands between rows.
class LazyRows : public QWidget {
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(qsizetype index)>;
    static constexpr qsizetype batch = 12;

    explicit LazyRows(QWidget *parent = nullptr);
    // Drops the rows and builds the first batch of `count`.
    void reset(qsizetype count, Factory factory);
    // Takes the built rows out of the layout (still shown children) for the next reset's factory to
    // hand back; the dividers go. A row not handed back goes through discard().
    QList<QWidget *> takeRows();
    // A row taken out and not used again: gone from lookups at once, deleted on the next turn.
    static void discard(QWidget *row);
    // Builds more whenever the area scrolls close to the end of the built rows.
    void followScroll(QScrollArea *area);
    qsizetype count() const { return m_count; }
    qsizetype builtCount() const { return m_built; }
    // Builds every row (for what must see them all).
    void buildAll();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildNext();
    void fill();
    void fillSoon();

    QVBoxLayout *m_layout = nullptr;
    QList<QPointer<QWidget>> m_rows;
    bool m_fillPending = false;
    Factory m_factory;
    qsizetype m_count = 0;
    qsizetype m_built = 0;
    QScrollArea *m_area = nullptr;
};

// "PRE-CONSTRUCTION WORKFLOW" with the three registers and their counts. Below 720 of width the
// heading stands above the buttons, otherwise beside them.
class SectionSelector : public QWidget {
    Q_OBJECT

public:
    static constexpr int besideWidth = 720;

    explicit SectionSelector(QWidget *parent = nullptr);
    void show(PreconstructionSection section, qsizetype leads, qsizetype tenders, qsizetype submitted);
    QList<PellorinButton *> buttons() const { return m_buttons; }
    bool headingBeside() const;

Q_SIGNALS:
    void chosen(pellorin::preconstruction::PreconstructionSection section);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout = nullptr;
    QList<PellorinButton *> m_buttons;
};

// The Leads section: the header card with the count, the potential value and the search field
// (below the title under 760 of width), and the register card with one row per listed lead.
class LeadRegisterView : public QWidget {
    Q_OBJECT

public:
    static constexpr int searchBesideWidth = 760;

    explicit LeadRegisterView(QWidget *parent = nullptr);
    // Whether rows offer "Add tender information" (only once the tender intake is there).
    void setOfferTender(bool offer) { m_offerTender = offer; }
    void show(const QList<IntelligenceOpportunity> &listed, const QList<IntelligenceOpportunity> &visible,
              const LeadRegisterState &state, const QMap<QString, QStringList> &history, const QString &search,
              const QDateTime &now);
    void followScroll(QScrollArea *area) { m_rows->followScroll(area); }

    QLineEdit *searchField() const { return m_search; }
    LazyRows *rows() const { return m_rows; }
    QLabel *summary() const { return m_summary; }
    bool searchBeside() const;

Q_SIGNALS:
    void searchChanged(const QString &text);
    void leadOpened(const QString &leadId);
    void leadAction(pellorin::preconstruction::LeadQuickAction action, const QString &leadId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_head = nullptr;
    QBoxLayout *m_headLayout = nullptr;
    QLabel *m_summary = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_emptyLayout = nullptr;
    LazyRows *m_rows = nullptr;
    bool m_offerTender = false;
};

// The five values under a lead row. At 850 of width and more they share one line (5:3:3:3:7);
// narrower, they wrap at fixed widths.
class LeadActionContext : public QWidget {
    Q_OBJECT

public:
    static constexpr int oneLineWidth = 850;

    LeadActionContext(const QString &status, const QString &owner, const QString &lastContact,
                      const QString &nextFollowUp, const QString &contact, QWidget *parent = nullptr);
    bool oneLine() const { return m_oneLine; }
    PellorinButton *ownerButton() const { return m_owner; }

Q_SIGNALS:
    void ownerTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneLine);
    void fitOwner();

    PellorinButton *m_owner = nullptr;
    QString m_ownerName;
    QList<QWidget *> m_values;
    bool m_oneLine = true;
    bool m_arranged = false;
};

// What a lead row shows, worked out from the page's data. Two equal views draw the same row, so a
// register shown again (a search keystroke) keeps the rows of leads that did not change.
struct LeadRowView {
    QString id;
    QString name;
    QString client;
    QString address;
    QString sector;
    QString projectType;
    QString tenderDay;
    bool tenderOverdue = false;
    QString startDay;
    QString value;
    QString temperature;
    qsizetype journalEntries = 0;
    QString status;
    QString owner;
    QString lastContact;
    QString nextFollowUp;
    QString contact;
    bool offerTender = false;
    bool operator==(const LeadRowView &) const = default;
};
LeadRowView leadRowView(const IntelligenceOpportunity &lead, const LeadRegisterState &state,
                        const LeadJournalSummary &journal, const QDateTime &now, bool offerTender);

// One lead of the register. At 1050 of width and more the identity, values and temperature share
// one line with the action context below; narrower, they stack.
class LeadRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int oneLineWidth = 1050;

    // `journal` gives the last contact and next follow-up shown; the temperature reads `state`.
    LeadRow(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const LeadJournalView &journal,
            const QDateTime &now, bool offerTender = false, QWidget *parent = nullptr);
    explicit LeadRow(const LeadRowView &view, QWidget *parent = nullptr);
    const LeadRowView &view() const { return m_view; }
    bool oneLine() const { return m_oneLine; }
    QToolButton *journalButton() const { return m_journalButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    // The count badge beside the journal button; hidden without entries.
    QLabel *journalCount() const { return m_journalCount; }
    QMenu *menu() const { return m_menu; }

Q_SIGNALS:
    void opened();
    void quickAction(pellorin::preconstruction::LeadQuickAction action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void arrange(bool oneLine);

    LeadRowView m_view;
    QWidget *m_identity = nullptr;
    QWidget *m_values = nullptr;
    QWidget *m_actions = nullptr;
    QWidget *m_context = nullptr;
    QToolButton *m_journalButton = nullptr;
    QToolButton *m_menuButton = nullptr;
    QLabel *m_journalCount = nullptr;
    QMenu *m_menu = nullptr;
    bool m_oneLine = true;
    bool m_arranged = false;
};

// One tender of the Tenders or Tender Submitted register: a single line that opens the tender.
// It follows the tender's stored workflow map and shows the tender's own map until that arrives.
class TenderListRow : public QWidget {
    Q_OBJECT

public:
    TenderListRow(const TenderRecord &tender, const QDate &today, state::ProviderContainer *container,
                  QWidget *parent = nullptr);
    const TenderRecord &tender() const { return m_tender; }
    // Whether every column shares the identity's line (else they wrap below it).
    bool oneLine() const { return m_oneLine; }
    int oneLineWidth() const { return m_oneLineWidth; }

Q_SIGNALS:
    void opened(const QString &tenderId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int identityMinimum = 220;

    void showReadiness(int ready);
    void arrange(bool oneLine);

    TenderRecord m_tender;
    QWidget *m_badge = nullptr;
    QWidget *m_identity = nullptr;
    QWidget *m_stage = nullptr;
    QWidget *m_arrow = nullptr;
    QWidget *m_columnsHost = nullptr;
    QList<QWidget *> m_columns;
    int m_oneLineWidth = 0;
    bool m_oneLine = true;
    bool m_arranged = false;
    QLabel *m_readyText = nullptr;
    QWidget *m_readyBar = nullptr;
    state::Subscription m_workflow;
};

// The page's panel around a register's header or body.
QWidget *pipelineSurface(QWidget *child);

} // namespace pellorin::preconstruction
