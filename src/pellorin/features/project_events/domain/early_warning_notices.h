#pragma once

#include "model/records/domain/project_action_item.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::project_events {

// How the delay log reads early-warning notices. A notice is an ordinary project record marked as
// an early warning by its texts or tags; its details hold headed blocks ("Subject:", "Description
// of matter / risk:", ...). These readers are pure and never change a record. They differ on
// purpose from the dashboard's and the site pack's early-warning tests, which serve other screens.

// Any of the early-warning words anywhere in the category, reference, source, title, details or
// tags (substring tests: "ewn" inside a longer word counts), or a display reference starting "EW".
bool isEarlyWarningItem(const ProjectActionItem &record);
// An early-warning item, or a record of the category "Delay risk".
bool isEarlyWarningCandidateActionItem(const ProjectActionItem &record);
// An early-warning item saved by the notice dialog, whose status mentions "issued" anywhere, or
// whose source, evidence note, details or tags say the notice was issued. A candidate that is not
// issued is pending.
bool isIssuedEarlyWarningNotice(const ProjectActionItem &record);

// The first non-blank line of the text, trimmed; empty for none.
QString noticeRecipientLine(const std::optional<QString> &text);
// The recipient line of the owner name, else "Contract Administrator".
QString earlyWarningRecipient(const ProjectActionItem &record);

// The text after the first `heading` up to the first of `nextHeadings` found after it, trimmed;
// empty when the heading is missing. Headings match exactly, letter case included.
QString noticeSection(const QString &text, const QString &heading, const QStringList &nextHeadings);

struct EarlyWarningNoticeSections {
    QString subject;
    QString description;
    QString potentialImpact;
    QString mitigation;
    bool operator==(const EarlyWarningNoticeSections &) const = default;
};

// The four sections of a notice text. A description that quotes an earlier notice (holds its own
// description heading) is read instead, up to two levels deep; a third is read as plain text.
EarlyWarningNoticeSections earlyWarningNoticeSectionsFromText(const QString &text, int depth = 0);
EarlyWarningNoticeSections earlyWarningNoticeSections(const ProjectActionItem &record);

// Every run of white space as one space, trimmed.
QString cleanNoticeParagraph(const QString &text);
// The cleaned text when it has at most 260 characters; else cut at the last sentence end at or
// after index 80 (kept, nothing added), else at the last space from index 80 with "...", else at
// 260 characters with "...".
QString briefNoticeText(const QString &text);

// The cause, affected activity and evidence a delay event takes over from an issued notice.
QString earlyWarningDelayCause(const ProjectActionItem &record);
QString earlyWarningAffectedActivity(const ProjectActionItem &record);
QString earlyWarningEvidenceSummary(const ProjectActionItem &record);

// Present and not blank after trimming.
bool hasText(const std::optional<QString> &value);
// The non-blank values, trimmed, one per line; the fallback when none is left.
QString joinNonEmpty(const QStringList &values, const QString &fallback = QStringLiteral("-"));
// The first non-blank value, trimmed; else the fallback.
QString firstText(const QStringList &values, const QString &fallback = QStringLiteral("-"));

} // namespace pellorin::project_events
