#pragma once

// The value types the print tests of this folder put in their tables, declared once for the folder's
// program.

#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"

#include <QDate>
#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(pellorin::ProgrammeTask)
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(pellorin::ProgrammePageSize)
Q_DECLARE_METATYPE(pellorin::ProgrammePageOrientation)
