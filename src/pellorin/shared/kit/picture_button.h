#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QSize>

namespace pellorin {

// A thumbnail that is a button: the picture fills the whole tile (no frame, no padding), so a tile
// of a given size shows exactly that much of the picture. Badges may sit on it as child widgets.
class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    PictureButton(const QPixmap &picture, QSize size, QWidget *parent = nullptr);

    const QPixmap &picture() const { return m_picture; }
    // Shows `picture` in place of the one it had (a tile whose picture arrives after it is shown).
    void setPicture(const QPixmap &picture);
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QSize m_size;
};

} // namespace pellorin
