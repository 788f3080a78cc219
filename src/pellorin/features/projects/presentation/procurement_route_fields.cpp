/*
 * Lays out a route drop-down, a contractor-design tick box and an explanation line, and hands the
 * user's choices to two callbacks. The constructor builds the widgets and ends in setValues, which
 * writes the shown state. A choice goes out through a callback, and the section catches up with it
 * when the owner calls setValues again.
 */
#include "features/projects/presentation/procurement_route_fields.h"

#include "shared/kit/text_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::projects {

ProcurementRouteFields::ProcurementRouteFields(ProcurementRoute route, bool contractorDesign,
                                               std::function<void(ProcurementRoute)> onRouteChanged,
                                               std::function<void(bool)> onContractorDesignChanged, QWidget *parent)
    : QWidget(parent), m_onRouteChanged(std::move(onRouteChanged)),
      m_onContractorDesignChanged(std::move(onContractorDesignChanged)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);

    auto *routeLabel = roleLabel(QStringLiteral("Procurement route"), QStringLiteral("caption"), false);
    m_route = new QComboBox;
    for (const ProcurementRoute value : procurementroute::all()) {
        m_route->addItem(procurementroute::label(value), static_cast<int>(value));
    }
    routeLabel->setBuddy(m_route);
    column->addWidget(routeLabel);
    column->addWidget(m_route);
    // activated comes from a user's choice, even of the entry already shown, and not from
    // setCurrentIndex, so showing a route can't call the owner back.
    connect(m_route, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_route->itemData(index);
        // itemData gives an invalid value for an index outside the list; converting that would
        // yield 0 and report a route nobody chose.
        if (!value.isValid() || !m_onRouteChanged) {
            return;
        }
        m_onRouteChanged(static_cast<ProcurementRoute>(value.toInt()));
    });

    m_contractorDesignBlock = new QWidget;
    auto *flagColumn = new QVBoxLayout(m_contractorDesignBlock);
    flagColumn->setContentsMargins(insets::flush);
    flagColumn->setSpacing(space::hairline);
    m_contractorDesign = new QCheckBox(QStringLiteral("Contractor-designed packages"));
    flagColumn->addWidget(m_contractorDesign);
    flagColumn->addWidget(roleLabel(
        QStringLiteral("Enable design management for the packages you are responsible for."), QStringLiteral("muted")));
    column->addWidget(m_contractorDesignBlock);
    connect(m_contractorDesign, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_onContractorDesignChanged) {
            m_onContractorDesignChanged(checked);
        }
    });

    m_explanation = roleLabel(QString(), QStringLiteral("muted"));
    column->addWidget(m_explanation);
    setValues(route, contractorDesign);
}

void ProcurementRouteFields::setValues(ProcurementRoute route, bool contractorDesign) {
    // The setters below would emit currentIndexChanged and toggled. The blockers keep code that
    // listens on routeBox() or contractorDesignBox() from taking a refresh for a user's choice.
    const QSignalBlocker routeBlock(m_route);
    const QSignalBlocker flagBlock(m_contractorDesign);
    // The route is found by its stored number, not its position. A route missing from the list
    // gives -1, which leaves the box without a selection.
    m_route->setCurrentIndex(m_route->findData(static_cast<int>(route)));
    m_contractorDesign->setChecked(contractorDesign);
    // The flag only means something on a traditional route; the form keeps its value either way.
    m_contractorDesignBlock->setVisible(route == ProcurementRoute::traditional);
    // Traditional with the flag off gets the standard text; traditional with it on, or design and
    // build with either value, gets the design text.
    m_explanation->setText(route == ProcurementRoute::designBuild || contractorDesign
                               ? QStringLiteral("Design team, deliverables, meetings, approvals and readiness remain "
                                                "available through delivery and handover.")
                               : QStringLiteral("The standard project workflow applies. Existing design records are "
                                                "retained if the route changes."));
}

} // namespace pellorin::projects
