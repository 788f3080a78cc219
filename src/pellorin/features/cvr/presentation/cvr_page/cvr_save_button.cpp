/*
 * Chooses the save button's icon, label, tooltip and enabled state from the working record's state
 * first and the two save flags second.
 */
#include "features/cvr/presentation/cvr_page/cvr_save_button.h"

namespace pellorin::cvr {

CvrSaveButton cvrSaveButton(CvrWorkingRecord record, bool saving, bool saved) {
    const QString saveTip = QStringLiteral("Save this live CVR position securely to Supabase.");
    // Closed and none return at once with a disabled button, whatever the flags say. Only an open
    // record goes on to them.
    switch (record) {
    case CvrWorkingRecord::closed:
        return {CvrSaveButton::Icon::lock, QStringLiteral("Closed period"),
                QStringLiteral("This reporting-period snapshot is closed and cannot be changed."), false};
    case CvrWorkingRecord::none: return {CvrSaveButton::Icon::save, QStringLiteral("Save"), saveTip, false};
    case CvrWorkingRecord::open: break;
    }
    // Tested before saved, so a new save under way reads "Saving" even if saved is still set.
    if (saving) {
        return {CvrSaveButton::Icon::save, QStringLiteral("Saving"), saveTip, true};
    }
    if (saved) {
        return {CvrSaveButton::Icon::check, QStringLiteral("Saved"),
                QStringLiteral("Saved securely to Supabase. Linked Financial Statement and Labour Model values are "
                               "reconciled."),
                true};
    }
    return {CvrSaveButton::Icon::save, QStringLiteral("Save"), saveTip, true};
}

} // namespace pellorin::cvr
