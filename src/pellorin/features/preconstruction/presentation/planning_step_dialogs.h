#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace pellorin::preconstruction {

// What "Initial Site Visit (ISV)" closed with.
enum class SiteVisitChoice { cancel, openRegister, markComplete };

// The ISV step's question for a tender whose visit is not completed yet.
QCoro::Task<SiteVisitChoice> showInitialSiteVisitDialog(QWidget *parent, QString tenderName);

} // namespace pellorin::preconstruction
