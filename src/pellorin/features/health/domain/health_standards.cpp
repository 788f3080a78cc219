/*
 * Builds the suggested health checklist of a procurement route from JSON tables held as Qt
 * resources. The shared checks, the handover entry and, for design and build, its design checks
 * are normalised together, and some are then moved to stage 4 before the closeout checks are
 * added. The traditional list is finally grouped by stage, while the design-and-build list goes on
 * through rewording, additions and a fixed order. Tables are read again on each call, and one that
 * is missing or unreadable throws a logic error.
 */
#include "features/health/domain/health_standards.h"

#include "model/records/domain/health_check.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

namespace pellorin::health {

namespace {

// One compiled-in table; a missing or unreadable table is a build fault, not a user's.
QJsonArray standardTable(const char *name) {
    QFile file(QStringLiteral(":/pellorin/health/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::logic_error(std::string("health standard table missing: ") + name);
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isArray()) {
        return document.array();
    }
    if (document.isObject()) {
        // A table holding a single object is wrapped in an array, so callers read it like any
        // other. Content that fails to parse is neither array nor object and reaches the throw
        // below.
        return QJsonArray{document.object()};
    }
    throw std::logic_error(std::string("health standard table unreadable: ") + name);
}

QList<QJsonObject> standardEntries(const char *name) {
    QList<QJsonObject> entries;
    for (const auto values = standardTable(name); const QJsonValue &value : values) {
        entries.append(value.toObject());
    }
    return entries;
}

// Writes both fields together because sorting here reads "phase", while planning the additions
// reads "milestone".
void giveStage(QJsonObject &entry, int stage) {
    entry.insert(QStringLiteral("phase"), stage);
    entry.insert(QStringLiteral("milestone"), stage);
}

int entryStage(const QJsonObject &entry) { return entry.value(QLatin1String("phase")).toInt(); }

QString entryKey(const QJsonObject &entry) { return entry.value(QLatin1String("key")).toString(); }

} // namespace

QList<QJsonObject> designBuildHealthStandard(const QList<QJsonObject> &entries) {
    QHash<QString, QJsonObject> rewording;
    for (const QJsonObject &change : standardEntries("design_build_rewording.json")) {
        rewording.insert(entryKey(change), change);
    }
    QList<QJsonObject> result;
    for (QJsonObject entry : entries) {
        const auto change = rewording.constFind(entryKey(entry));
        if (change != rewording.constEnd()) {
            // Only stage and title are taken from the rewording; the entry's other fields stay.
            // The milestone is brought in line further down, after the additions have joined the
            // list.
            entry.insert(QStringLiteral("phase"), change->value(QLatin1String("phase")));
            entry.insert(QStringLiteral("title"), change->value(QLatin1String("title")));
        }
        result.append(entry);
    }
    result.append(standardEntries("design_build_additions.json"));

    QHash<QString, int> sequence;
    const QJsonArray order = standardTable("design_build_order.json");
    for (int index = 0; index < order.size(); ++index) {
        sequence.insert(order.at(index).toString(), index);
    }
    for (QJsonObject &entry : result) {
        entry.insert(QStringLiteral("milestone"), entry.value(QLatin1String("phase")));
        // A key outside the order table gets -1 and so sorts ahead of the listed ones in its
        // stage. The stable sort keeps several such entries in list order.
        entry.insert(QStringLiteral("sequence"), sequence.value(entryKey(entry), -1));
    }
    std::stable_sort(result.begin(), result.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const int stageA = entryStage(a);
        const int stageB = entryStage(b);
        if (stageA != stageB) {
            return stageA < stageB;
        }
        return a.value(QLatin1String("sequence")).toInt() < b.value(QLatin1String("sequence")).toInt();
    });
    return result;
}

QList<QJsonObject> healthStandard(ProcurementRoute route) {
    if (route == ProcurementRoute::unconfirmed) {
        return {};
    }
    QList<QJsonObject> entries;
    for (QJsonObject entry : standardEntries("shared_checks.json")) {
        // The area is derived from the title as stored in the table, before the entry is
        // normalised.
        entry.insert(QStringLiteral("area"), healthArea(entry.value(QLatin1String("title")).toString()));
        entries.append(entry);
    }
    const QJsonObject handover = standardEntries("operations_handover.json").value(0);
    entries.append(handover);
    if (route == ProcurementRoute::designBuild) {
        entries.append(standardEntries("design_build_design_checks.json"));
    }
    for (QJsonObject &entry : entries) {
        entry = normalizeHealthEntry(entry);
        const QString title = entry.value(QLatin1String("title")).toString();
        // Handover is recognised by its key, the others by case-sensitive wording in the title, so
        // rewording a table title can change its stage. For design and build, a later rewording
        // row may still override the stage 4 given here.
        if (entryKey(entry) == entryKey(handover) || title.contains(QLatin1String("at award")) ||
            title.startsWith(QLatin1String("Confirm appointments, novation"))) {
            giveStage(entry, 4);
        }
    }
    // Added after the loop, so these entries keep the stage and fields of their table.
    entries.append(standardEntries("closeout_checks.json"));
    if (route == ProcurementRoute::designBuild) {
        return designBuildHealthStandard(entries);
    }
    QList<QJsonObject> byStage;
    // One pass per stage keeps list order within a stage. An entry whose stage lies outside the
    // first to last range is picked up by no pass and is left out.
    for (int stage = health::firstStage; stage <= health::lastStage; ++stage) {
        for (const QJsonObject &entry : entries) {
            if (entryStage(entry) == stage) {
                byStage.append(entry);
            }
        }
    }
    return byStage;
}

} // namespace pellorin::health
