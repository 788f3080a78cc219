#pragma once

#include "features/labour/domain/labour_tracking.h"

#include <QCoroTask>
#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pellorin::labour {

// A bordered tile naming a week: a calendar icon, the label, the week as "d MMMM yyyy", and an
// edit-calendar icon when it can be picked or a padlock when it cannot. A tap runs the pick.
class LabourWeekPicker : public QWidget {
    Q_OBJECT

public:
    LabourWeekPicker(const QString &label, const QDate &week, std::function<void()> pick, QWidget *parent = nullptr);
    void setWeek(const QDate &week);
    QDate week() const { return m_week; }
    bool isPickable() const { return bool(m_pick); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QDate m_week;
    QLabel *m_text;
    std::function<void()> m_pick;
};

struct LabourActualDialogRequest {
    bool editing = false;
    LabourActualForm start;
    QStringList roleNames; // the trade drop-down's roles
    QDate today;
};

// "Add actual labour" / "Edit actual labour". Answers the form "Save actual labour" accepted, the
// week moved to its Monday; none when cancelled or dismissed. Incomplete input is refused with a
// message and the dialog stays open with it.
QCoro::Task<std::optional<LabourActualForm>> showActualLabourDialog(QWidget *parent, LabourActualDialogRequest request);

struct LabourForecastDialogRequest {
    bool editing = false; // a line is changed: its week is locked
    LabourForecastForm start;
    QStringList roleNames;
    QDate firstWeek; // the Monday after the current week
    QDate lastDay;   // the last date the picker offers
};

// "Add extra forecast labour" / "Override future labour forecast", as the actual labour dialog.
QCoro::Task<std::optional<LabourForecastForm>> showForecastLabourDialog(QWidget *parent,
                                                                        LabourForecastDialogRequest request);

// The title and message with "Cancel" and a red "Confirm": true only for "Confirm".
QCoro::Task<bool> showConfirmLabourRemovalDialog(QWidget *parent, QString title, QString message);

} // namespace pellorin::labour
