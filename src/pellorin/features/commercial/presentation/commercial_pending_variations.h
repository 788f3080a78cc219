#pragma once

#include "features/records/domain/project_action_item.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pellorin {

class PellorinButton;

// The variation records logged in Actions that are not yet in the shown statement, between its two
// registers: a header with the count (or "Checking" while the records load) and one row per record
// with its reference, title, who asked, when and for how much, the button that closes it as not
// required and the one that turns it into a variation line. The view leaves it out when nothing is pending and the records have loaded. Record
// texts are shown as plain text.
class CommercialPendingVariationsPanel : public QWidget {
    Q_OBJECT

public:
    CommercialPendingVariationsPanel(std::function<void(const ProjectActionItem &)> add,
                                     std::function<void(const ProjectActionItem &)> notRequired,
                                     QWidget *parent = nullptr);
    void setRecords(const QList<ProjectActionItem> &pending, bool loading);

    QString pillText() const;
    // Each row's texts joined with "|": badge, title, summary line.
    QStringList rows() const;
    // The "Add variation" or "Not required" button of the row of record `id`, or null.
    PellorinButton *addButton(const QString &id) const;
    PellorinButton *notRequiredButton(const QString &id) const;

private:
    PellorinButton *rowButton(const QString &id, const QString &name) const;

    std::function<void(const ProjectActionItem &)> m_add;
    std::function<void(const ProjectActionItem &)> m_notRequired;
    QLabel *m_pillCaption = nullptr;
    QLabel *m_pillValue = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<ProjectActionItem> m_shown;
    bool m_shownLoading = false;
    bool m_set = false;
};

} // namespace pellorin
