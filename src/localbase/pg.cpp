#include "pg.h"

#include <libpq-fe.h>

#include <optional>

namespace localbase {

PgError::PgError(QByteArray state, QString msg, QString det, QString h)
    : std::runtime_error(msg.toStdString()), sqlState(std::move(state)), message(std::move(msg)),
      detail(std::move(det)), hint(std::move(h)) {}

PgResult::PgResult(pg_result *r) : r_(r) {}
PgResult::PgResult(PgResult &&o) noexcept : r_(o.r_) { o.r_ = nullptr; }
PgResult &PgResult::operator=(PgResult &&o) noexcept {
    if (this != &o) {
        if (r_) PQclear(r_);
        r_ = o.r_;
        o.r_ = nullptr;
    }
    return *this;
}
PgResult::~PgResult() {
    if (r_) PQclear(r_);
}
int PgResult::rows() const { return r_ ? PQntuples(r_) : 0; }
int PgResult::columns() const { return r_ ? PQnfields(r_) : 0; }
bool PgResult::isNull(int row, int col) const { return PQgetisnull(r_, row, col); }
QByteArray PgResult::value(int row, int col) const {
    if (PQgetisnull(r_, row, col)) return {};
    return QByteArray(PQgetvalue(r_, row, col), PQgetlength(r_, row, col));
}
QByteArray PgResult::columnName(int col) const { return QByteArray(PQfname(r_, col)); }
qint64 PgResult::affected() const {
    const char *t = r_ ? PQcmdTuples(r_) : "";
    return *t ? QByteArray(t).toLongLong() : 0;
}

namespace {
// Server notices (NOTICE, WARNING of migrations) are not for the terminal.
void ignoreNotice(void *, const char *) {}
} // namespace

PgConnection::PgConnection(const QByteArray &conninfo) {
    c_ = PQconnectdb(conninfo.constData());
    if (c_) PQsetNoticeProcessor(c_, ignoreNotice, nullptr);
}
PgConnection::~PgConnection() {
    if (c_) PQfinish(c_);
}
bool PgConnection::ok() const { return c_ && PQstatus(c_) == CONNECTION_OK; }

namespace {
void throwIfFailed(pg_conn *c, pg_result *r) {
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    PgResult holder(r);
    if (!r) throw PgError("08006", QString::fromUtf8(PQerrorMessage(c)).trimmed());
    auto field = [r](int code) { return QString::fromUtf8(PQresultErrorField(r, code)); };
    QByteArray state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state.isEmpty()) state = "08006";
    QString msg = field(PG_DIAG_MESSAGE_PRIMARY);
    if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    throw PgError(state, msg, field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
}
} // namespace

PgResult PgConnection::exec(const QByteArray &sql, const PgParams &params) {
    std::vector<const char *> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const auto &p : params) {
        values.push_back(p.isNull() ? nullptr : p.constData());
        lengths.push_back(int(p.size()));
    }
    pg_result *r = PQexecParams(c_, sql.constData(), int(params.size()), nullptr, values.data(),
                                lengths.data(), nullptr, 0);
    throwIfFailed(c_, r);
    return PgResult(r);
}

PgResult PgConnection::transaction(const QList<QPair<QByteArray, PgParams>> &statements, int want) {
    if (PQenterPipelineMode(c_) != 1) throw PgError("08006", QString::fromUtf8(PQerrorMessage(c_)).trimmed());
    // Statements up to the sync run in one implicit transaction: settings made local to it end with
    // it, and an error rolls all of it back. Each statement text is prepared once per connection.
    auto sendOne = [this](const QByteArray &sql, const PgParams &params) {
        std::vector<const char *> values;
        std::vector<int> lengths;
        for (const auto &p : params) {
            values.push_back(p.isNull() ? nullptr : p.constData());
            lengths.push_back(int(p.size()));
        }
        auto it = prepared_.constFind(sql);
        if (it == prepared_.constEnd()) {
            if (prepared_.size() >= 1000) {
                // Bounded: forget them all (the server side goes with DEALLOCATE ALL).
                if (PQsendQueryParams(c_, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
                ++pendingExtra_;
                prepared_.clear();
            }
            const QByteArray name = "lb" + QByteArray::number(++preparedCount_);
            if (PQsendPrepare(c_, name.constData(), sql.constData(), int(params.size()), nullptr) != 1) return false;
            ++pendingExtra_;
            it = prepared_.insert(sql, name);
        }
        return PQsendQueryPrepared(c_, it->constData(), int(params.size()), values.data(), lengths.data(), nullptr, 0) == 1;
    };
    pendingExtra_ = 0;
    QList<int> extraBefore; // results of prepare/deallocate steps sent before each statement
    bool sent = true;
    for (const auto &[sql, params] : statements) {
        const int before = pendingExtra_;
        sent = sent && sendOne(sql, params);
        extraBefore.append(pendingExtra_ - before);
    }
    sent = sent && PQpipelineSync(c_) == 1;
    PgResult wanted;
    std::optional<PgError> error;
    if (!sent) error = PgError("08006", QString::fromUtf8(PQerrorMessage(c_)).trimmed());
    // Results arrive in the order sent: for each statement its prepare steps, then itself.
    QList<int> order; // statement index for each command, -1 for prepare steps
    for (int i = 0; i < statements.size(); ++i) {
        for (int k = 0; k < extraBefore.value(i); ++k) order.append(-1);
        order.append(i);
    }
    int command = 0;
    for (bool done = !sent; !done;) {
        pg_result *r = PQgetResult(c_);
        if (!r) {
            ++command;
            continue;
        }
        const auto status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            done = true;
        } else if (status == PGRES_FATAL_ERROR) {
            if (order.value(command, -1) == -1) prepared_.clear(); // a failed prepare must be sent again
            if (!error) {
                try {
                    throwIfFailed(c_, r);
                } catch (const PgError &e) {
                    error = e;
                }
            } else {
                PQclear(r);
            }
        } else if (status != PGRES_PIPELINE_ABORTED && order.value(command, -1) == want) {
            wanted = PgResult(r);
        } else {
            PQclear(r);
        }
        if (PQstatus(c_) == CONNECTION_BAD) {
            if (!error) error = PgError("08006", QString::fromUtf8(PQerrorMessage(c_)).trimmed());
            break;
        }
    }
    PQexitPipelineMode(c_);
    if (error) {
        if (error->sqlState != "08006") {
            // Prepared statements of an aborted pipeline may or may not exist: start afresh.
            PQclear(PQexec(c_, "DEALLOCATE ALL"));
            prepared_.clear();
        }
        throw *error;
    }
    return wanted;
}

void PgConnection::execScript(const QByteArray &sql) {
    pg_result *r = PQexec(c_, sql.constData());
    throwIfFailed(c_, r);
    PQclear(r);
}

void PgConnection::rollback() {
    if (PQtransactionStatus(c_) != PQTRANS_IDLE) PQclear(PQexec(c_, "ROLLBACK"));
}

QByteArray quoteIdent(const QString &name) {
    QByteArray out = "\"";
    out += name.toUtf8().replace("\"", "\"\"");
    out += '"';
    return out;
}

} // namespace localbase
