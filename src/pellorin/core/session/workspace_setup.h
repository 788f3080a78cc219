#pragma once

#include <QString>

namespace pellorin {

// The first company administrator's set-up of a workspace: confirm the company name, logo and report
// defaults, then decide about the team. Both the dashboard's prompt and the settings page say it, and
// one app flag per workspace on this installation records that it has been seen or done.
namespace workspacesetup {

inline QString title() { return QStringLiteral("Set up your Pellorin workspace"); }

inline QString text() {
    return QStringLiteral(
        "Before adding projects, confirm your company name, logo and report defaults. After that, Pellorin will ask "
        "whether you want to add any extra admins, managers or users. Throughout Pellorin, the small ? help button "
        "opens the guided training video for the screen you are using. This setup message only appears for the "
        "first company admin; other team members go straight to the dashboard.");
}

inline QString flagKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.workspace.setupPromptDismissed.v1.") + workspaceId;
}

// The key the flag had before settings keys gained their version; read once and moved.
inline QString formerFlagKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.workspace.") + workspaceId + QStringLiteral(".setupPromptDismissed");
}

} // namespace workspacesetup

} // namespace pellorin
