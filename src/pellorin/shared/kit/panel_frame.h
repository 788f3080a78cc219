#pragma once

#include "core/theme/panel_look.h"

#include <QFrame>

namespace pellorin {

// A rounded panel painted in a look of its own (the site app's cards, tiles and notices), for
// surfaces whose fill carries a meaning the style sheet cannot know (a status's hue, a checked row).
class PanelFrame : public QFrame {
    Q_OBJECT

public:
    explicit PanelFrame(PanelLook look, QWidget *parent = nullptr);
    const PanelLook &decoration() const { return m_look; }
    void setDecoration(PanelLook look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PanelLook m_look;
};

} // namespace pellorin
