#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <any>
#include <optional>
#include <utility>

namespace pellorin {

// The log's last read of each portfolio table, as its pages came and as the records read from
// them. A refresh pulse reads every batch again and most come back as they were: their records are
// then taken from the last read, since reading 30,000 records again takes far longer than
// comparing their pages. The records are a function of the pages alone, so a hit is exact.
class ActionReadMemo {
public:
    // The records of the last read of `table` when its pages equal `pages`.
    template<typename Records>
    std::optional<Records> unchanged(const QString &table, const QList<QJsonArray> &pages) const {
        const auto found = m_last.constFind(table);
        if (found == m_last.cend() || found->pages != pages) {
            return std::nullopt;
        }
        if (const Records *records = std::any_cast<Records>(&found->records)) {
            return *records;
        }
        return std::nullopt;
    }

    template<typename Records>
    void keep(const QString &table, QList<QJsonArray> pages, Records records) {
        m_last.insert(table, Last{std::move(pages), std::any(std::move(records))});
    }

private:
    struct Last {
        QList<QJsonArray> pages;
        std::any records;
    };
    QHash<QString, Last> m_last;
};

} // namespace pellorin
