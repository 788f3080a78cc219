#pragma once

// The design types that test tables carry, declared once for every test source of the folder.

#include "model/records/domain/design_record.h"
#include "model/projects/domain/procurement_route.h"

#include <QMetaType>

Q_DECLARE_METATYPE(pellorin::DesignRecord)
Q_DECLARE_METATYPE(std::optional<pellorin::DesignStage>)
Q_DECLARE_METATYPE(std::optional<pellorin::DesignRecordKind>)
Q_DECLARE_METATYPE(pellorin::DesignRecordStatus)
Q_DECLARE_METATYPE(pellorin::DesignRecordKind)
Q_DECLARE_METATYPE(pellorin::ProcurementRoute)
