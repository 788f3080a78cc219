/*
 * Registers the types below with Qt's meta-type system so that a QVariant can hold them, which
 * QTest::addColumn and QFETCH need for a table column.
 */
#pragma once

// The value types the delay tests carry in their tables, declared once for the program.

#include "features/project_events/domain/delay_eot_state.h"
#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "features/project_events/domain/potential_delay_signal.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QMetaType>

#include <optional>

// These stay outside any namespace, since the macro specialises a Qt template, and each type may
// be declared once per translation unit.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(pellorin::project_events::DelayEotStateSource)
Q_DECLARE_METATYPE(pellorin::ProjectActionItem)
Q_DECLARE_METATYPE(pellorin::project_events::PotentialDelaySignal)
Q_DECLARE_METATYPE(QList<pellorin::project_events::PotentialDelaySignal>)
Q_DECLARE_METATYPE(pellorin::project_events::DelayEotEvent)
Q_DECLARE_METATYPE(QList<pellorin::project_events::DelayEotEvent>)
Q_DECLARE_METATYPE(QList<pellorin::project_events::LinkedCommercialEotItem>)
