#pragma once

#include "core/session/access_records.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace pellorin {
class PanelHeader;
} // namespace pellorin

namespace pellorin::permissions { } // namespace pellorin::permissions

namespace pellorin::permissions::detail {

// The company team: one row per active or invited member, with Edit and Remove where the viewer
// may use them.
class MembersPanel : public QWidget {
    Q_OBJECT

public:
    using MemberAction = std::function<void(const WorkspaceMember &)>;
    MembersPanel(const QList<WorkspaceMember> &members, const std::optional<WorkspaceMember> &viewer,
                 MemberAction onEdit, MemberAction onRemove, QWidget *parent = nullptr);

    PanelHeader *header() const { return m_header; }
    int rowCount() const { return m_rows.size(); }
    QPushButton *editButton(int index) const;
    QPushButton *removeButton(int index) const;
    QString rowName(int index) const;
    QStringList rowDetails(int index) const;
    QString emptyText() const; // the text shown when there are no members, else empty

private:
    PanelHeader *m_header;
    QList<QWidget *> m_rows;
    QString m_emptyText;
};

} // namespace pellorin::permissions::detail
