#pragma once

#include <QColor>
#include <QMargins>
#include <QStyledItemDelegate>

namespace pellorin {

// The register kit's text cell: the DisplayRole text as lines (split at '\n'), each in its own colour,
// pixel size and weight (registerrole::lineColours, lineSizes, lineWeights), on the cell's
// BackgroundRole. A line too wide for the cell is drawn smaller until it fits (or, with the look's
// `elide`, cut short with "…"), never wrapped, at a line height of 1.2. The lines stand at the top of the cell, or centred with Qt::AlignVCenter in
// the cell's TextAlignmentRole; Qt::AlignRight and Qt::AlignHCenter place them across. The
// keyboard's cell carries a focus ring; the look's rule, when given, draws the cell's right and
// lower edges. An editable cell is edited in a line editor that takes at most the cell's
// registerrole::maxLength characters and shows its registerrole::placeholder while empty.
class RegisterTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Look {
        QColor ink;       // a line's colour when the model gives none
        QColor focusRing; // around the keyboard's cell
        QMargins padding;
        QColor rule;        // the cell's right and lower edges, when given
        bool elide = false; // a line too wide ends in "…" rather than being drawn smaller
    };

    explicit RegisterTextDelegate(Look look, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    const Look &look() const { return m_look; }

protected:
    // Draws the cell's lines inside `area`.
    void paintLines(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QRect &area) const;
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintFocus(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    Look m_look;
};

// A register's default look of text: the theme's text colour and accent.
RegisterTextDelegate::Look registerTextLook(const QWidget *view);

} // namespace pellorin
