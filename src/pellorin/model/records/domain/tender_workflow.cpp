#include "model/records/domain/tender_workflow.h"

#include "core/values/json_value_text.h"

#include <QJsonValue>

namespace pellorin {

namespace {

const QLatin1StringView stepKeyPrefix{"step:"};
const QLatin1StringView statusKeySuffix{":status"};
const QLatin1StringView noteKeySuffix{":note"};

// The step of a "step:<key><suffix>" entry, or none.
std::optional<QString> workflowEntryStep(const QString &key, QLatin1StringView suffix) {
    if (key.size() <= stepKeyPrefix.size() + suffix.size() || !key.startsWith(stepKeyPrefix) || !key.endsWith(suffix)) {
        return std::nullopt;
    }
    return key.mid(stepKeyPrefix.size(), key.size() - stepKeyPrefix.size() - suffix.size());
}

} // namespace

TenderWorkflow TenderWorkflow::fromJson(const QJsonValue &map) {
    TenderWorkflow workflow;
    const QJsonObject entries = map.toObject();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        const QString text = jsonScalarText(entry.value());
        if (const auto step = workflowEntryStep(entry.key(), statusKeySuffix)) {
            workflow.statuses.insert(*step, text);
        } else if (const auto noted = workflowEntryStep(entry.key(), noteKeySuffix)) {
            workflow.notes.insert(*noted, text);
        } else {
            workflow.bareEntries.insert(entry.key(), text);
        }
    }
    return workflow;
}

bool isPreconstructionRowId(const QString &id) {
    if (id.size() != 36) {
        return false;
    }
    for (const QChar c : id) {
        if (!(c.isDigit() || c == QLatin1Char('-') || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

bool isTenderWorkflowStepKey(const QString &step) {
    if (step.isEmpty()) {
        return false;
    }
    for (const QChar c : step) {
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')))) {
            return false;
        }
    }
    return true;
}

std::optional<QString> workflowStatus(const TenderWorkflow &workflow, const QString &step) {
    const auto stored = workflow.statuses.constFind(step);
    if (stored != workflow.statuses.constEnd()) {
        return *stored;
    }
    if (workflow.bareEntries.contains(step)) {
        return QStringLiteral("na");
    }
    return std::nullopt;
}

QString workflowStatusText(const QString &status) {
    if (status == QLatin1String("completed")) {
        return QStringLiteral("Completed");
    }
    if (status == QLatin1String("na")) {
        return QStringLiteral("N/A");
    }
    return QStringLiteral("To complete");
}

QString workflowStepNote(const TenderWorkflow &workflow, const QString &step) { return workflow.notes.value(step); }

QString workflowStartingNote(const TenderWorkflow &workflow, const QString &step) {
    if (workflow.notes.contains(step)) {
        return workflowStepNote(workflow, step);
    }
    return workflow.bareEntries.value(step);
}

TenderWorkflowRowState tenderWorkflowRowState(const TenderWorkflow &workflow, const QString &step,
                                              const TenderWorkflowRowDefaults &defaults) {
    const std::optional<QString> status = workflowStatus(workflow, step);
    const QString note = workflowStepNote(workflow, step);
    TenderWorkflowRowState state;
    state.description =
        note.isEmpty() ? defaults.description : defaults.description + QStringLiteral(" \u00B7 ") + note;
    if (!status) {
        state.completed = defaults.completed;
        state.notApplicable = defaults.notApplicable;
        state.statusText = defaults.statusText;
        return state;
    }
    state.completed = *status != QLatin1String("open");
    state.notApplicable = *status == QLatin1String("na");
    state.statusText = workflowStatusText(*status);
    return state;
}

} // namespace pellorin
