#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// Asks who requested a variation, the field starting from `current`: the text as typed (untrimmed,
// possibly empty to clear it), or none when cancelled.
QCoro::Task<std::optional<QString>> showRequestedByDialog(QWidget *parent, QString current);

} // namespace pellorin::commercial
