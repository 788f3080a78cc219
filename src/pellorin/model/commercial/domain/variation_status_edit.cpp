/*
 * Works out what saving a variation's status changes, without storing anything itself. One edit
 * feeds two targets: the site note, through a changed copy, and the statement line, through a set
 * of keys to write. A breakdown is marked on the note as already saved, so that step comes after
 * the status edit and builds on its result. Another function goes the opposite way and turns a
 * stored estimate into editable text lines.
 */
#include "model/commercial/domain/variation_status_edit.h"

#include "core/values/json_value_text.h"
#include "model/commercial/domain/variation_statuses.h"

#include <QJsonArray>

namespace pellorin::site {

namespace {

const QString breakdownRequestedTag = QStringLiteral("qs-resource-breakdown-requested");
const QString breakdownSuppliedTag = QStringLiteral("qs-resource-breakdown-supplied");

QString typedNumber(double value) { return jsonNumberText(value); }

} // namespace

bool isMobileVariationDecisionStatus(QStringView status) {
    return status == variation_status::approved || status == variation_status::rejected;
}

QList<QCborMap> variationDecisionJournal(const ProjectActionItem &record, const std::optional<Instant> &decisionTime,
                                         const QString &clientName, const QString &status) {
    if (!isMobileVariationDecisionStatus(status) || !decisionTime) {
        return record.clientJournal;
    }
    // Compares with the decision the record holds now, not with earlier journal entries. Saving
    // Approved again for the same client adds nothing, even with a new time, while Approved, then
    // Pending, then Approved again adds a second entry. The client name is compared as given, so
    // it must arrive trimmed.
    if (normaliseVariationStatus(record.clientStatus) == status &&
        record.clientResponder.value_or(QString()).trimmed() == clientName) {
        return record.clientJournal;
    }
    QList<QCborMap> journal = record.clientJournal;
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("variation-client-decision"));
    entry.insert(QStringLiteral("status"), status);
    entry.insert(QStringLiteral("client_name"), clientName);
    entry.insert(QStringLiteral("responded_at"), decisionTime->toIsoUtc());
    journal.append(entry);
    return journal;
}

ProjectActionItem statusEditedRecord(const ProjectActionItem &record, const VariationStatusEdit &edit,
                                     const Instant &now) {
    ProjectActionItem edited = record.editedCopy();
    const bool decision = isMobileVariationDecisionStatus(edit.status);
    edited.title = edit.description;
    edited.raisedBy = edit.requester;
    edited.status = edit.status;
    edited.clientStatus = edit.status;
    edited.clientResponder = decision ? edit.clientName : QString();
    edited.clientRespondedAt = edit.decisionTime;
    edited.photoUrls = edit.photos;
    // Must read the untouched `record`: `edited` already carries the new status and responder, so
    // the decision would look recorded and no entry would be added.
    edited.clientJournal = variationDecisionJournal(record, edit.decisionTime, edit.clientName, edit.status);
    edited.updatedAt = now;
    return edited;
}

ProjectActionItem breakdownSuppliedRecord(const ProjectActionItem &saved, const VariationStatusEdit &edit,
                                          const Instant &now) {
    ProjectActionItem marked = saved.editedCopy();
    // Rebuilds the tags in their order, dropping the request and any repeats: "a", requested, "a"
    // becomes "a", supplied.
    QStringList tags;
    for (const QString &tag : saved.tags) {
        if (tag != breakdownRequestedTag && !tags.contains(tag)) {
            tags.append(tag);
        }
    }
    if (!tags.contains(breakdownSuppliedTag)) {
        tags.append(breakdownSuppliedTag);
    }
    marked.tags = tags;
    marked.updatedAt = now;
    if (isMobileVariationDecisionStatus(edit.status)) {
        return marked;
    }
    marked.title = edit.description;
    marked.raisedBy = edit.requester;
    // The note's own status and its client status part here, unlike in a status edit, which gives
    // both the same value. The journal is left alone, so earlier decisions stay in it.
    marked.status = QStringLiteral("Open");
    marked.clientStatus = variation_status::pending;
    marked.clientComment = QStringLiteral("Resource breakdown supplied for QS review.");
    marked.clientResponder = QString();
    marked.clientRespondedAt = std::nullopt;
    marked.photoUrls = edit.photos;
    return marked;
}

StoredCommercialLine statusRowChanges(const VariationStatusEdit &edit, const Instant &now) {
    StoredCommercialLine changes;
    // Without a site note the key is left out altogether, so the changes hold no empty link.
    if (!edit.sourceKey.isEmpty()) {
        changes.set(LineKey::sourceRecord, edit.sourceKey);
    }
    // A blank status counts as pending, and " Approved " is written as "Approved" under both
    // status keys.
    const QString status = edit.status.trimmed().isEmpty() ? variation_status::pending : edit.status.trimmed();
    changes.set(LineKey::description, edit.description.trimmed());
    changes.set(LineKey::requestedBy, cleanVariationRequestedBy(edit.requester));
    changes.set(LineKey::requestedDate, edit.requestedDate.trimmed());
    changes.set(LineKey::clientStatus, status);
    changes.set(LineKey::status, status);
    changes.set(LineKey::clientResponder, edit.clientName.trimmed());
    // An explicit null keeps this key among the changes when there is no decision time.
    changes.set(LineKey::clientRespondedAt,
                edit.decisionTime ? QJsonValue(edit.decisionTime->toIsoUtc()) : QJsonValue(QJsonValue::Null));
    changes.set(LineKey::photoUrls, QJsonArray::fromStringList(edit.photos));
    changes.set(LineKey::contractorUpdatedAt, now.toIsoUtc());
    return changes;
}

MobileVariationResourceLists resourceListsOf(const VariationResourceEstimate &estimate) {
    MobileVariationResourceLists lists;
    lists.notes = estimate.notes;
    for (const VariationResourceItem &item : estimate.items) {
        // Lines keep their estimate order within each list. Labour carries hours and no unit, the
        // other types the reverse: 2 people at 7.5 hours give "2" and "7.5".
        MobileVariationResourceDraft line(item.type);
        line.description = item.description;
        line.quantity = typedNumber(item.quantity);
        switch (item.type) {
        case VariationResourceType::labour:
            line.hoursPerPerson = typedNumber(item.hoursPerPerson);
            lists.labour.append(line);
            break;
        case VariationResourceType::material:
            line.unit = item.unit;
            lists.materials.append(line);
            break;
        case VariationResourceType::plant:
            line.unit = item.unit;
            lists.plant.append(line);
            break;
        }
    }
    return lists;
}

} // namespace pellorin::site
