#pragma once

#include <QString>

#include <optional>

namespace pellorin::settings {

// Company names earlier versions stored as placeholders; the form shows them as empty.
QString cleanLegacyCompanyName(const QString &name);

// The trimmed text, or `fallback` when nothing but white space was typed.
QString clean(const QString &text, const QString &fallback);

// The app flag that remembers the "Add your team?" prompt was shown for a workspace.
QString teamPromptKey(const QString &workspaceId);
// The name that flag had before its key carried a version (the workspace's id in the middle).
QString formerTeamPromptKey(const QString &workspaceId);

// When the form takes the stored defaults. Every value the defaults provider hands out counts as a
// new object (numbered in arrival order), whatever its content: the form refills from each new one
// unless the user has changed something since the last fill or save.
struct FillMarker {
    bool filled = false;
    bool changed = false;
    std::optional<quint64> lastApplied; // number of the defaults last applied to or saved from the form
};
bool shouldFill(const FillMarker &marker, quint64 currentDefaults);

} // namespace pellorin::settings
