#pragma once

#include "core/session/access_records.h"

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace pellorin {
class PanelHeader;
} // namespace pellorin

namespace pellorin::permissions { } // namespace pellorin::permissions

namespace pellorin::permissions::detail {

// The workspace's invitations that were not cancelled, newest first, each pending one with a
// "Cancel" button.
class InvitationsPanel : public QWidget {
    Q_OBJECT

public:
    InvitationsPanel(const QList<WorkspaceInvitation> &invitations,
                     std::function<void(const WorkspaceInvitation &)> onCancel, QWidget *parent = nullptr);

    PanelHeader *header() const { return m_header; }
    int rowCount() const { return m_rows.size(); }
    QWidget *row(int index) const { return m_rows.value(index); }
    // The row's "Cancel" button, null when the invitation is not pending.
    QPushButton *cancelButton(int index) const;
    QStringList pillTexts(int index) const;
    QString rowLabel(int index) const;

private:
    PanelHeader *m_header;
    QList<QWidget *> m_rows;
};

} // namespace pellorin::permissions::detail
