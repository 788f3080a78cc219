#pragma once

#include <QWidget>

class QLabel;

namespace pellorin::settings {

// A settings panel only a company administrator may edit. For anyone else (and until the viewer is
// known) a lock notice stands above it and the panel is dimmed and takes no input.
class AdminManagedPanel : public QWidget {
    Q_OBJECT

public:
    explicit AdminManagedPanel(QWidget *panel, QWidget *parent = nullptr);

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    QWidget *panel() const { return m_panel; }
    QWidget *lockNotice() const { return m_notice; }

private:
    QWidget *m_panel;
    QWidget *m_notice;
    bool m_editable = true;
};

} // namespace pellorin::settings
