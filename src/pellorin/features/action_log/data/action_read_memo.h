#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <any>
#include <optional>
#include <utility>

namespace pellorin::action_log {

// The log's last read of each portfolio table, as its rows came and as the records read from
// them. A refresh pulse reads every batch again and most come back as they were: their records are
// then taken from the last read, since reading 30,000 records again takes far longer than
// comparing their rows. The records are a function of the rows alone, so a hit is exact.
class ActionReadMemo {
public:
    // The records of the last read of `table` when its rows equal `rows`.
    template<typename Records>
    std::optional<Records> unchanged(const QString &table, const QList<QJsonObject> &rows) const {
        const auto found = m_last.constFind(table);
        if (found == m_last.cend() || found->rows != rows) {
            return std::nullopt;
        }
        if (const Records *records = std::any_cast<Records>(&found->records)) {
            return *records;
        }
        return std::nullopt;
    }

    template<typename Records>
    void keep(const QString &table, QList<QJsonObject> rows, Records records) {
        m_last.insert(table, Last{std::move(rows), std::any(std::move(records))});
    }

private:
    struct Last {
        QList<QJsonObject> rows;
        std::any records;
    };
    QHash<QString, Last> m_last;
};

} // namespace pellorin::action_log
