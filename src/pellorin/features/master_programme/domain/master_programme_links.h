#pragma once

#include <QString>

#include <optional>

namespace pellorin::master_programme {

// The pure halves of the master programme's edits that reach other documents: moving a saved
// programme with its project's start, reading a typed authorised value and the searchable
// purchase-order state.

// Every task date of the state (each row's start, end and baselines and each split bar's two dates)
// moved by `days` calendar days at the same clock time, each in its own form: zone-less stays
// local, UTC keeps its "Z", another offset is written in UTC; milliseconds always written. Values
// that are not dates, and every other key, stay as they are. Text that is JSON but not an object
// comes back unchanged; text that is not JSON at all throws AppError.
QString shiftProgrammeStateJson(const QString &stateJson, int days);

// The positive amount a typed value names ("£1,250.50", "GBP 12,500.50"); none for zero, a negative
// amount or text without a number.
std::optional<double> parseAuthorisedValue(const QString &text);

// The label the master programme's search matches for a stored purchase-order reference.
QString poStatusSearchLabel(const std::optional<QString> &stored);

} // namespace pellorin::master_programme
