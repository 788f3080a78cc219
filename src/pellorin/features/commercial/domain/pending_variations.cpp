/*
 * Finds the project records that still await a place among the statement's variation lines, and
 * turns such a record either into a line or into a closed, not required one. Matching works on
 * sets of normalised keys taken from the lines, so a record drops out once a line carries its id,
 * reference or title. A line made here stores the record's id, display reference and title, which
 * are the very values the matching looks for. Nothing is changed in place: each function returns a
 * new list, line or record.
 */
#include "features/commercial/domain/pending_variations.h"

#include "features/commercial/domain/commercial_action_handover.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/statement_selection.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::commercial {

namespace pending_variations {
namespace {

// An absent part and a written "None" both come back empty, so the label's join has a single test
// to make and leaves no stray separators.
QString joinedOwnerPart(const std::optional<QString> &part) {
    const QString trimmed = part.value_or(QString()).trimmed();
    return trimmed.toLower() == QLatin1String("none") ? QString() : trimmed;
}

// Journal maps may hold values that are not strings. A missing or null value becomes an empty text
// and a number its printed form, so 3 reads as "3".
QString journalText(const QJsonObject &map, const QString &key) {
    const QJsonValue value = map.value(key);
    if (value.isString()) {
        return value.toString();
    }
    if (value.isUndefined() || value.isNull()) {
        return QString();
    }
    return value.toVariant().toString();
}

} // namespace
} // namespace pending_variations

QString normaliseVariationMatchText(const QString &text) { return text.simplified().toLower(); }

bool isVariationAction(const ProjectActionItem &record) {
    // Tested first because removal outranks everything else: a record tagged this way stays out
    // even with category "variation" and a reference like "VAR-12".
    if (record.tags.contains(variation_tags::removed)) {
        return false;
    }
    const QString category = record.category.trimmed().toLower();
    return category == QLatin1String("variation") || category == QLatin1String("commercial") ||
           record.displayReference().trimmed().toLower().startsWith(QLatin1String("var"));
}

QString actionOwnerLabel(const ProjectActionItem &record) {
    QStringList parts;
    for (const QString &part : {pending_variations::joinedOwnerPart(record.ownerName),
                                pending_variations::joinedOwnerPart(record.ownerCompany),
                                pending_variations::joinedOwnerPart(record.ownerType)}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral(" / "));
}

QList<ProjectActionItem> pendingVariationActions(const QList<ProjectActionItem> &records,
                                                 const QList<CommercialLine> &variationLines) {
    // The keys are gathered once up front, so each record needs only a few set lookups instead of
    // a pass over every line.
    QSet<QString> references;
    QSet<QString> descriptions;
    QSet<QString> sources;
    for (const CommercialLine &line : variationLines) {
        // Item numbers and B/Q references share one set, so a record's reference may match either.
        // Blank ones are left out, since a blank says nothing about which record a line belongs
        // to.
        for (const QString &reference : {line.item, line.bqRef}) {
            const QString key = reference.trimmed().toLower();
            if (!key.isEmpty()) {
                references.insert(key);
            }
        }
        const QString description = normaliseVariationMatchText(line.description);
        if (!description.isEmpty()) {
            descriptions.insert(description);
        }
        const QString source = line.sourceActionId.trimmed();
        if (!source.isEmpty()) {
            sources.insert(source);
        }
    }
    QList<ProjectActionItem> pending;
    for (const ProjectActionItem &record : records) {
        // The cheap exclusions come first. The id is compared exactly, case included, unlike the
        // reference and title below.
        if (record.isClosed() || !isVariationAction(record) || sources.contains(record.id) ||
            !record.linkedCommercialReference.value_or(QString()).trimmed().isEmpty()) {
            continue;
        }
        const QString reference = record.displayReference().trimmed().toLower();
        if (!reference.isEmpty() && references.contains(reference)) {
            continue;
        }
        // Line descriptions went through the same normalisation, so "Extra  Door" matches "extra
        // door". A record with a blank title cannot be excluded by this test.
        const QString title = normaliseVariationMatchText(record.title);
        if (!title.isEmpty() && descriptions.contains(title)) {
            continue;
        }
        pending.append(record);
    }
    // Being stable, the sort leaves records raised at the same instant in the order they were
    // given.
    std::stable_sort(pending.begin(), pending.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        return a.raisedAt.utcMicroseconds() < b.raisedAt.utcMicroseconds();
    });
    return pending;
}

CommercialLine commercialLineFromAction(const ProjectActionItem &record, const QString &itemNumber) {
    // Gathers the client's answer, the journal and the evidence note from the record; the line's
    // status fields are taken from it and not from the record directly.
    const CommercialActionHandover handover = CommercialActionHandover::fromAction(record);
    const double cost = record.costImpact.toDouble();
    CommercialLine line = CommercialLine::blank(itemNumber);
    line.description = record.title;
    line.requestedBy = actionOwnerLabel(record);
    line.requestedDate = record.raisedAt.calendarDate().toString(QStringLiteral("dd/MM/yy"));
    line.sourceActionId = record.id;
    line.bqRef = record.displayReference();
    line.unit = QStringLiteral("item");
    // The sign picks the column: -250 fills rate and omit with 250 and leaves add empty, 250 fills
    // rate and add, and 0 leaves all three empty rather than showing a zero.
    line.rate = cost != 0 ? decimalText(std::abs(cost)) : QString();
    line.omit = cost < 0 ? decimalText(std::abs(cost)) : QString();
    line.add = cost > 0 ? decimalText(cost) : QString();
    line.comments = handover.evidenceNote;
    line.status = handover.lineStatus;
    line.clientStatus = handover.clientStatus;
    line.clientComment = handover.clientComment;
    line.clientResponder = handover.clientResponder;
    line.clientRespondedAt = handover.clientRespondedAt;
    // Days below 1 become an empty text, so a line without a time claim shows nothing instead of
    // "0".
    line.eotRequestedDays = record.delayDaysClaimed >= 1 ? QString::number(record.delayDaysClaimed) : QString();
    line.eotAgreedDays = record.delayDaysAgreed >= 1 ? QString::number(record.delayDaysAgreed) : QString();
    line.photoUrls = record.photoUrls;
    for (const QJsonObject &map : handover.journal) {
        CommercialJournalEntry entry;
        // Only the type "contractor", trimmed and in any case, gives the contractor role; a
        // missing or unknown type counts as the client's.
        entry.role = pending_variations::journalText(map, QStringLiteral("type")).trimmed().toLower() ==
                             QLatin1String("contractor")
                         ? QStringLiteral("contractor")
                         : QStringLiteral("client");
        entry.status = pending_variations::journalText(map, QStringLiteral("status"));
        entry.comment = pending_variations::journalText(map, QStringLiteral("comment"));
        entry.responder = pending_variations::journalText(map, QStringLiteral("responder"));
        entry.createdAt = pending_variations::journalText(map, QStringLiteral("created_at"));
        line.communicationJournal.append(entry);
    }
    // A record without such a tag gives an empty id, so the line belongs to no particular
    // statement.
    line.financialStatementId = taggedFinancialStatement(record.tags).value_or(QString());
    return line;
}

QString notRequiredResponder(const std::optional<QString> &quantitySurveyor,
                             const std::optional<QString> &projectManager) {
    for (const std::optional<QString> &name : {quantitySurveyor, projectManager}) {
        const QString trimmed = name.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QStringLiteral("Quantity Surveyor");
}

QStringList tagsWithOnce(const QStringList &tags, const QString &tag) {
    QStringList once;
    // The new tag goes last, so a tag already present keeps its earlier place: a, b, a with b
    // added gives a, b.
    for (const QString &each : tags + QStringList{tag}) {
        if (!once.contains(each)) {
            once.append(each);
        }
    }
    return once;
}

ProjectActionItem notRequiredRecord(const ProjectActionItem &record, const QString &comment, const QString &responder,
                                    const Instant &now) {
    // All edits go to this copy; the caller's record stays as it was and the result has to be
    // stored by the caller.
    ProjectActionItem closed = record.editedCopy();
    closed.status = QStringLiteral("Closed");
    closed.clientStatus = QStringLiteral("Not required");
    closed.clientComment = comment;
    closed.clientResponder = responder;
    closed.clientRespondedAt = now;
    // The keys are the ones `commercialLineFromAction` reads from a journal map, so the two must
    // change together. The time is written as ISO text in UTC, and the same `now` stamps the
    // answer and the update.
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("client"));
    entry.insert(QStringLiteral("status"), QStringLiteral("Not required"));
    entry.insert(QStringLiteral("comment"), comment);
    entry.insert(QStringLiteral("responder"), responder);
    entry.insert(QStringLiteral("created_at"), now.toIsoUtc());
    closed.clientJournal.append(entry);
    closed.tags = tagsWithOnce(record.tags, variation_tags::notRequired);
    closed.updatedAt = now;
    return closed;
}

} // namespace pellorin::commercial
