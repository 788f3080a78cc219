#pragma once

#include "core/theme/metrics.h"

#include <QColor>
#include <QHeaderView>
#include <QMargins>

namespace pellorin {

// What a register's model may answer in headerData for its columns besides the title and the
// registerrole line roles. Clear of registerrole's values, which the same model answers.
namespace registerheaderrole {
enum : int {
    // A material symbol (QString) drawn before the section's first line, in that line's colour.
    symbol = Qt::UserRole + 0x480,
    // The column's help (plain text): an information mark follows the section's first line, and the
    // section's title area shows the first line, a line break and the help as its tooltip.
    help,
    // The title of the group the column belongs to (QString). Neighbouring visible sections with the
    // same title share one band above their titles, the title drawn once at its start in capitals.
    group,
    // The group band's tint (QColor), read from the group's first section; without one, the look's.
    groupTint,
};
} // namespace registerheaderrole

// The colours and room of a register's column header.
struct RegisterHeaderLook {
    QColor band;     // the header's ground
    QColor ink;      // the first line of a title
    QColor mutedInk; // the lines under it
    QMargins padding;
    // The group bands: how far below the header's top they stand, how high they are, the ground left
    // after each band before the next, their rounding, their title's size and letter spacing, and the
    // tint of a group that names none. A title stands `padding.left()` into its band.
    int groupTop = space::related;
    int groupHeight = space::sections + space::tight;
    int groupGap = space::tight;
    int groupRadius = radius::control - space::hairline;
    int groupTitleSize = 11;
    qreal groupLetterSpacing = 1;
    QColor groupTint;
    QColor groupInk;
    // The leading symbol's and the information mark's size, and the room between them and the text.
    int symbolSize = space::groups;
    int markSize = space::items + space::hairline;
    int symbolGap = space::tight;
};

// A register's column header: each section's title (headerData's DisplayRole) as lines split at
// '\n' on the look's band, the first in the ink and bold, the others muted, unless the model's
// headerData gives registerrole::lineColours, lineSizes or lineWeights for them; placed by the
// section's TextAlignmentRole (left and centred in height by default). Sections keep the widths the
// register gives them.
//
// A section may also carry a leading symbol, an information mark with its help and a group (see
// registerheaderrole). Once any column names a group, the grouped sections keep the group band's
// room at their top and lay their titles out under it; a section outside every group keeps the whole
// height. A header whose model answers none of these draws as it always has.
class RegisterHeader : public QHeaderView {
    Q_OBJECT

public:
    RegisterHeader(RegisterHeaderLook look, QWidget *parent = nullptr);

    const RegisterHeaderLook &look() const { return m_look; }

    // The width at the viewport's leading edge that another view lies over (a register's frozen
    // columns): a group's title slides along its band to stay clear of it while the band shows. The
    // header's own sideways scroll moves what it painted, so a view that sets this repaints the
    // header whole when it scrolls sideways.
    void setCoveredLeft(int width);
    int coveredLeft() const { return m_coveredLeft; }

    // Where the group band over section `logicalIndex` lies, in viewport coordinates: the whole run of
    // neighbouring visible sections sharing its group. Empty for a section outside every group or hidden.
    QRect groupBandRect(int logicalIndex) const;
    // Where the section's information mark is drawn, in viewport coordinates; empty when it has no help.
    QRect helpMarkRect(int logicalIndex) const;
    // The tooltip of a section with help, as plain text: its first line, a line break and the help;
    // empty without help.
    QString helpText(int logicalIndex) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    QString groupOf(int logicalIndex) const;
    bool anyGroup() const;
    // The part of a section's rectangle its title lines are laid out in.
    QRect titleArea(const QRect &sectionRect, int logicalIndex) const;
    struct TitleLayout;
    TitleLayout layoutTitle(const QRect &sectionRect, int logicalIndex) const;

    RegisterHeaderLook m_look;
    int m_coveredLeft = 0;
};

// The theme's header look for a register: the window's ground and text colours of the palette.
RegisterHeaderLook registerHeaderLook(const QWidget *view);

} // namespace pellorin
