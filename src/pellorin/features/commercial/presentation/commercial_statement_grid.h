#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/projects/domain/variations.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "features/commercial/presentation/commercial_valuation_schedule.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pellorin {

class PellorinButton;

// The twelve columns of a register's grid, in units of 110: item 5, description 22, B/Q ref 7, QTY 6,
// unit 6, rate 8, value 10, omit 8, add 8, comments 17, status 9, actions 4.
inline constexpr int kCommercialGridUnits[12] = {5, 22, 7, 6, 6, 8, 10, 8, 8, 17, 9, 4};
inline constexpr int kCommercialGridUnitTotal = 110;
// Puts `cell` into a grid row as `units` of the row's 110: header, data and totals rows all place their
// cells through this, so their columns line up at every width.
void addCommercialGridCell(QHBoxLayout *row, QWidget *cell, int units);
// The twelve columns' widths in a grid `width` wide, given what each column's cells need (`needs`, in
// pixels). Below the sum of the needs, each column takes its need. Above it, the description takes
// what the other columns leave at their needs, but no more than its share of the width by its units;
// once it has its share, the other columns share the rest by their units, a column whose share is
// less than it needs taking what it needs. The widths add up to the width (the last column takes the
// rounding).
QList<int> commercialColumnWidths(const QList<int> &needs, int width);

// The status list of a line.
inline const QStringList kCommercialStatuses{QStringLiteral("Pending"),  QStringLiteral("Client review"),
                                             QStringLiteral("Approved"), QStringLiteral("Disputed"),
                                             QStringLiteral("Rejected"), QStringLiteral("Withdrawn")};

// What a row hands back to the page.
struct CommercialRowCallbacks {
    std::function<void(CommercialSection, qint64, std::function<void(CommercialLine &)>)> updateLine;
    std::function<void(CommercialSection, qint64, QString)> submitContractorReply;
    std::function<void(CommercialSection, qint64)> deleteLine;
    // The line dialogs: its cost breakdown, a variation's evidence and CVR allocations, and the review
    // of a variation's internal site estimate.
    std::function<void(CommercialSection, qint64)> openBreakdown;
    std::function<void(CommercialSection, qint64)> openEvidence;
    std::function<void(qint64)> openCvrAllocations;
    std::function<void(CommercialSection, qint64)> reviewEstimate;
};

// One line of a register. Each text field sends its whole text on every change and takes a new value
// from the line only when its text differs, so the caret stays while typing and changes made
// elsewhere show.
class CommercialGridRow : public QWidget {
    Q_OBJECT

public:
    CommercialGridRow(CommercialSection section, qint64 lineId, CommercialRowCallbacks callbacks,
                      CommercialDatePicker pickDate, QWidget *parent = nullptr);
    void setLine(const CommercialLine &line);
    // The internal site estimate of the line's source record (a variation's; none when it has none or
    // it is empty): its button shows with the number of its items.
    void setEstimateItems(std::optional<qsizetype> items);

    QLineEdit *field(const QString &key) const { return m_fields.value(key); }
    QLabel *valueLabel() const { return m_value; }
    QToolButton *copyMenuButton() const { return m_copy; }
    QComboBox *statusList() const { return m_status; }
    PellorinButton *replyButton() const { return m_reply; }
    QAbstractButton *deleteButton() const { return m_delete; }
    QToolButton *breakdownButton() const { return m_breakdown; }
    QToolButton *estimateButton() const { return m_estimate; }
    QToolButton *evidenceButton() const { return m_evidence; }
    PellorinButton *allocationButton() const { return m_allocate; }
    // The journal cards shown, newest first, and whether they use the client-update colours.
    QStringList journalCards() const;
    bool journalShowsClientUpdate() const { return m_clientUpdate; }
    QCoro::Task<> pickRequestedDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(const QString &key, const QString &hint, std::function<void(CommercialLine &, QString)> apply);
    void change(std::function<void(CommercialLine &)> apply);
    void setJournal(const CommercialLine &line);
    void setActions(const CommercialLine &line);
    void colourStatus(const QString &status);

    CommercialSection m_section;
    qint64 m_id;
    CommercialRowCallbacks m_callbacks;
    CommercialDatePicker m_pickDate;
    QHash<QString, QLineEdit *> m_fields;
    QLabel *m_value = nullptr;
    QToolButton *m_copy = nullptr;
    double m_lineValue = 0;
    QComboBox *m_status = nullptr;
    QString m_statusColoured;
    PellorinButton *m_reply = nullptr;
    QAbstractButton *m_delete = nullptr;
    QToolButton *m_breakdown = nullptr;
    QToolButton *m_estimate = nullptr;
    QToolButton *m_evidence = nullptr;
    PellorinButton *m_allocate = nullptr;
    QString m_actionsShown;
    QVBoxLayout *m_cards = nullptr;
    QString m_journalSource;
    QString m_journalShown;
    bool m_clientUpdate = false;
};

// A register: its header with the totals pills and add button, the grid's header row, one row per
// line (kept by "<section>-<line id>": made or removed only when its line comes or goes) and the
// totals row. A line's row is built only when it comes near the scroll area's view (until then a
// placeholder of about its height holds its place), and a row is set again only when its line
// changed, so one edit touches one row and the totals.
class CommercialSectionPanel : public QWidget {
    Q_OBJECT

public:
    CommercialSectionPanel(CommercialSection section, CommercialRowCallbacks callbacks, std::function<void()> add,
                           QWidget *parent = nullptr);
    ~CommercialSectionPanel() override;
    // `totals` are the shown lines' omit and add, as SectionTotals::from(lines) gives them.
    void setLines(const QString &caption, const QList<CommercialLine> &lines, const commercial::SectionTotals &totals,
                  bool canAdd);
    void setDatePicker(CommercialDatePicker pickDate) { m_pickDate = std::move(pickDate); }
    // The site team's estimates by source record; built rows show theirs at once, later ones when built.
    void setEstimates(const QMap<QString, VariationResourceEstimate> &estimates);

    // The row of a line, built now if it was not yet; null for a line not shown.
    CommercialGridRow *row(qint64 lineId);
    // How many of the shown lines have their row built.
    int builtRowCount() const;
    QStringList rowKeys() const; // in shown order
    PellorinButton *addButton() const { return m_add; }
    // "Omit", "Add" or "Net" pill, and the totals row's texts.
    QString pill(const QString &label) const;
    QStringList totalsRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Slot;
    void buildRow(Slot &slot);
    // Builds the rows whose places are in or near the view; again later while more are near.
    void buildRowsInView();
    void scheduleBuild();
    void watchAncestors();
    // Gives the grid the width its built rows need; narrower, the panel scrolls it across.
    void fitGridWidth();
    // Gives every row's cells the widths of their columns at the grid's width.
    void placeColumns();

    CommercialSection m_section;
    CommercialRowCallbacks m_callbacks;
    CommercialDatePicker m_pickDate;
    QLabel *m_caption = nullptr;
    QHash<QString, QLabel *> m_pills;
    PellorinButton *m_add = nullptr;
    QWidget *m_grid = nullptr; // the header, data and totals rows
    QWidget *m_headerRow = nullptr;
    QWidget *m_totalsRow = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QHash<QString, Slot *> m_slotByKey;
    QList<Slot *> m_order; // in shown order
    QList<QPointer<QWidget>> m_watched;
    bool m_buildScheduled = false;
    QList<QLabel *> m_totals; // omit, add, net
    QList<int> m_needs;       // the least width of each column, from the cells it holds
    QMap<QString, VariationResourceEstimate> m_estimates;
};

} // namespace pellorin
