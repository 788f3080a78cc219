/*
 * Turns stored JSON rows into company checklist templates, supplies the wording of the dialogs
 * that save and apply them, and keeps an ordered selection of entries. Reading is lenient: a field
 * of the wrong JSON type becomes an empty list or empty text instead of an error. Current rows go
 * through fromRow, while older design rows are combined by one of the two legacy functions, which
 * mark the result as legacy and leave its version unset. EntrySelection works on list indices
 * alone, so it must be used with the same list it was filled for.
 */
#include "features/health/domain/checklist_templates.h"

#include "core/values/json_number.h"

#include <QHash>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin::health {

namespace {

QList<QJsonObject> templateObjects(const QJsonValue &value) {
    QList<QJsonObject> objects;
    // A missing or non-array value converts to an empty array, so a row without entries gives an
    // empty list.
    const QJsonArray list = value.toArray();
    for (const QJsonValue &item : list) {
        if (item.isObject()) {
            objects.append(item.toObject());
        }
    }
    return objects;
}

QString templateText(const QJsonValue &value) { return value.isString() ? value.toString() : QString(); }

} // namespace

CompanyChecklistTemplate CompanyChecklistTemplate::fromRow(const QJsonObject &row) {
    CompanyChecklistTemplate result;
    result.entries = templateObjects(row.value(QLatin1String("entries")));
    result.version = jsonWhole(row.value(QLatin1String("version")), Fraction::refused, NumberText::refused);
    return result;
}

namespace checklist_templates {

// Rows that hold no entries still give a template with an empty list; the absence of rows alone
// gives none. The merged variant below differs, as it returns none whenever nothing was collected.
std::optional<CompanyChecklistTemplate> joinedLegacyTemplate(const QJsonArray &rows) {
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    CompanyChecklistTemplate result;
    result.legacy = true;
    for (const QJsonValue &row : rows) {
        result.entries.append(templateObjects(row.toObject().value(QLatin1String("entries"))));
    }
    return result;
}

std::optional<CompanyChecklistTemplate> mergedLegacyDesignTemplate(const QJsonArray &rows) {
    QList<QJsonObject> sorted;
    for (const QJsonValue &row : rows) {
        sorted.append(row.toObject());
    }
    // Order decides which duplicate wins below, so the sort is stable: rows with the same sheet
    // key keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return QString::compare(templateText(a.value(QLatin1String("sheet_key"))),
                                templateText(b.value(QLatin1String("sheet_key"))), Qt::CaseSensitive) < 0;
    });
    QList<QString> order;
    QHash<QString, QJsonObject> byKey;
    for (const QJsonObject &row : sorted) {
        for (const QJsonObject &entry : templateObjects(row.value(QLatin1String("entries")))) {
            // Kind "check" and title "Survey" give "check:Survey". Entries lacking both texts
            // share the key ":" and so replace one another.
            const QString key = templateText(entry.value(QLatin1String("kind"))) + QLatin1Char(':') +
                                templateText(entry.value(QLatin1String("title")));
            // The key's place is fixed at its first sighting while the insert below overwrites the
            // entry. Keys A, B, A therefore give two entries: the second A, then B.
            if (!byKey.contains(key)) {
                order.append(key);
            }
            byKey.insert(key, entry);
        }
    }
    if (order.isEmpty()) {
        return std::nullopt;
    }
    CompanyChecklistTemplate result;
    result.legacy = true;
    for (const QString &key : order) {
        result.entries.append(byKey.value(key));
    }
    return result;
}

QString entryLabel(const QJsonObject &entry) {
    const QString title = templateText(entry.value(QLatin1String("title")));
    return title.isEmpty() ? QStringLiteral("Question") : title;
}

QString saveDialogTitle(bool replacing) {
    return replacing ? QStringLiteral("Replace company standard?") : QStringLiteral("Save company standard?");
}

QString saveDialogText(int count) {
    return QStringLiteral("Save %1 questions/items from this whole sheet for future projects? Only the question "
                          "titles, sections and reusable classifications are included. People, dates, answers, "
                          "evidence, approvals and completion statuses are not copied. Existing project sheets will "
                          "not change.")
        .arg(count);
}

QString saveDialogAction(bool replacing) {
    return replacing ? QStringLiteral("Replace template") : QStringLiteral("Save template");
}

QString applyDialogText(bool replacesResponse) {
    return replacesResponse ? QStringLiteral("This replaces the questions in this unsaved response and clears their "
                                             "ticks. Submitted decisions are unchanged.")
                            : QStringLiteral("Choose the items to add. Existing project records are kept. You can "
                                             "customise the new items after adding them.");
}

} // namespace checklist_templates

EntrySelection EntrySelection::all(int count) {
    EntrySelection selection;
    selection.selectAll(count);
    return selection;
}

void EntrySelection::setChosen(int index, bool chosen) {
    if (chosen) {
        // An index already chosen keeps its place, which also keeps the list free of duplicates so
        // that size() counts distinct entries.
        if (!m_order.contains(index)) {
            m_order.append(index);
        }
        return;
    }
    m_order.removeAll(index);
}

void EntrySelection::selectAll(int count) {
    for (int index = 0; index < count; ++index) {
        // Going through setChosen keeps earlier choices in front: with 2 chosen, selecting all of
        // 4 gives 2, 0, 1, 3.
        setChosen(index, true);
    }
}

} // namespace pellorin::health
