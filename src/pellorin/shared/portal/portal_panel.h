#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

namespace pellorin {

// The rounded panel of desktop screens: panel background, 14 radius, 1 px divider border and a soft
// shadow 6 below.
class PortalPanel : public QWidget {
    Q_OBJECT

public:
    explicit PortalPanel(QWidget *child, std::optional<QMargins> padding = std::nullopt, bool forceLight = false,
                         QWidget *parent = nullptr);
    bool forceLight() const { return m_forceLight; }
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    bool m_forceLight;
};

} // namespace pellorin
