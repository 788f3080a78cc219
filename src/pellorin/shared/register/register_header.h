#pragma once

#include <QColor>
#include <QHeaderView>
#include <QMargins>

namespace pellorin {

// The colours and room of a register's column header.
struct RegisterHeaderLook {
    QColor band;     // the header's ground
    QColor ink;      // the first line of a title
    QColor mutedInk; // the lines under it
    QMargins padding;
};

// A register's column header: each section's title (headerData's DisplayRole) as lines split at
// '\n' on the look's band, the first in the ink and bold, the others muted, unless the model's
// headerData gives registerrole::lineColours, lineSizes or lineWeights for them; placed by the
// section's TextAlignmentRole (left and centred in height by default). Sections keep the widths the
// register gives them.
class RegisterHeader : public QHeaderView {
    Q_OBJECT

public:
    RegisterHeader(RegisterHeaderLook look, QWidget *parent = nullptr);

    const RegisterHeaderLook &look() const { return m_look; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    RegisterHeaderLook m_look;
};

// The theme's header look for a register: the window's ground and text colours of the palette.
RegisterHeaderLook registerHeaderLook(const QWidget *view);

} // namespace pellorin
