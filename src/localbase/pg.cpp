#include "pg.h"

#include <libpq-fe.h>

#include <QVarLengthArray>

#include <optional>

#include <poll.h>

namespace localbase {

PgError::PgError(QByteArray state, QString msg, QString det, QString h)
    : std::runtime_error(msg.toStdString()), sqlState(std::move(state)), message(std::move(msg)),
      detail(std::move(det)), hint(std::move(h)) { }

PgResult::PgResult(pg_result *r) : m_r(r) { }
PgResult::PgResult(PgResult &&o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
PgResult &PgResult::operator=(PgResult &&o) noexcept {
    if (this != &o) {
        if (m_r) {
            PQclear(m_r);
        }
        m_r = o.m_r;
        o.m_r = nullptr;
    }
    return *this;
}
PgResult::~PgResult() {
    if (m_r) {
        PQclear(m_r);
    }
}
int PgResult::rows() const { return m_r ? PQntuples(m_r) : 0; }
int PgResult::columns() const { return m_r ? PQnfields(m_r) : 0; }
bool PgResult::isNull(int row, int col) const { return PQgetisnull(m_r, row, col); }
QByteArray PgResult::value(int row, int col) const {
    if (PQgetisnull(m_r, row, col)) {
        return {};
    }
    return QByteArray(PQgetvalue(m_r, row, col), PQgetlength(m_r, row, col));
}
QByteArray PgResult::columnName(int col) const { return QByteArray(PQfname(m_r, col)); }
QByteArrayView PgResult::columnNameView(int col) const { return QByteArrayView(PQfname(m_r, col)); }
unsigned PgResult::columnType(int col) const { return PQftype(m_r, col); }
const char *PgResult::data(int row, int col) const {
    return PQgetisnull(m_r, row, col) ? nullptr : PQgetvalue(m_r, row, col);
}
int PgResult::length(int row, int col) const { return PQgetlength(m_r, row, col); }
qint64 PgResult::affected() const {
    const char *t = m_r ? PQcmdTuples(m_r) : "";
    return *t ? QByteArray(t).toLongLong() : 0;
}

namespace {
// Server notices (NOTICE, WARNING of migrations) are not for the terminal.
void ignoreNotice(void *, const char *) { }
} // namespace

PgConnection::PgConnection(const QByteArray &conninfo) {
    m_c = PQconnectdb(conninfo.constData());
    if (m_c) {
        PQsetNoticeProcessor(m_c, ignoreNotice, nullptr);
    }
}
PgConnection::~PgConnection() {
    if (m_c) {
        PQfinish(m_c);
    }
}
bool PgConnection::ok() const { return m_c && PQstatus(m_c) == CONNECTION_OK; }

bool PgConnection::aliveWhenIdle() const {
    if (!ok()) {
        return false;
    }
    if (PQtransactionStatus(m_c) != PQTRANS_IDLE) {
        return true;
    }
    pollfd p{PQsocket(m_c), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

namespace {
void throwIfFailed(pg_conn *c, pg_result *r) {
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return;
    }
    PgResult holder(r);
    if (!r) {
        throw PgError("08006", QString::fromUtf8(PQerrorMessage(c)).trimmed());
    }
    auto field = [r](int code) { return QString::fromUtf8(PQresultErrorField(r, code)); };
    QByteArray state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state.isEmpty()) {
        state = "08006";
    }
    QString msg = field(PG_DIAG_MESSAGE_PRIMARY);
    if (msg.isEmpty()) {
        msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    }
    throw PgError(state, msg, field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
}
} // namespace

PgResult PgConnection::exec(const QByteArray &sql, const PgParams &params) {
    QVarLengthArray<const char *, 16> values;
    QVarLengthArray<int, 16> lengths;
    values.reserve(params.size());
    for (const auto &p : params) {
        values.push_back(p.isNull() ? nullptr : p.constData());
        lengths.push_back(int(p.size()));
    }
    pg_result *r =
        PQexecParams(m_c, sql.constData(), int(params.size()), nullptr, values.data(), lengths.data(), nullptr, 0);
    throwIfFailed(m_c, r);
    return PgResult(r);
}

PgResult PgConnection::transaction(const QList<QPair<QByteArray, PgParams>> &statements, int want) {
    if (PQenterPipelineMode(m_c) != 1) {
        throw PgError("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
    }
    // Statements up to the sync run in one implicit transaction: settings made local to it end with
    // it, and an error rolls all of it back. Each statement text is prepared once per connection.
    auto sendOne = [this](const QByteArray &sql, const PgParams &params) {
        QVarLengthArray<const char *, 16> values;
        QVarLengthArray<int, 16> lengths;
        for (const auto &p : params) {
            values.push_back(p.isNull() ? nullptr : p.constData());
            lengths.push_back(int(p.size()));
        }
        auto it = m_prepared.constFind(sql);
        if (it == m_prepared.constEnd()) {
            if (m_prepared.size() >= 1000) {
                // Bounded: forget them all (the server side goes with DEALLOCATE ALL).
                if (PQsendQueryParams(m_c, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
                    return false;
                }
                ++m_pendingExtra;
                m_prepared.clear();
            }
            const QByteArray name = "lb" + QByteArray::number(++m_preparedCount);
            if (PQsendPrepare(m_c, name.constData(), sql.constData(), int(params.size()), nullptr) != 1) {
                return false;
            }
            ++m_pendingExtra;
            it = m_prepared.insert(sql, name);
        }
        return PQsendQueryPrepared(m_c, it->constData(), int(params.size()), values.data(), lengths.data(), nullptr,
                                   0) == 1;
    };
    m_pendingExtra = 0;
    QVarLengthArray<int, 4> extraBefore; // results of prepare/deallocate steps sent before each statement
    bool sent = true;
    for (const auto &[sql, params] : statements) {
        const int before = m_pendingExtra;
        sent = sent && sendOne(sql, params);
        extraBefore.append(m_pendingExtra - before);
    }
    sent = sent && PQpipelineSync(m_c) == 1;
    PgResult wanted;
    std::optional<PgError> error;
    if (!sent) {
        error = PgError("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
        error->unsent = true;
    }
    // Results arrive in the order sent: for each statement its prepare steps, then itself.
    QVarLengthArray<int, 8> order; // statement index for each command, -1 for prepare steps
    for (int i = 0; i < statements.size(); ++i) {
        for (int k = 0; k < extraBefore.value(i); ++k) {
            order.append(-1);
        }
        order.append(i);
    }
    int command = 0;
    int failedCommand = -1;
    const int firstStatementEnds = statements.isEmpty() ? 0 : extraBefore.value(0) + 1;
    for (bool done = !sent; !done;) {
        pg_result *r = PQgetResult(m_c);
        if (!r) {
            ++command;
            continue;
        }
        const auto status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            done = true;
        } else if (status == PGRES_FATAL_ERROR) {
            if (order.value(command, -1) == -1)
                m_prepared.clear(); // a failed prepare must be sent again
            if (!error) {
                failedCommand = command;
                try {
                    throwIfFailed(m_c, r);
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
        if (PQstatus(m_c) == CONNECTION_BAD) {
            if (!error) {
                error = PgError("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
            }
            break;
        }
    }
    PQexitPipelineMode(m_c);
    // A server that had closed the connection before our first statement ran (a restart, an
    // administrator) answers that statement with its farewell: none of the others ran either.
    if (error && PQstatus(m_c) == CONNECTION_BAD && failedCommand >= 0 && failedCommand < firstStatementEnds) {
        error->unsent = true;
    }
    if (error) {
        if (error->sqlState != "08006") {
            // Prepared statements of an aborted pipeline may or may not exist: start afresh.
            PQclear(PQexec(m_c, "DEALLOCATE ALL"));
            m_prepared.clear();
        }
        throw *error;
    }
    return wanted;
}

void PgConnection::execScript(const QByteArray &sql) {
    pg_result *r = PQexec(m_c, sql.constData());
    throwIfFailed(m_c, r);
    PQclear(r);
}

void PgConnection::rollback() {
    if (PQtransactionStatus(m_c) != PQTRANS_IDLE) {
        PQclear(PQexec(m_c, "ROLLBACK"));
    }
}

QByteArray quoteIdent(const QString &name) {
    QByteArray out = "\"";
    out += name.toUtf8().replace("\"", "\"\"");
    out += '"';
    return out;
}

} // namespace localbase
