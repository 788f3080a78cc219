#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace pellorin::health {

// The health check of a project in a window of its own over the window of `context` (its size and
// place), as the preconstruction screens open it for a lead's or tender's project. Finishes when it
// is closed.
QCoro::Task<> openProjectHealthCheckWindow(QWidget *context, QString projectId, int phase);

} // namespace pellorin::health
