#pragma once

#include "model/programme/domain/team_sheet_assignment.h"

#include <QAbstractButton>
#include <QRgb>
#include <QString>

#include <optional>

class QToolButton;

namespace pellorin::team_plan {

// What a day cell of the team sheet shows: a mark (a material symbol, or none), a short text, its
// fill, border and ink, its tooltip, and whether a tap changes the day (for an editor).
struct TeamSheetCellLook {
    QString symbol;
    QString text;
    QRgb fill = 0;
    QRgb border = 0;
    QRgb ink = 0;
    QString tooltip;
    bool toggles = false;
    bool operator==(const TeamSheetCellLook &) const = default;
};

// Day `day` of a person's row on a project. Sick leave wins over annual leave; `count` is how many
// project rows of the person claim the day (two or more make it a split day).
TeamSheetCellLook teamSheetAssignmentDayLook(const TeamSheetAssignment &row, int day, const TeamSheetDaySet &annual,
                                             const TeamSheetDaySet &sick, int count);
// Day `day` of a site manager's line; without a stored schedule the manager works Monday to Friday.
TeamSheetCellLook teamSheetManagerDayLook(const std::optional<TeamSheetAssignment> &schedule, int day);
// Day `day` of a person still to place. Annual leave wins over sick leave here, then training, then
// a weekday still to place.
TeamSheetCellLook teamSheetToPlaceDayLook(int day, const TeamSheetDaySet &annual, const TeamSheetDaySet &sick,
                                          const TeamSheetDaySet &training, const TeamSheetDaySet &available);

// A square button showing one material symbol in `ink`, with a tooltip naming what it does (the
// kit's symbol buttons draw for the dark app, and the team sheet is light).
QToolButton *teamSheetMarkButton(const QString &symbol, const QString &tooltip, QRgb ink);

// A small painted day cell: rounded fill and border, the mark and the text of its look.
class TeamSheetDayCell : public QAbstractButton {
    Q_OBJECT

public:
    explicit TeamSheetDayCell(QWidget *parent = nullptr);
    void setLook(const TeamSheetCellLook &look);
    const TeamSheetCellLook &look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TeamSheetCellLook m_look;
};

} // namespace pellorin::team_plan
