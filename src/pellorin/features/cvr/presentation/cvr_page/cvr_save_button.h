#pragma once

#include <QString>

namespace pellorin::cvr {

// The CVR page's save button for the working record's state.
struct CvrSaveButton {
    enum class Icon { lock, save, check } icon = Icon::save;
    QString label;
    QString tooltip;
    bool enabled = false;
    bool operator==(const CvrSaveButton &) const = default;
};

enum class CvrWorkingRecord { none, open, closed };
CvrSaveButton cvrSaveButton(CvrWorkingRecord record, bool saving, bool saved);

} // namespace pellorin::cvr
