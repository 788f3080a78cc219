/*
 * Keeps the tentative managers of a workspace as one JSON object under one settings key. Each
 * change is a read, modify and write of the whole map: load it, alter one project's entry, store
 * everything, then notify with that project's id. The notice comes last, so readers who reload on
 * it find the new map.
 */
#include "model/programme/data/trial_manager_allocation_storage_shared.h"

#include "core/platform/app_settings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin {

namespace {

// Gives each kind of JSON value a text, so an odd entry does not cost the rest of the map. Numbers
// use Qt's default six significant digits: 12 becomes "12", but 1234567 becomes "1.23457e+06".
QString allocationText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble());
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.isNull()) {
        return QStringLiteral("null");
    }
    // Only arrays and objects get this far; they are kept as compact JSON.
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

QCoro::Task<> keepAllocations(QString key, QMap<QString, QString> allocations) {
    if (allocations.isEmpty()) {
        co_await removeAppSetting(key);
        co_return;
    }
    QJsonObject object;
    for (auto it = allocations.cbegin(); it != allocations.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    co_await writeAppSetting(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

} // namespace

QString trialManagerAllocationsKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.masterProgramme.trialManagers.v1.") + workspaceId;
}

QMap<QString, QString> loadTrialManagerAllocations(const QString &workspaceId) {
    const QJsonDocument document =
        QJsonDocument::fromJson(readAppSetting(trialManagerAllocationsKey(workspaceId)).value_or(QString()).toUtf8());
    QMap<QString, QString> allocations;
    // Failed parsing yields a null document, which is not an object, so missing, broken and
    // wrongly shaped copies all end here.
    if (!document.isObject()) {
        return allocations;
    }
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        allocations.insert(it.key(), allocationText(it.value()));
    }
    return allocations;
}

QCoro::Task<> saveTrialManagerAllocation(QString managerName, QString projectId, QString workspaceId,
                                         state::ChangeNotifier changes) {
    QMap<QString, QString> allocations = loadTrialManagerAllocations(workspaceId);
    // Insert replaces any earlier name for the project, so each project has at most one.
    allocations.insert(projectId, managerName);
    co_await keepAllocations(trialManagerAllocationsKey(workspaceId), allocations);
    changes.notifyChanged(projectId);
}

QCoro::Task<> clearTrialManagerAllocation(QString projectId, QString workspaceId, state::ChangeNotifier changes) {
    QMap<QString, QString> allocations = loadTrialManagerAllocations(workspaceId);
    // Removing an absent project changes nothing, yet the map is still stored and the notice still
    // sent.
    allocations.remove(projectId);
    co_await keepAllocations(trialManagerAllocationsKey(workspaceId), allocations);
    changes.notifyChanged(projectId);
}

} // namespace pellorin
