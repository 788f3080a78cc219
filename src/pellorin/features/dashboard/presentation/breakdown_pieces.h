#pragma once

#include "model/projects/domain/project_status.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

// The pieces every dashboard breakdown table is drawn with: heading cells, the heading row and the
// header of a project status group.
namespace pellorin::dashboard {

// The room the rows keep at their right for the chevron; the heading row keeps the same.
inline constexpr int chevronWidth = 24;

// One heading cell: small bold text on one line, cut with an ellipsis.
QLabel *breakdownHeaderCell(const QString &text);

// A heading and the share of the row's width it takes.
struct HeaderColumn {
    QString label;
    int flex = 1;
};
// The heading row: each column's cell by its flex, then the chevron's room.
QWidget *breakdownHeaderRow(const QList<HeaderColumn> &columns);

// The header of a status group: a dot in the status colour, the status label and "n project(s)".
class BreakdownStatusHeader : public QWidget {
    Q_OBJECT

public:
    BreakdownStatusHeader(ProjectStatus status, qsizetype count, QWidget *parent = nullptr);
    ProjectStatus status() const { return m_status; }
    QString countText() const;

private:
    ProjectStatus m_status;
    QLabel *m_count;
};

// Builds a long table's rows a batch at a time: the first batch at once, the next whenever the
// dialog's scroll area comes within a screen of the end of what is built, so a breakdown of
// thousands of lines opens at once. `build` adds the widgets of entry `index` to the table.
class BatchedRows : public QObject {
public:
    static constexpr int firstBatch = 60;
    static constexpr int nextBatch = 100;
    BatchedRows(QScrollArea *area, qsizetype count, std::function<void(qsizetype index)> build,
                QObject *parent = nullptr);
    qsizetype built() const { return m_next; }
    qsizetype count() const { return m_count; }
    void buildMore(qsizetype batch);

private:
    void buildMoreWhenNearTheEnd();

    QScrollArea *m_area;
    qsizetype m_count;
    qsizetype m_next = 0;
    std::function<void(qsizetype)> m_build;
};

} // namespace pellorin::dashboard
