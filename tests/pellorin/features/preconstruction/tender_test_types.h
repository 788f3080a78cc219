#pragma once

// The value types the tender tests put in their case tables.

#include "features/preconstruction/domain/tender_record.h"

#include <QDate>
#include <QMetaType>
#include <QTime>

#include <optional>

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<QTime>)
Q_DECLARE_METATYPE(pellorin::preconstruction::TenderWorkStatus)
Q_DECLARE_METATYPE(pellorin::preconstruction::BidGateDecision)
