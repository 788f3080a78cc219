#pragma once

#include "core/ports/port.h"
#include "features/site/domain/change_control.h"
#include "features/site/presentation/site_screens.h"
#include "model/records/domain/project_action_item.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::site {

// Opens the status editor of one variation over `context`; answers true when it
// saved, priced or removed something.
using VariationStatusEditor =
    std::function<QCoro::Task<bool>(QWidget *context, Project project, site::MobileVariationStatus status)>;
inline const Port<VariationStatusEditor> variationStatusEditorPort =
    declarePort<VariationStatusEditor>("variationStatusEditorPort");

// What Change Control reads beyond the project's records: the statement lines'
// statuses (the app's: the variation lines' read of the container's commercial
// storage) and the editor (the app's: the port above).
struct ChangeControlServices {
    std::function<QCoro::Task<QList<site::MobileVariationStatus>>(QString projectId)> loadStatuses;
    VariationStatusEditor openEditor;
};

// "Change Control": every variation of the project, from its financial
// statements and its Variation site notes, with totals, a statement filter, a
// search and the three status groups. The statement lines are read when the
// screen starts, on the refresh action and after the editor saved; the notes
// follow the project's record list.
class MobileVariationStatusScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxWidth = 820;

    explicit MobileVariationStatusScreen(SiteScreenContext context, ChangeControlServices services = {},
                                         QWidget *parent = nullptr);

    const site::ChangeControlView &view() const { return m_view; }
    const QList<site::MobileVariationStatus> &merged() const { return m_merged; }
    std::optional<QString> selectedStatement() const { return m_selected; }
    bool reading() const { return m_reading; }
    TextField *searchField() const { return m_search; }

    void selectStatement(std::optional<QString> statementId);
    // The project's records as the provider last answered (tests set it
    // directly).
    void setRecordsState(const state::AsyncValue<QList<ProjectActionItem>> &records);
    // Reads the records and the statement lines again.
    QCoro::Task<> refresh();
    QCoro::Task<> openVariation(site::MobileVariationStatus status);

private:
    QCoro::Task<> readStatements();
    void remerge();
    void rebuildHead();
    void rebuildBody();
    void searchChanged();

    SiteScreenContext m_context;
    ChangeControlServices m_services;
    QList<site::MobileVariationStatus> m_statementStatuses;
    QList<site::MobileVariationStatus> m_siteStatuses;
    QList<site::MobileVariationStatus> m_merged;
    site::ChangeControlView m_view;
    std::optional<QString> m_selected;
    bool m_reading = false;
    int m_readGeneration = 0;

    TextField *m_search;
    QWidget *m_clearSearch;
    QVBoxLayout *m_head;
    QVBoxLayout *m_body;
};

// Puts Change Control on the site app's screen registry.
void registerChangeControlScreen();

} // namespace pellorin::site
