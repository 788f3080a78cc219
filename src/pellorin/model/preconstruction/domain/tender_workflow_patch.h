#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pellorin {

// The entries a writer sets and removes in a tender's workflow map (`workflow_exceptions`); every
// other entry stays as stored, whoever wrote it meanwhile. The tender event records the map as the
// database holds it once patched.
struct TenderWorkflowPatch {
    QMap<QString, QString> set;
    QStringList remove;
};

} // namespace pellorin
