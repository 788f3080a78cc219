/*
 * Turns commercial document lines and site notes into one list of variations. Each source is first
 * converted to MobileVariationStatus, with free status text reduced to the five fixed values on
 * the way. mergeVariationStatuses then joins the two lists by variationIdentity, falling back to a
 * title match. The merge reads the converted status to recognise a not-required match, so
 * conversion has to come first. Nothing but constants outlives a call: the merge map is built and
 * emptied within one merge.
 */
#include "model/commercial/domain/variation_statuses.h"

#include "core/values/json_value_text.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace pellorin::site {

namespace {

// Looks just at the characters directly before `at`, and compares them case-sensitively, so the
// text must already be in lower case. In "unapproved" the word starts at 2 and the two characters
// before it are "un", so it is negated.
bool isNegatedAt(const QString &text, qsizetype at) {
    static const std::array<QLatin1StringView, 4> negations{QLatin1StringView("not "), QLatin1StringView("un"),
                                                            QLatin1StringView("dis"), QLatin1StringView("non")};
    for (const QLatin1StringView negation : negations) {
        // The size check comes first because sliced() needs a start that is not negative; a word
        // at position 0 has nothing before it to negate it.
        if (at >= negation.size() && QStringView(text).sliced(at - negation.size(), negation.size()) == negation) {
            return true;
        }
    }
    return false;
}

// Whether an approving word stands in the text not negated; `negated` tells whether one stands
// negated.
bool approvingWordIn(const QString &text, bool &negated) {
    // Stems rather than whole words, so "approv" finds both "approved" and "approval".
    static const std::array<QLatin1StringView, 3> words{QLatin1StringView("approv"), QLatin1StringView("accept"),
                                                        QLatin1StringView("signed off")};
    for (const QLatin1StringView word : words) {
        // The search goes on after a negated hit, since a later one may stand free: "not approved,
        // now approved" approves on its second hit.
        for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
            if (!isNegatedAt(text, at)) {
                return true;
            }
            // Set here but not cleared anywhere in this function, so the caller must start it at
            // false. On a true return it may hold either value.
            negated = true;
        }
    }
    return false;
}

// A key's value as text, trimmed; empty when absent or blank.
QString rowText(const StoredCommercialLine &row, LineKey key) { return jsonValueText(row.value(key)).trimmed(); }

// The fallback is read when the first key is absent or blank after trimming, not just when it is
// missing.
QString firstRowText(const StoredCommercialLine &row, LineKey key, LineKey fallback) {
    const QString text = rowText(row, key);
    return text.isEmpty() ? rowText(row, fallback) : text;
}

// Blank entries are dropped, but the kept ones go in untrimmed, exactly as stored.
QStringList rowPhotos(const StoredCommercialLine &row) {
    QStringList photos;
    for (const QJsonArray entries = row.photos().toArray(); const QJsonValue &entry : entries) {
        const QString text = jsonValueText(entry);
        if (!text.trimmed().isEmpty()) {
            photos.append(text);
        }
    }
    return photos;
}

// The first tag with the prefix decides, even if nothing follows the prefix:
// "financial-statement:loi-works" gives "loi-works". The prefix is matched with its case.
QString statementIdOfTags(const QStringList &tags) {
    static const QLatin1StringView prefix("financial-statement:");
    for (const QString &tag : tags) {
        if (tag.startsWith(prefix)) {
            return tag.mid(prefix.size()).trimmed();
        }
    }
    return {};
}

// simplified() also collapses inner runs of whitespace, so "Owner  /  Trade" compares equal to
// "owner / trade". titleKey below trims the ends only.
QString foldedKey(const QString &text) { return text.simplified().toLower(); }

QString titleKey(const MobileVariationStatus &status) { return status.title.trimmed().toLower(); }

} // namespace

// The tests run from strongest to weakest and the first hit decides, so their order is part of the
// result. Each of the five fixed statuses maps to itself, which makes it harmless to pass in text
// that is already normalised. Blank or unrecognised text ends up as pending.
QString normaliseVariationStatus(QStringView text) {
    const QString folded = text.trimmed().toString().toLower();
    // Tested before approval, so "Approved - no action required" reads as not required.
    if (folded.contains(QLatin1StringView("not required")) ||
        folded.contains(QLatin1StringView("no action required")) || folded.contains(QLatin1StringView("deleted"))) {
        return variation_status::notRequired;
    }
    bool negated = false;
    // "agreed" approves only as the whole text, because approvingWordIn and its negation check do
    // not cover it; "disagreed" is therefore not taken as an approval.
    if (folded == QLatin1StringView("agreed") || approvingWordIn(folded, negated)) {
        return variation_status::approved;
    }
    // `negated` is meaningful here because approvingWordIn has returned false or was skipped. It
    // outranks the breakdown words: "Not approved, more information needed" is rejected.
    if (negated || folded.contains(QLatin1StringView("reject")) || folded.contains(QLatin1StringView("disput"))) {
        return variation_status::rejected;
    }
    if (folded.contains(QLatin1StringView("breakdown")) || folded.contains(QLatin1StringView("information"))) {
        return variation_status::breakdownRequested;
    }
    return variation_status::pending;
}

// Both sides are normalised first, so raw text may be passed. Client "Rejected" with internal
// "Approved" gives Approved; an empty client status normalises to pending, so with internal
// "Rejected" the result is Rejected.
QString resolvedVariationStatus(QStringView clientStatus, QStringView status) {
    const QString client = normaliseVariationStatus(clientStatus);
    const QString internal = normaliseVariationStatus(status);
    if (client == variation_status::approved || internal == variation_status::approved) {
        return variation_status::approved;
    }
    return client == variation_status::pending ? internal : client;
}

// A plain substring test without a negation check, meant for a status that has been through
// normaliseVariationStatus; raw text such as "not approved" matches too.
bool isApprovedVariation(QStringView status) {
    return status.contains(QLatin1StringView("approved"), Qt::CaseInsensitive);
}

bool isNotRequiredVariation(QStringView status) {
    return status.contains(QLatin1StringView("not required"), Qt::CaseInsensitive);
}

// The sources are tried in a fixed order: tags, then the client journal, then the two status
// fields. A not-required mark in the first two overrides even an approval in the fields.
QString variationActionStatus(const ProjectActionItem &record) {
    for (const QString &tag : record.tags) {
        if (tag.trimmed().toLower() == QLatin1StringView("qs-not-required")) {
            return variation_status::notRequired;
        }
    }
    // One journal entry reading as not required is enough, wherever it stands in the journal and
    // whatever the other entries say.
    for (const QCborMap &entry : record.clientJournal) {
        if (normaliseVariationStatus(jsonScalarText(entry.value(QLatin1StringView("status")))) ==
            variation_status::notRequired) {
            return variation_status::notRequired;
        }
    }
    return resolvedVariationStatus(record.clientStatus.trimmed(), record.status.trimmed());
}

// The known ids are matched exactly, with case; a blank id counts as the project statement. Other
// ids are split at runs of hyphens and underscores and each word gets a capital, the rest of the
// word being left as it is.
QString financialStatementDisplayName(QStringView statementId) {
    const QString id = statementId.trimmed().toString();
    if (id.isEmpty() || id == QLatin1StringView("project-statement")) {
        return QStringLiteral("Project financial statement");
    }
    if (id == QLatin1StringView("loi-works")) {
        return QStringLiteral("LOI works");
    }
    if (id == QLatin1StringView("main-works")) {
        return QStringLiteral("Main works");
    }
    static const QRegularExpression separators(QStringLiteral("[-_]+"));
    QString spaced = id;
    spaced.replace(separators, QStringLiteral(" "));
    // Skipping empty parts guarantees that each word has a first character for the loop below to
    // raise. An id made of separators alone leaves no words and gives an empty name.
    QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) {
        word[0] = word.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// Works in two stages: the whole text is compared with the known placeholders, then it is split at
// "/" and "|" and repeated parts are removed. "Site team | site team / Client" becomes "Site team
// / Client".
QString cleanVariationRequestedBy(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return {};
    }
    const QString trimmed = text->trimmed();
    static const QStringList placeholders{QStringLiteral("requested by"),    QStringLiteral("owner / trade"),
                                          QStringLiteral("owner/trade"),     QStringLiteral("client"),
                                          QStringLiteral("client / client"), QStringLiteral("client/client"),
                                          QStringLiteral("cleit/client")};
    if (placeholders.contains(foldedKey(trimmed))) {
        return {};
    }
    static const QRegularExpression separators(QStringLiteral("[/|]"));
    QStringList parts;
    for (const QString &part : trimmed.split(separators)) {
        if (!part.trimmed().isEmpty()) {
            parts.append(part.trimmed());
        }
    }
    // With fewer than two filled parts there is nothing to deduplicate, so the trimmed text is
    // returned whole, including a stray separator.
    if (parts.size() < 2) {
        return trimmed;
    }
    QStringList kept;
    QStringList keys;
    for (const QString &part : parts) {
        // The misspelling is counted as "client", so "Cleit | Client", which is not in the
        // placeholder list, still shrinks to one key and is cleared below.
        const QString key = part.toLower() == QLatin1StringView("cleit") ? QStringLiteral("client") : foldedKey(part);
        if (!keys.contains(key)) {
            keys.append(key);
            // The first spelling of a repeated part is the one kept; the folded key serves for
            // comparison alone.
            kept.append(part);
        }
    }
    if (keys.size() == 1 && keys.first() == QLatin1StringView("client")) {
        return {};
    }
    return kept.join(QStringLiteral(" / "));
}

// `position` counts from 1 and index from 0: position 3 gives index 2 and, where the line has no
// text of its own, the title "Variation 3" and the reference "VAR-3".
MobileVariationStatus variationStatusFromRow(const StoredCommercialLine &row, int position,
                                             const QHash<QString, QString> &names) {
    MobileVariationStatus status;
    status.index = position - 1;
    status.title = firstRowText(row, LineKey::description, LineKey::item);
    if (status.title.isEmpty()) {
        status.title = QStringLiteral("Variation %1").arg(position);
    }
    status.reference = rowText(row, LineKey::bqRef);
    if (status.reference.isEmpty()) {
        status.reference = QStringLiteral("VAR-%1").arg(position);
    }
    status.requestedBy = cleanVariationRequestedBy(rowText(row, LineKey::requestedBy));
    status.requestedDate = rowText(row, LineKey::requestedDate);
    status.status = resolvedVariationStatus(rowText(row, LineKey::clientStatus), rowText(row, LineKey::status));
    status.photoUrls = rowPhotos(row);
    status.financialStatementId = rowText(row, LineKey::statementId);
    // A name from the document wins; the name built from the id is the default for ids the map
    // does not hold.
    status.financialStatementName =
        names.value(status.financialStatementId, financialStatementDisplayName(status.financialStatementId));
    status.sourceActionId = rowText(row, LineKey::sourceRecord);
    status.clientResponder =
        cleanVariationRequestedBy(firstRowText(row, LineKey::clientResponder, LineKey::clientSignature));
    status.comment = firstRowText(row, LineKey::clientComment, LineKey::comments);
    const QString respondedAt = rowText(row, LineKey::clientRespondedAt);
    if (!respondedAt.isEmpty()) {
        status.clientRespondedAt = Instant::parse(respondedAt);
    }
    return status;
}

QList<MobileVariationStatus> variationStatusesOfDocument(const StoredCommercialDocument &document) {
    if (!document.holdsLines(CommercialLineList::variations)) {
        return {};
    }
    const QHash<QString, QString> names = document.storedStatementNames();
    QList<MobileVariationStatus> statuses;
    const QList<std::optional<StoredCommercialLine>> rows = document.lines(CommercialLineList::variations);
    for (int position = 0; position < rows.size(); ++position) {
        // Empty entries are skipped but still advance the position, so numbering follows the
        // stored list. With an empty second entry, the third keeps index 2 and "VAR-3".
        if (rows.at(position)) {
            statuses.append(variationStatusFromRow(*rows.at(position), position + 1, names));
        }
    }
    return statuses;
}

// `index` keeps its default of -1 here, which tells these entries from document lines.
QList<MobileVariationStatus> suppliedVariationStatuses(const QList<ProjectActionItem> &records) {
    QList<MobileVariationStatus> statuses;
    for (const ProjectActionItem &record : records) {
        // The category is compared trimmed and without case, while the removal tag has to match
        // exactly.
        if (record.category.trimmed().toLower() != QLatin1StringView("variation") ||
            record.tags.contains(QLatin1StringView("qs-removed-variation"))) {
            continue;
        }
        MobileVariationStatus status;
        status.title = record.title.trimmed().isEmpty() ? QStringLiteral("Supplied variation") : record.title;
        status.reference = record.displayReference();
        status.requestedBy = cleanVariationRequestedBy(record.raisedBy ? record.raisedBy : record.ownerName);
        // The C locale keeps month names in English whatever the device language, giving text such
        // as "05 Mar 2024".
        status.requestedDate =
            QLocale::c().toString(record.raisedAt.toDateTime().date(), QStringLiteral("dd MMM yyyy"));
        status.status = variationActionStatus(record);
        status.photoUrls = record.photoUrls;
        status.financialStatementId = statementIdOfTags(record.tags);
        status.financialStatementName = financialStatementDisplayName(status.financialStatementId);
        status.sourceActionId = record.id;
        // The note is copied once into shared, read-only storage; copies of the status made during
        // the merge share that one object.
        status.sourceAction = std::make_shared<const ProjectActionItem>(record);
        status.clientResponder = record.clientResponder.value_or(QString()).trimmed();
        status.comment = record.clientComment.value_or(QString()).trimmed();
        status.clientRespondedAt = record.clientRespondedAt;
        statuses.append(std::move(status));
    }
    return statuses;
}

// The prefixes keep the three kinds of key apart, so a title cannot collide with an equal
// reference. Examples are "action:a1", "main-works|title:extra sockets" and
// "main-works|ref:var-3". The note id keeps its case, the other parts are lowered.
QString variationIdentity(const MobileVariationStatus &status) {
    const QString source = status.sourceActionId.trimmed();
    if (!source.isEmpty()) {
        return QStringLiteral("action:") + source;
    }
    const QString statement = status.financialStatementId.trimmed().toLower();
    const QString title = status.title.trimmed().toLower();
    if (!title.isEmpty()) {
        return statement + QStringLiteral("|title:") + title;
    }
    return statement + QStringLiteral("|ref:") + status.reference.trimmed().toLower();
}

namespace {

// The merge's insertion-ordered map: slots in map order (a removed entry leaves an empty slot),
// the slot of each identity, and the slots of each title key for the title match.
class VariationMergeMap {
public:
    // `expected` is just a size hint; the merge passes the sum of both lists, which its live
    // entries cannot exceed.
    explicit VariationMergeMap(qsizetype expected) {
        m_slots.reserve(expected);
        m_keys.reserve(expected);
        m_byKey.reserve(expected);
        m_byTitle.reserve(expected);
    }

    std::optional<qsizetype> slotOf(const QString &key) const {
        const auto found = m_byKey.constFind(key);
        return found == m_byKey.cend() ? std::nullopt : std::optional<qsizetype>(*found);
    }
    // The slot must be occupied, as one just returned by slotOf or titleMatch is. The reference
    // points into m_slots, so finish with it before calling put or remove.
    const MobileVariationStatus &at(qsizetype slot) const { return *m_slots.at(slot); }
    const QString &keyAt(qsizetype slot) const { return m_keys.at(slot); }

    // A known key has its value replaced in place and so keeps its position in the output; a new
    // key goes to the end.
    void put(const QString &key, MobileVariationStatus status) {
        if (const auto slot = slotOf(key)) {
            m_slots[*slot] = std::move(status);
            indexTitle(*slot);
            return;
        }
        // m_slots and m_keys grow together, so one slot number indexes both.
        m_slots.append(std::move(status));
        m_keys.append(key);
        m_byKey.insert(key, m_slots.size() - 1);
        indexTitle(m_slots.size() - 1);
    }

    // The slot is emptied, not erased, because erasing would shift the slot numbers held in
    // m_byKey and m_byTitle. Title lists may still name the empty slot; titleMatch skips it.
    void remove(qsizetype slot) {
        m_byKey.remove(m_keys.at(slot));
        m_slots[slot].reset();
    }

    // The first stored status, in map order, that `status` joins by title.
    std::optional<qsizetype> titleMatch(const MobileVariationStatus &status) const {
        const QString title = titleKey(status);
        const auto found = m_byTitle.constFind(title);
        if (found == m_byTitle.cend()) {
            return std::nullopt;
        }
        const QString statement = status.financialStatementId;
        const bool hasSource = !status.sourceActionId.isEmpty();
        for (const qsizetype slot : *found) {
            // Left behind by remove(), which does not touch the title lists.
            if (!m_slots.at(slot)) {
                continue;
            }
            const MobileVariationStatus &stored = *m_slots.at(slot);
            // Two entries that both carry a note id can be joined by identity alone, so equal
            // titles do not merge two different notes. The title is compared again because the
            // slot may have been given a new one since it was indexed.
            if ((hasSource && !stored.sourceActionId.isEmpty()) || titleKey(stored) != title) {
                continue;
            }
            // A blank statement on either side fits whatever statement the other has; two filled
            // ones must be equal.
            if (stored.financialStatementId == statement || stored.financialStatementId.isEmpty() ||
                statement.isEmpty()) {
                return slot;
            }
        }
        return std::nullopt;
    }

    // Callable on an rvalue only, because it moves the statuses out and leaves the map spent.
    QList<MobileVariationStatus> values() && {
        QList<MobileVariationStatus> out;
        out.reserve(m_slots.size());
        for (std::optional<MobileVariationStatus> &slot : m_slots) {
            if (slot) {
                out.append(std::move(*slot));
            }
        }
        return out;
    }

private:
    // Slots are added in rising order and a replaced slot may be added again under a new title, so
    // each list stays sorted and a stale entry is skipped on lookup.
    void indexTitle(qsizetype slot) {
        QList<qsizetype> &list = m_byTitle[titleKey(*m_slots.at(slot))];
        // lower_bound gives both the sorted place and the duplicate check. If slot 0 takes a title
        // already listed for slot 3, it goes in before 3, so titleMatch still meets the earlier
        // slot first.
        const auto at = std::lower_bound(list.begin(), list.end(), slot);
        if (at == list.end() || *at != slot) {
            list.insert(at, slot);
        }
    }

    QList<std::optional<MobileVariationStatus>> m_slots;
    QStringList m_keys;
    QHash<QString, qsizetype> m_byKey;
    QHash<QString, QList<qsizetype>> m_byTitle;
};

} // namespace

// Notes go in first so that each line can look for its note. A line with the note's own key takes
// over the note's position; one matched by title is appended under its own key and the note's slot
// is emptied. Two lines of equal identity also collapse into one, with the later line's data at
// the earlier one's place, unless the earlier is not required.
QList<MobileVariationStatus> mergeVariationStatuses(const QList<MobileVariationStatus> &statementStatuses,
                                                    const QList<MobileVariationStatus> &suppliedStatuses) {
    VariationMergeMap map(statementStatuses.size() + suppliedStatuses.size());
    for (const MobileVariationStatus &supplied : suppliedStatuses) {
        map.put(variationIdentity(supplied), supplied);
    }
    for (const MobileVariationStatus &row : statementStatuses) {
        const QString key = variationIdentity(row);
        std::optional<qsizetype> match = map.slotOf(key);
        if (!match) {
            match = map.titleMatch(row);
        }
        if (!match) {
            map.put(key, row);
            continue;
        }
        const MobileVariationStatus &found = map.at(*match);
        // A match the QS marked not required keeps the row off the list and stays listed itself.
        if (isNotRequiredVariation(found.status)) {
            continue;
        }
        // The copy starts from the line, so its fields win; the match fills in photos and the note
        // id where the line has none.
        MobileVariationStatus joined = row;
        if (joined.photoUrls.isEmpty()) {
            joined.photoUrls = found.photoUrls;
        }
        if (joined.sourceActionId.isEmpty()) {
            joined.sourceActionId = found.sourceActionId;
        }
        // Taken over unconditionally, since variationStatusFromRow does not set this field.
        joined.sourceAction = found.sourceAction;
        // The keys differ after a title match. Without this removal the note would be listed a
        // second time beside the joined line.
        if (map.keyAt(*match) != key) {
            map.remove(*match);
        }
        map.put(key, std::move(joined));
    }
    return std::move(map).values();
}

// Zero means that reference and title are equal, not that the two are the same variation.
int compareVariationForSite(const MobileVariationStatus &a, const MobileVariationStatus &b) {
    const int byReference = QString::compare(a.reference, b.reference, Qt::CaseSensitive);
    if (byReference != 0) {
        return byReference;
    }
    return QString::compare(a.title, b.title, Qt::CaseSensitive);
}

} // namespace pellorin::site
