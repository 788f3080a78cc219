#pragma once

// Which snags a snag-list review link names: one table for the app's rule and the backend's scope,
// so the two cannot drift apart. Each case is a stored snag (its row as the backend keeps it) and a
// link key.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellorin::snaglistcases {

struct SnagListKeyCase {
    const char *name;
    const char *listTitle; // the meta entry's list title; nullptr without a meta entry
    const char *listDate;  // the meta entry's list date; nullptr without one
    const char *source;
    const char *raisedAt;
    const char *key;
    bool matches;
};

inline const QList<SnagListKeyCase> &snagListKeyCases() {
    static const QList<SnagListKeyCase> cases{
        {"title with its date", "Level 2 - Pre-handover", "2026-03-05", "Snag list", "2026-03-01",
         "level-2-pre-handover-2026-03-05", true},
        {"title alone", "Level 2 - Pre-handover", "2026-03-05", "Snag list", "2026-03-01", "level-2-pre-handover",
         true},
        {"another date", "Level 2 - Pre-handover", "2026-03-05", "Snag list", "2026-03-01",
         "level-2-pre-handover-2026-03-06", false},
        {"another list", "Level 2 - Pre-handover", "2026-03-05", "Snag list", "2026-03-01", "level-3", false},
        {"key in capitals", "Level 2 - Pre-handover", "2026-03-05", "Snag list", "2026-03-01", "LEVEL-2-PRE-HANDOVER",
         false},
        {"key with spaces around", "Level 2 - Pre-handover", "2026-03-05", "Snag list", "2026-03-01",
         "  level-2-pre-handover  ", true},
        {"mobile source is the handover list", nullptr, nullptr, "Mobile snag list", "2026-03-05",
         "handover-snag-list-2026-03-05", true},
        {"source as the title", nullptr, nullptr, " Flats Block C ", "2026-03-05", "flats-block-c-2026-03-05", true},
        {"punctuation title", "!!", "2026-03-05", "Snag list", "2026-03-01", "snag-list-2026-03-05", true},
        {"day first date", "Roof", "05/03/2026", "Snag list", "2026-03-01", "roof-2026-03-05", true},
        {"dotted date", "Roof", "5.3.2026", "Snag list", "2026-03-01", "roof-2026-03-05", true},
        {"two-digit year", "Roof", "05/03/26", "Snag list", "2026-03-01", "roof-2026-03-05", true},
        {"time with an offset is its UTC day", "Roof", "2026-03-05T23:30:00-02:00", "Snag list", "2026-03-01",
         "roof-2026-03-06", true},
        {"unreadable date falls back to the raised day", "Roof", "soon", "Snag list", "2026-03-01", "roof-2026-03-01",
         true},
        {"impossible date falls back to the raised day", "Roof", "31/02/2026", "Snag list", "2026-03-01",
         "roof-2026-03-01", true},
    };
    return cases;
}

// The stored row of a case's snag (without id and project).
inline QJsonObject snagListCaseRow(const SnagListKeyCase &c) {
    QJsonObject row{{QStringLiteral("category"), QStringLiteral("Snag")},
                    {QStringLiteral("title"), QString::fromUtf8(c.name)},
                    {QStringLiteral("source"), QString::fromUtf8(c.source)},
                    {QStringLiteral("raised_at"), QString::fromUtf8(c.raisedAt)},
                    {QStringLiteral("tags"), QJsonArray{QStringLiteral("snag-list")}}};
    QJsonArray journal;
    if (c.listTitle) {
        QJsonObject meta{{QStringLiteral("type"), QStringLiteral("snag-meta")},
                         {QStringLiteral("list_title"), QString::fromUtf8(c.listTitle)}};
        if (c.listDate) {
            meta.insert(QStringLiteral("list_date"), QString::fromUtf8(c.listDate));
        }
        journal.append(meta);
    }
    row.insert(QStringLiteral("client_journal"), journal);
    return row;
}

} // namespace pellorin::snaglistcases
