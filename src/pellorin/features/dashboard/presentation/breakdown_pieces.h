#pragma once

#include "features/projects/domain/project_status.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

// The pieces every dashboard breakdown table is drawn with: heading cells, the heading row and the
// header of a project status group.
namespace pellorin::breakdownview {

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

} // namespace pellorin::breakdownview
