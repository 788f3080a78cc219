#pragma once

#include "state/change_notice.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::backend {
class BackendClient;
}

namespace pellorin::admin {

// The platform company's own records: expenses and supplier credits with their private receipts,
// and reserve pots. Rows are the tables' columns as they stand. Backend and storage errors pass
// unchanged; nothing is cached here. Each write that stored something tells `changes`.
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class PlatformAccountingRepository : public std::enable_shared_from_this<PlatformAccountingRepository> {
public:
    static constexpr std::chrono::milliseconds requestLimit{15000};
    static constexpr std::chrono::milliseconds receiptLimit{60000};
    static constexpr int expenseListLimit = 200;

    explicit PlatformAccountingRepository(backend::BackendClient &client, state::ChangeNotifier changes = {})
        : m_client(client), m_changes(std::move(changes)) { }

    // Live expenses, latest invoice date first, at most 200.
    QCoro::Task<QList<QJsonObject>> expenses();
    // Live pots, label descending.
    QCoro::Task<QList<QJsonObject>> pots();
    // Saves the row (a new id when it has none; `is_qa` from the supplier), keeping the stored columns
    // it does not name. With a receipt, then checks its size and type (AppError saying the expense
    // itself was saved), uploads it beside the row and points the row at it. Answers the row's id.
    QCoro::Task<QString> saveExpense(QJsonObject row, std::optional<QByteArray> receipt = std::nullopt,
                                     std::optional<QString> receiptName = std::nullopt);
    // Inserts or updates the pot by its key; `is_qa` from the label.
    QCoro::Task<> savePot(QJsonObject row);
    // Hides the expense from lists and reports; its row and receipt stay.
    QCoro::Task<> archiveExpense(QString id);
    // The bytes of a stored receipt.
    QCoro::Task<QByteArray> receipt(QString path);

    static QString newRecordId();

private:
    backend::BackendClient &m_client;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin::admin
