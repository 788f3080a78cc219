#pragma once

#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::commercial {

// The variation records logged in Actions that are not yet in the shown statement, between its two
// registers: a header with the count (or "Checking" while the records load) and one row per record
// with its reference, title, who asked, when and for how much (and the site team's internal estimate
// when there is one), the buttons that ask the site team for the resources, close it as not required
// and turn it into a variation line. The view leaves it out when nothing is pending and the records have loaded. Record
// texts are shown as plain text.
class CommercialPendingVariationsPanel : public QWidget {
    Q_OBJECT

public:
    CommercialPendingVariationsPanel(std::function<void(const ProjectActionItem &)> add,
                                     std::function<void(const ProjectActionItem &)> notRequired,
                                     std::function<void(const ProjectActionItem &)> requestBreakdown,
                                     QWidget *parent = nullptr);
    // `estimates`: the site team's internal estimates by record id; a row with one that is not empty
    // shows its summary.
    void setRecords(const QList<ProjectActionItem> &pending, bool loading,
                    const QMap<QString, VariationResourceEstimate> &estimates = {});

    QString pillText() const;
    // Each row's texts joined with "|": badge, title, summary line.
    QStringList rows() const;
    // The "Add variation" or "Not required" button of the row of record `id`, or null.
    PellorinButton *addButton(const QString &id) const;
    PellorinButton *notRequiredButton(const QString &id) const;
    PellorinButton *requestBreakdownButton(const QString &id) const;

private:
    PellorinButton *rowButton(const QString &id, const QString &name) const;

    std::function<void(const ProjectActionItem &)> m_add;
    std::function<void(const ProjectActionItem &)> m_notRequired;
    std::function<void(const ProjectActionItem &)> m_requestBreakdown;
    QMap<QString, VariationResourceEstimate> m_shownEstimates;
    QLabel *m_pillCaption = nullptr;
    QLabel *m_pillValue = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<ProjectActionItem> m_shown;
    bool m_shownLoading = false;
    bool m_set = false;
};

} // namespace pellorin::commercial
