#pragma once

#include "model/projects/domain/procurement_route.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace pellorin::projects {

// The procurement route section of the project form and the preconstruction dialogs. It keeps no
// values of its own: the owning form holds the route and the contractor-design flag, hears every
// choice through the callbacks and shows the new values with setValues.
class ProcurementRouteFields : public QWidget {
    Q_OBJECT

public:
    ProcurementRouteFields(ProcurementRoute route, bool contractorDesign,
                           std::function<void(ProcurementRoute)> onRouteChanged,
                           std::function<void(bool)> onContractorDesignChanged, QWidget *parent = nullptr);

    void setValues(ProcurementRoute route, bool contractorDesign);

    QComboBox *routeBox() const { return m_route; }
    QCheckBox *contractorDesignBox() const { return m_contractorDesign; }
    QLabel *explanation() const { return m_explanation; }

private:
    std::function<void(ProcurementRoute)> m_onRouteChanged;
    std::function<void(bool)> m_onContractorDesignChanged;
    QComboBox *m_route = nullptr;
    QWidget *m_contractorDesignBlock = nullptr;
    QCheckBox *m_contractorDesign = nullptr;
    QLabel *m_explanation = nullptr;
};

} // namespace pellorin::projects
