#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin::backend {

// Each row's raw columns: the column's name and its value's JSON text as the body held it.
using RawColumns = QHash<QString, QByteArray>;

// A table answer (an array of rows, or one object) read with the named columns of every row left as
// their JSON text: `data` is the answer as parseJsonNow gives it with those columns null, `rows` the
// cut-out texts, one entry per item of the array (empty for an item that is no object) or one for
// an object answer. Any other answer is decoded as it is, with no rows.
struct BodyWithRawColumns {
    QJsonValue data;
    QList<RawColumns> rows;
};

// Throws what parseJsonNow throws for a body that is not JSON. A body the quick cut cannot take is
// parsed whole and the columns' texts are written from Qt's values, so the answer is the same.
BodyWithRawColumns parseWithRawColumnsNow(const QByteArray &body, const QStringList &columns);
// The same; a large body on a worker thread, the result delivered on the caller's thread.
QCoro::Task<BodyWithRawColumns> parseWithRawColumns(QByteArray body, QStringList columns);

} // namespace pellorin::backend
