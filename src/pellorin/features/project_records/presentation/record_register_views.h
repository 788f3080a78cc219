#pragma once

#include "model/records/domain/project_action_item.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_sections.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/project_records/presentation/record_rows.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace pellorin::project_records {
class RecordPill;
}

namespace pellorin::project_records {

// The day export of a register list: the day and its records.
using RecordDayExport = std::function<void(const QDate &, const QList<ProjectActionItem> &)>;

// The title bar above the register: the page title, the project line and four metric tiles.
QWidget *actionCommandBar(const QString &projectName, const records::ActionMetrics &metrics);

// The section tabs: one per section with its count of all loaded records, in as many columns as the
// width allows.
class RecordSectionTabs : public QWidget {
    Q_OBJECT

public:
    RecordSectionTabs(const QList<records::RecordSection> &sections, const QString &currentLabel,
                      const QList<ProjectActionItem> &records,
                      std::function<void(const records::RecordSection &)> onSelect, QWidget *parent = nullptr);
    QPushButton *tab(const QString &label) const;
    int columns() const { return m_columns; }
    // Shows each section's count of these records; the tabs themselves stay.
    void setCounts(const QList<ProjectActionItem> &records);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QList<records::RecordSection> m_sections;
    QList<QPushButton *> m_tabs;
    QList<RecordPill *> m_counts;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// The workflow filter chips of RFIs and Actions, with the section badge on the right.
QWidget *registerFilterBar(const records::RecordSection &section, const QString &workflowFilter,
                           std::function<void(const QString &)> onFilter);

// One day of the register list: a header that expands and collapses it (collapsed at first), with
// the day's PDF when the register has a day export, and the day's cards when expanded. The day's
// records are rows of a RecordRowsModel: a new list for the day touches only the cards of records
// that came, went, moved or changed.
class RecordDateGroupSection : public QWidget {
    Q_OBJECT

public:
    RecordDateGroupSection(records::ProjectRecordDateGroup group, QColor accent, QString dateFormat,
                           RecordRowCommands commands, RecordDayExport exportDay, QWidget *parent = nullptr);
    // Told whenever the user opens or closes the day.
    std::function<void(const QDate &, bool)> onExpandedChanged;
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QPushButton *header() const { return m_header; }
    QString countText() const;
    const QDate &date() const { return m_group.date; }
    // The day's records as they now are, and the commands and day export to use from now on.
    void setGroup(records::ProjectRecordDateGroup group, RecordRowCommands commands, RecordDayExport exportDay);

private:
    QWidget *makeCard(const ProjectActionItem &record);

    records::ProjectRecordDateGroup m_group;
    QString m_dateFormat;
    RecordRowCommands m_commands;
    RecordDayExport m_exportDay;
    RecordRowsModel *m_model = nullptr;
    RecordPill *m_count = nullptr;
    QPushButton *m_header = nullptr;
    QWidget *m_cards = nullptr;
    QLabel *m_arrow = nullptr;
    bool m_expanded = false;
};

// The register list of one section: header with counts, the filter chips where the section has
// them, and the records grouped by day; an empty state without records.
class ActionRegister : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        QList<ProjectActionItem> records; // already filtered
        records::RecordSection section;
        QString workflowFilter = QStringLiteral("All");
        QString dateFormat = QStringLiteral("dd MMM yyyy");
        std::function<void(const QString &)> setWorkflowFilter;
        RecordRowCommands commands;
        RecordDayExport exportDay; // none: the day headers have no PDF button
        // Days shown open (a page keeps them across its redraws), and where a change goes.
        QSet<QDate> expandedDays;
        std::function<void(const QDate &, bool)> onExpandedChanged;
    };
    explicit ActionRegister(Inputs inputs, QWidget *parent = nullptr);
    QList<RecordDateGroupSection *> groups() const { return m_groups; }
    // The counts shown beside the title ("3 total", "1 overdue").
    QStringList headerCounts() const;
    // Lays newer records of the same section and filter over the list: days that stay keep their
    // widgets (open or closed) and only the cards of changed records are made again. False, and
    // nothing changed, when the inputs need a new register (another section or filter, or the list
    // turning empty or no longer empty).
    bool setInputs(Inputs inputs);

private:
    void showCounts(const QList<ProjectActionItem> &records);
    RecordDateGroupSection *makeDay(records::ProjectRecordDateGroup group, const Inputs &inputs);

    QString m_sectionLabel;
    QString m_workflowFilter;
    bool m_empty = true;
    QVBoxLayout *m_column = nullptr;
    int m_firstDay = 0; // where the days start in m_column
    QList<RecordDateGroupSection *> m_groups;
    QList<RecordPill *> m_counts;
};

// The empty register of a section: icon, title and a line of help.
QWidget *emptyActions(const records::RecordSection &section);
// A failed record load: the title, the error text and "Retry".
QWidget *actionsError(const QString &title, const QString &message, std::function<void()> retry);

} // namespace pellorin::project_records
