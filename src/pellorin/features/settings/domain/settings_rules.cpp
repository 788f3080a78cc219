/*
 * Small rules for the settings form, free of any state: text clean-up, flag keys and the decision
 * to refill.
 */
#include "features/settings/domain/settings_rules.h"

namespace pellorin::settings {

QString cleanLegacyCompanyName(const QString &name) {
    const QString trimmed = name.trimmed();
    // The match is exact and case-sensitive, so a longer name containing a placeholder is kept.
    if (trimmed == QLatin1String("Pellorin") || trimmed == QLatin1String("Ostrey Projects")) {
        return QString();
    }
    return trimmed;
}

QString clean(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString teamPromptKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.workspace.teamPromptDismissed.v1.") + workspaceId;
}

QString formerTeamPromptKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.workspace.") + workspaceId + QStringLiteral(".teamPromptDismissed");
}

// A user's change always wins. Otherwise, with defaults 3 applied, 3 gives false and 4 gives true.
bool shouldFill(const FillMarker &marker, quint64 currentDefaults) {
    if (marker.changed) {
        return false;
    }
    return !marker.filled || marker.lastApplied != currentDefaults;
}

} // namespace pellorin::settings
