/*
 * Reads and writes expenses, reserve pots and receipt files through the backend client. Each
 * coroutine first takes a shared pointer to its own object, so the repository survives the
 * suspensions, and takes its arguments by value for the same reason; the object must already be
 * owned by a shared_ptr. Writes send the change notice only after the backend call has returned,
 * so a thrown error skips it. Archiving only stamps a row, and both list queries leave stamped
 * rows out.
 */
#include "features/admin/data/platform_accounting_repository.h"

#include "features/admin/domain/platform_accounting.h"

#include "backend/backend_client.h"
#include "core/errors/app_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

namespace pellorin::admin {

namespace {

const QString expensesTable = QStringLiteral("platform_accounting_expenses");
const QString potsTable = QStringLiteral("platform_accounting_reserve_pots");
const QString receiptsBucket = QStringLiteral("platform-accounting-receipts");

// An element that is not an object becomes an empty object here, since toObject does not throw;
// the list keeps its length.
QList<QJsonObject> accountingRowsOf(const QJsonArray &rows) {
    QList<QJsonObject> out;
    out.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        out.append(row.toObject());
    }
    return out;
}

} // namespace

// WithoutBraces gives the bare 36-character form, which also serves as a path part in saveExpense.
QString PlatformAccountingRepository::newRecordId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QCoro::Task<QList<QJsonObject>> PlatformAccountingRepository::expenses() {
    const auto self = shared_from_this();
    backend::RestQuery query = m_client.from(expensesTable);
    backend::OrderOptions latestFirst;
    latestFirst.ascending = false;
    // Expenses without an invoice date sort after the dated ones, so with more than
    // expenseListLimit live rows they are the first to be cut.
    latestFirst.nullsFirst = false;
    query.select(QStringLiteral("*"))
        .is(QStringLiteral("archived_at"), QJsonValue::Null)
        .order(QStringLiteral("invoice_date"), latestFirst)
        .limit(expenseListLimit)
        .timeout(requestLimit);
    const QJsonArray rows = co_await query.rows();
    co_return accountingRowsOf(rows);
}

QCoro::Task<QList<QJsonObject>> PlatformAccountingRepository::pots() {
    const auto self = shared_from_this();
    backend::RestQuery query = m_client.from(potsTable);
    backend::OrderOptions descending;
    descending.ascending = false;
    descending.nullsFirst = false;
    query.select(QStringLiteral("*"))
        .is(QStringLiteral("archived_at"), QJsonValue::Null)
        .order(QStringLiteral("label"), descending)
        .timeout(requestLimit);
    const QJsonArray rows = co_await query.rows();
    co_return accountingRowsOf(rows);
}

QCoro::Task<QString> PlatformAccountingRepository::saveExpense(QJsonObject row, std::optional<QByteArray> receipt,
                                                               std::optional<QString> receiptName) {
    const auto self = shared_from_this();
    QString id = row.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        id = newRecordId();
    }
    row.insert(QStringLiteral("id"), id);
    // Set from the supplier on every save, so an is_qa value passed by the caller is overwritten.
    row.insert(QStringLiteral("is_qa"), isQaAccountingLabel(row.value(QStringLiteral("supplier")).toString()));
    // The receipt columns are never sent here: a merge keeps the ones stored.
    row.remove(QStringLiteral("receipt_path"));
    row.remove(QStringLiteral("receipt_filename"));
    row.remove(QStringLiteral("gross_pence"));
    backend::UpsertOptions merge;
    merge.onConflict = QStringLiteral("id");
    backend::RestQuery upsert = m_client.from(expensesTable);
    upsert.upsert(row, merge).timeout(requestLimit);
    co_await upsert.execute();
    m_changes.notifyChanged(); // the row is saved, whatever becomes of its receipt

    // A receipt needs both bytes and name; with only one of them the call ends here as a plain
    // save.
    if (!receipt || !receiptName) {
        co_return id;
    }
    if (receipt->size() > accountingReceiptLimit) {
        throw AppError(QStringLiteral("The receipt must be 20 MB or smaller. The expense itself has been saved."));
    }
    const std::optional<QString> type = receiptContentType(*receiptName);
    if (!type) {
        throw AppError(QStringLiteral("Use a PDF, PNG, JPEG or WebP receipt. The expense itself has been saved."));
    }
    // For "Scan.PDF" the last dot is at 4, so mid(5) gives "PDF" and the extension is "pdf".
    const QString extension = receiptName->mid(receiptName->lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // A fresh id in each path gives every upload its own object name. The upload comes before the
    // row update, so if it throws the row still points at the receipt it had.
    const QString path = id + QLatin1Char('/') + newRecordId() + QLatin1Char('.') + extension;
    backend::StorageBucket bucket = m_client.storage().from(receiptsBucket);
    bucket.timeout(receiptLimit);
    co_await bucket.upload(path, *receipt, *type, false, 3600);

    backend::RestQuery point = m_client.from(expensesTable);
    point
        .update(QJsonObject{{QStringLiteral("receipt_path"), path}, {QStringLiteral("receipt_filename"), *receiptName}})
        .eq(QStringLiteral("id"), id)
        .timeout(requestLimit);
    co_await point.execute();
    // The first notice went out before the receipt columns changed, so lists need this one to see
    // them.
    m_changes.notifyChanged();
    co_return id;
}

QCoro::Task<> PlatformAccountingRepository::savePot(QJsonObject row) {
    const auto self = shared_from_this();
    if (row.value(QStringLiteral("id")).toString().isEmpty()) {
        row.insert(QStringLiteral("id"), newRecordId());
    }
    row.insert(QStringLiteral("is_qa"), isQaAccountingLabel(row.value(QStringLiteral("label")).toString()));
    backend::UpsertOptions byKey;
    byKey.onConflict = QStringLiteral("pot_key");
    backend::RestQuery upsert = m_client.from(potsTable);
    upsert.upsert(row, byKey).timeout(requestLimit);
    co_await upsert.execute();
    m_changes.notifyChanged();
}

QCoro::Task<> PlatformAccountingRepository::archiveExpense(QString id) {
    const auto self = shared_from_this();
    backend::RestQuery query = m_client.from(expensesTable);
    query
        .update(
            QJsonObject{{QStringLiteral("archived_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}})
        .eq(QStringLiteral("id"), id)
        .select(QStringLiteral("id"))
        .timeout(requestLimit);
    // An update that matches no row is not an error in itself, so the ids are asked back and an
    // empty list is taken as failure.
    const QJsonArray changed = co_await query.rows();
    if (changed.isEmpty()) {
        throw AppError(QStringLiteral("The expense could not be archived."));
    }
    m_changes.notifyChanged();
}

QCoro::Task<QByteArray> PlatformAccountingRepository::receipt(QString path) {
    const auto self = shared_from_this();
    backend::StorageBucket bucket = m_client.storage().from(receiptsBucket);
    bucket.timeout(receiptLimit);
    co_return co_await bucket.download(path);
}

} // namespace pellorin::admin
