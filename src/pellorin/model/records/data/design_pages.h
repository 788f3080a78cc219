#pragma once

#include "model/records/domain/design_record.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>

#include <functional>

// The paged reads behind DesignRepository. They join the backend's pages of rows, so they carry
// rows as sent; only the repository calls them, and it hands out records.
namespace pellorin::detail {

// Reads one page of rows: those at offsets `from` to `to`, both included.
using DesignPageReader = std::function<QCoro::Task<QJsonArray>(qint64 from, qint64 to)>;

// Reads pages of `pageSize` rows until one comes back short. Rows are keyed by their "id": when
// rows written meanwhile shift the pages, a row already read on an earlier page is dropped.
QCoro::Task<QJsonArray> readDesignPages(DesignPageReader readPage, int pageSize);

// The issued view of a project's design history rows (each with its `current` row), newest first.
QList<DesignRecord> issuedFromHistory(const QJsonArray &historyNewestFirst);

} // namespace pellorin::detail
