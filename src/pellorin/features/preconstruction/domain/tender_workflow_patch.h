#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pellorin {

// The entries a writer sets and removes in a tender's workflow map (`workflow_exceptions`); every
// other entry stays as stored, whoever wrote it meanwhile.
struct TenderWorkflowPatch {
    QMap<QString, QString> set;
    QStringList remove;
    // The whole map as the writer sees it once patched, recorded with the tender event.
    QJsonObject recordedMap;
};

} // namespace pellorin
