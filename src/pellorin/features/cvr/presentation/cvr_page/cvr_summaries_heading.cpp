/*
 * Lays out the row above the summaries and passes its two button clicks to callbacks given once,
 * at construction. The only thing that changes afterwards is whether transfers can be pressed,
 * which the owner sets through refresh.
 */
#include "features/cvr/presentation/cvr_page/cvr_summaries_heading.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pellorin::cvr {

CvrSummariesHeading::CvrSummariesHeading(CvrSummariesHeadingActions actions, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cvrSummariesHeading"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    auto *title = new QLabel(QStringLiteral("CVR summaries"));
    title->setTextFormat(Qt::PlainText);
    setStyleRole(title, "textRole", QStringLiteral("title"));
    row->addWidget(title);
    row->addStretch(1);
    m_valueKey = new PellorinValueKeyButton(true);
    m_valueKey->setObjectName(QStringLiteral("cvrValueKey"));
    row->addWidget(m_valueKey);
    m_transfers = outlinedButton(QStringLiteral("Transfers"), QStringLiteral("swap_horiz"));
    m_transfers->setObjectName(QStringLiteral("cvrTransfers"));
    // Each callback is moved into its own handler, so it lives as long as the connection and the
    // widget keeps no copy of the actions. A callback that was not given makes the click do
    // nothing.
    connect(m_transfers, &QPushButton::clicked, this, [transfers = std::move(actions.transfers)] {
        if (transfers) {
            transfers();
        }
    });
    row->addWidget(m_transfers);
    m_add = outlinedButton(QStringLiteral("Add summary"), QStringLiteral("create_new_folder"));
    m_add->setObjectName(QStringLiteral("cvrAddSummary"));
    connect(m_add, &QPushButton::clicked, this, [add = std::move(actions.addSummary)] {
        if (add) {
            add();
        }
    });
    row->addWidget(m_add);
}

// The row does not look at the record itself; until the first call the button has its default
// enabled state.
void CvrSummariesHeading::refresh(bool transfersEnabled) { m_transfers->setEnabled(transfersEnabled); }

} // namespace pellorin::cvr
