/*
 * Wraps libpq: a connection that runs SQL, results that own their libpq memory, and errors
 * carrying the server's SQLSTATE, detail and hint. Plain calls go through exec or execScript;
 * transaction sends one already prepared statement directly and hands everything else to pipeline,
 * which batches parts and sorts the replies back to their statements. The cache of prepared
 * statements must match what the server session holds, so it is dropped whenever that becomes
 * doubtful. Failures are thrown, except in pipeline, which stores them per part.
 */
#include "pg.h"

#include <libpq-fe.h>

#include <QVarLengthArray>

#include <optional>

#include <poll.h>

namespace localbase {

// The base class is built first, so msg is still intact when it is converted, and is moved from
// only afterwards.
PgError::PgError(QByteArray state, QString msg, QString det, QString h)
    : std::runtime_error(msg.toStdString()), sqlState(std::move(state)), message(std::move(msg)),
      detail(std::move(det)), hint(std::move(h)) { }

PgResult::PgResult(pg_result *r) : m_r(r) { }
// Emptying the source leaves one owner, so PQclear runs once per result.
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
// Unlike rows() and columns(), the cell accessors do not check for an empty holder; call them only
// with a row and column inside those counts.
bool PgResult::isNull(int row, int col) const { return PQgetisnull(m_r, row, col); }
QByteArray PgResult::value(int row, int col) const {
    if (PQgetisnull(m_r, row, col)) {
        // SQL NULL becomes a null QByteArray, while an empty string becomes an empty but non-null
        // one; callers can tell them apart with isNull().
        return {};
    }
    return QByteArray(PQgetvalue(m_r, row, col), PQgetlength(m_r, row, col));
}
QByteArray PgResult::columnName(int col) const { return QByteArray(PQfname(m_r, col)); }
// Points into the result's own memory, as data() does, so neither may be used after this PgResult
// is destroyed or reassigned.
QByteArrayView PgResult::columnNameView(int col) const { return QByteArrayView(PQfname(m_r, col)); }
unsigned PgResult::columnType(int col) const { return PQftype(m_r, col); }
const char *PgResult::data(int row, int col) const {
    return PQgetisnull(m_r, row, col) ? nullptr : PQgetvalue(m_r, row, col);
}
int PgResult::length(int row, int col) const { return PQgetlength(m_r, row, col); }
qint64 PgResult::affected() const {
    const char *t = m_r ? PQcmdTuples(m_r) : "";
    // libpq gives the count as text, "3" after an update of three rows, and an empty string for
    // commands that have no count, which becomes 0.
    return *t ? QByteArray(t).toLongLong() : 0;
}

namespace {
// Server notices (NOTICE, WARNING of migrations) are not for the terminal.
void ignoreNotice(void *, const char *) { }
} // namespace

PgConnection::PgConnection(const QByteArray &conninfo) {
    // Blocks until connected or failed, and does not throw: a failed attempt still yields an
    // object holding the error text, so ok() has to be checked.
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
    // Nothing should arrive on an idle connection, so readable input usually means the server has
    // closed it. The zero timeout makes this a check without waiting; inside a transaction the
    // test is skipped.
    pollfd p{PQsocket(m_c), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

namespace {
// On success r stays with the caller; on failure it is freed here, after its texts have been
// copied into the exception, so callers must not clear it again.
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
    // Errors raised by libpq itself carry no SQLSTATE; they are reported as a connection failure,
    // with the connection's message if the result has none.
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
        // A null QByteArray is sent as SQL NULL, an empty one as an empty string. The pointers
        // borrow from params, which must outlive the call.
        values.push_back(p.isNull() ? nullptr : p.constData());
        lengths.push_back(int(p.size()));
    }
    // Takes a single statement, unlike execScript. Parameter types are left to the server to
    // infer, and values travel as text in both directions.
    pg_result *r =
        PQexecParams(m_c, sql.constData(), int(params.size()), nullptr, values.data(), lengths.data(), nullptr, 0);
    throwIfFailed(m_c, r);
    return PgResult(r);
}

PgResult PgConnection::transaction(std::initializer_list<PgStatement> statements, int want) {
    if (statements.size() == 1 && PQpipelineStatus(m_c) == PQ_PIPELINE_OFF) {
        // One statement prepared before: sent as it is, which is a transaction of its own, without
        // the pipeline's bookkeeping and its extra result.
        const PgStatement &st = *statements.begin();
        const auto it = m_prepared.constFind(*st.sql);
        if (it != m_prepared.constEnd()) {
            QVarLengthArray<const char *, 16> values;
            QVarLengthArray<int, 16> lengths;
            for (const auto &p : *st.params) {
                values.push_back(p.isNull() ? nullptr : p.constData());
                lengths.push_back(int(p.size()));
            }
            pg_result *r = PQexecPrepared(m_c, it->name.constData(), int(st.params->size()), values.data(),
                                          lengths.data(), nullptr, 0);
            const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                return PgResult(r);
            }
            const bool broken = PQstatus(m_c) == CONNECTION_BAD;
            try {
                throwIfFailed(m_c, r);
            } catch (PgError &e) {
                // A server that had closed the connection before the statement ran answers it with
                // its farewell: nothing ran.
                e.unsent = broken;
                // Rethrows the same object, so the flag set on the reference reaches the caller.
                throw;
            }
            throw PgError("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
        }
    }
    // All statements form one part, so they commit or roll back together. want is the index of the
    // statement whose result is returned and must be within the list.
    PgPart part;
    part.statements.append(statements.begin(), qsizetype(statements.size()));
    std::vector<PgOutcome> out = pipeline(std::span(&part, 1));
    if (out[0].error) {
        throw *out[0].error;
    }
    return std::move(out[0].results[size_t(want)]);
}

std::vector<PgOutcome> PgConnection::pipeline(std::span<const PgPart> parts) {
    std::vector<PgOutcome> outcomes(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        // Sized up front so that replies can be stored by index; a statement that never ran keeps
        // an empty result with 0 rows.
        outcomes[p].results.resize(size_t(parts[p].statements.size()));
    }
    if (parts.empty()) {
        return outcomes;
    }
    if (PQenterPipelineMode(m_c) != 1) {
        PgError e("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
        e.unsent = true;
        for (auto &o : outcomes) {
            o.error = e;
        }
        return outcomes;
    }
    // Statements up to a sync run in one implicit transaction: settings made local to it end with
    // it, and an error rolls all of it back. Each statement text is prepared once per connection; one
    // prepared by an earlier part of this pipeline is sent unprepared by the later ones, which must
    // not depend on a part that may fail before its prepare step runs.
    const qint64 firstNew = m_preparedCount + 1;
    qint64 partNew = firstNew;
    auto sendOne = [this, firstNew, &partNew](const PgStatement &st) {
        const QByteArray &sql = *st.sql;
        const PgParams &params = *st.params;
        QVarLengthArray<const char *, 16> values;
        QVarLengthArray<int, 16> lengths;
        for (const auto &p : params) {
            values.push_back(p.isNull() ? nullptr : p.constData());
            lengths.push_back(int(p.size()));
        }
        auto it = m_prepared.constFind(sql);
        // With 7 statements prepared so far, firstNew is 8. If part 0 prepares lb8 and lb9, part 1
        // starts with partNew 10: serial 8 falls in between and goes unprepared, while lb5 or part
        // 1's own lb10 is used by name.
        if (it != m_prepared.constEnd() && it->serial >= firstNew && it->serial < partNew) {
            return PQsendQueryParams(m_c, sql.constData(), int(params.size()), nullptr, values.data(), lengths.data(),
                                     nullptr, 0) == 1;
        }
        if (it == m_prepared.constEnd()) {
            if (m_prepared.size() >= 1000) {
                // Bounded: forget them all (the server side goes with DEALLOCATE ALL).
                if (PQsendQueryParams(m_c, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
                    return false;
                }
                ++m_pendingExtra;
                m_prepared.clear();
            }
            // The counter is not reset when the cache is cleared, so a name is not reused on this
            // connection.
            const qint64 serial = ++m_preparedCount;
            const QByteArray name = "lb" + QByteArray::number(serial);
            if (PQsendPrepare(m_c, name.constData(), sql.constData(), int(params.size()), nullptr) != 1) {
                return false;
            }
            ++m_pendingExtra;
            it = m_prepared.insert(sql, {name, serial});
        }
        return PQsendQueryPrepared(m_c, it->name.constData(), int(params.size()), values.data(), lengths.data(),
                                   nullptr, 0) == 1;
    };
    // Results arrive in the order sent: for each statement its prepare steps, then itself; a sync
    // ends each part.
    struct Command {
        int part;
        int statement;
        bool step; // a prepare step sent before the statement
    };
    QVarLengthArray<Command, 16> order;
    bool sent = true;
    for (int p = 0; p < int(parts.size()) && sent; ++p) {
        const PgPart &part = parts[size_t(p)];
        partNew = m_preparedCount + 1;
        for (int i = 0; i < part.statements.size() && sent; ++i) {
            // sendOne counts here the extra commands it queued, so that order gets one entry for
            // each reply to come. A new statement followed by a known one gives step, statement,
            // statement.
            m_pendingExtra = 0;
            sent = sendOne(part.statements[i]);
            for (int k = 0; k < m_pendingExtra; ++k) {
                order.append({p, i, true});
            }
            order.append({p, i, false});
        }
        sent = sent && PQpipelineSync(m_c) == 1;
    }
    std::optional<PgError> broken;
    if (!sent) {
        broken = PgError("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
    }
    int firstStatementEnds = 0; // commands up to the first statement of the first part
    while (firstStatementEnds < order.size() && order[firstStatementEnds].step) {
        ++firstStatementEnds;
    }
    // Counts the statement itself too: with one prepare step before it the value is 2, covering
    // commands 0 and 1.
    ++firstStatementEnds;
    int command = 0;
    int syncs = 0;
    int failedCommand = -1;
    bool anyError = false;
    for (bool done = !sent; !done;) {
        pg_result *r = PQgetResult(m_c);
        if (!r) {
            // A null ends the replies of one command, so it moves on to the next entry of order. A
            // sync reply has no such null and is counted in syncs instead.
            ++command;
            continue;
        }
        const auto status = PQresultStatus(r);
        const Command at = command < order.size() ? order[command] : Command{syncs, -1, true};
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            done = ++syncs == int(parts.size());
        } else if (status == PGRES_FATAL_ERROR) {
            anyError = true;
            if (at.step) {
                m_prepared.clear(); // a failed prepare must be sent again
            }
            // Only the earliest failure matters for deciding below whether anything ran.
            if (failedCommand < 0) {
                failedCommand = command;
            }
            PgOutcome &o = outcomes[size_t(std::min<int>(at.part, int(parts.size()) - 1))];
            if (!o.error) {
                o.failedStatement = at.statement;
                try {
                    throwIfFailed(m_c, r);
                } catch (const PgError &e) {
                    o.error = e;
                }
            } else {
                PQclear(r);
            }
        } else if (status != PGRES_PIPELINE_ABORTED && !at.step) {
            outcomes[size_t(at.part)].results[size_t(at.statement)] = PgResult(r);
        } else {
            PQclear(r);
        }
        if (PQstatus(m_c) == CONNECTION_BAD) {
            broken = PgError("08006", QString::fromUtf8(PQerrorMessage(m_c)).trimmed());
            break;
        }
    }
    PQexitPipelineMode(m_c);
    if (broken) {
        // A server that had closed the connection before our first statement ran (a restart, an
        // administrator) answers that statement with its farewell: none of the others ran either.
        const bool unsent = !sent || (failedCommand >= 0 && failedCommand < firstStatementEnds);
        for (size_t p = 0; p < outcomes.size(); ++p) {
            PgOutcome &o = outcomes[p];
            // Parts whose sync arrived have finished and keep their outcome. If the connection
            // breaks after 1 of 3 syncs, parts 1 and 2 get the error unless they already have
            // their own.
            if (int(p) >= syncs && !o.error) {
                o.error = broken;
            }
            if (unsent && o.error) {
                o.error->unsent = true;
            }
        }
        return outcomes;
    }
    if (anyError) {
        // Prepared statements of an aborted part may or may not exist: start afresh.
        PQclear(PQexec(m_c, "DEALLOCATE ALL"));
        m_prepared.clear();
    }
    return outcomes;
}

void PgConnection::execScript(const QByteArray &sql) {
    // The simple query protocol accepts several statements in one string; only the last result is
    // returned, and an error stops the script there.
    pg_result *r = PQexec(m_c, sql.constData());
    throwIfFailed(m_c, r);
    PQclear(r);
}

void PgConnection::rollback() {
    // Does nothing when no transaction is open, and ignores a failing ROLLBACK so the caller can
    // still report its original error.
    if (PQtransactionStatus(m_c) != PQTRANS_IDLE) {
        PQclear(PQexec(m_c, "ROLLBACK"));
    }
}

// Doubling inner quotes keeps the name a single identifier: a"b becomes "a""b". Quoting also makes
// it case-sensitive.
QByteArray quoteIdent(const QString &name) {
    QByteArray out = "\"";
    out += name.toUtf8().replace("\"", "\"\"");
    out += '"';
    return out;
}

} // namespace localbase
