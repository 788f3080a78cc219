#pragma once

#include "core/session/access_records.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace pellorin {

class LabourCommentField;
class TeamSheetController;

// The people who may be placed this week, with how the next placement is made (weekdays or the
// weekend, the whole block or chosen days, days or nights), a search, and per person the menu that
// places them on a project and the button for their holidays and sickness.
class TeamSheetOperativePool : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetOperativePool(TeamSheetController *sheet, QWidget *parent = nullptr);
    void refresh();

    QLineEdit *searchField() const { return m_search; }
    QStringList listedNames() const;
    // The entry of a listed person, by member id.
    QWidget *entry(const QString &memberId) const;

private:
    QWidget *makeEntry(const WorkspaceMember &member);

    QPointer<TeamSheetController> m_sheet;
    QLineEdit *m_search;
    QCheckBox *m_weekend;
    QCheckBox *m_chooseDays;
    QCheckBox *m_nights;
    QList<QAbstractButton *> m_dayChips;
    QLabel *m_empty;
    QVBoxLayout *m_list;
};

// The people not yet placed for the whole week: the days still to place, their training days and
// their weekly notes.
class TeamSheetToPlacePanel : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetToPlacePanel(TeamSheetController *sheet, QWidget *parent = nullptr);
    void refresh();
    QWidget *entry(const QString &memberId) const { return m_rows.value(memberId); }

private:
    QPointer<TeamSheetController> m_sheet;
    QLabel *m_empty;
    QVBoxLayout *m_list;
    QHash<QString, QWidget *> m_rows;
};

} // namespace pellorin
