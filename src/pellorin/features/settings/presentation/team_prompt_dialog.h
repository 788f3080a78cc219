#pragma once

#include <QCoroTask>

class QWidget;

namespace pellorin::settings {

// "Add your team?" after an administrator's first save in a workspace. True when the user chose
// "Open Team Access"; "Skip for now" and closing the dialog any other way answer false.
QCoro::Task<bool> showTeamPromptDialog(QWidget *parent);

} // namespace pellorin::settings
