#pragma once

#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_movement.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace pellorin::planner {

// What an open planner needs of the screen that shows it: a rebuild after a change, messages, the
// focus and route questions that hold a refresh back, leaving for another page, and the dialogs it
// opens.
class PlannerHost {
public:
    virtual ~PlannerHost() = default;
    // The page is rebuilt from the session's programme.
    virtual void programmeChanged() { }
    virtual void showMessage(const QString &text) { Q_UNUSED(text); }
    // Whether keyboard focus is in a text field; a refresh then waits.
    virtual bool isTextFieldFocused() const { return false; }
    // Whether the planner's route is the current one (no dialog or page over it).
    virtual bool isRouteCurrent() const { return true; }
    virtual void navigate(const QString &location) { Q_UNUSED(location); }
    // The start-on-site anchor chooser, offered once after an imported or copied programme opened
    // without an anchor.
    virtual void offerAnchorChooser() { }
    // The reason dialog for a date change; none when cancelled.
    virtual QCoro::Task<std::optional<ProgrammeMovement>> askMovementReason(PlannerItem stored, PlannerItem edited) = 0;
};

} // namespace pellorin::planner
