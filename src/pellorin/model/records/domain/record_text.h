#pragma once

#include "core/values/instant.h"
#include "model/records/domain/project_action_item.h"

#include <QCborValue>
#include <QDate>
#include <QString>

#include <optional>

namespace pellorin::records {

// Small text and date rules that every screen and document built on project records shares. None
// of them keeps state or fails: a value that cannot be read gives a neutral result.

// The trimmed text; none when it is absent or blank.
std::optional<QString> text(const std::optional<QString> &value);
// The trimmed text when it has any; otherwise `fallback` as it is (not trimmed, possibly none).
std::optional<QString> fallback(const std::optional<QString> &value, const std::optional<QString> &fallback);
// The same with a fallback that is always there.
QString fallbackText(const std::optional<QString> &value, const QString &fallback);
bool hasText(const std::optional<QString> &value);

// A file-name slug: lower case, every run of characters other than a-z and 0-9 one "-", no "-" at
// either end; "pellorin" when nothing is left ("Café_Block" gives "caf-block").
QString slug(const QString &value);

// The time of day in local time, "HH:mm".
QString recordTime(const Instant &at);

// A calendar day read from a loosely written value: the lenient ISO reading first (a text with "Z"
// or an offset gives its UTC day, one without gives the day as written), then the day-first
// forms "dd/MM/yyyy", "dd/MM/yy" and "dd.MM.yyyy"; none when nothing reads.
std::optional<QDate> dateOnlyFromValue(const QCborValue &value);
std::optional<QDate> dateOnlyFromText(const QString &value);
// The calendar day the site app reads from a stored value: ISO-8601 first (a zone gives the UTC
// day), then strictly "d/M/yyyy", "d/M/yy" (the year within 80 years before and 20 after `today`),
// "d.M.yyyy" and "d MMM yyyy" (en-GB month abbreviations). Days and months out of range fail rather
// than roll over. None when nothing reads.
std::optional<QDate> siteDateFromValue(const QCborValue &value, const QDate &today = QDate::currentDate());

// A priority folded into a RAG rating: "Green", "Amber" or "Red" ("high" and "critical" are red,
// "normal" and anything unknown amber).
QString normalisedRag(const QString &priority);

// A journal entry's value as trimmed text; none when absent or blank.
std::optional<QString> journalEntryText(const QCborMap &entry, const QString &key);
// The last journal entry whose "type" is exactly `type`.
std::optional<QCborMap> lastJournalEntry(const ProjectActionItem &record, const QString &type);

} // namespace pellorin::records
