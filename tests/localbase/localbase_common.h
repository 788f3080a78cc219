#pragma once
// What the localbase tests share: two members, a name with quotes, the query encoding and tokens by role.

#include "cluster.h"
#include "test_client.h"

#include <QJsonArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace lbtest {

inline const QString userA = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");
inline const QString userB = QStringLiteral("bbbbbbbb-0000-4000-8000-00000000000b");
inline const QString obrien = QStringLiteral("O'Brien; drop");

inline QString enc(const QString &s) { return QString::fromUtf8(QUrl::toPercentEncoding(s, "=&(),.*:!>-{}")); }

inline QList<qint64> ids(const QJsonArray &a) {
    QList<qint64> out;
    for (const auto &v : a)
        out.append(v.toObject().value("id").toInteger());
    return out;
}

// "anon": only the public key; "service": the service key; "A"/"B": a member's token.
inline QByteArray tokenFor(const TestClient &c, const QString &who) {
    if (who == "anon")
        return {};
    if (who == "service")
        return c.serviceKey;
    return c.userToken(who == "A" ? userA : userB);
}

// Runs a script in the test backend's database as its superuser, as a cascade from another table
// would delete object rows; `value` is given to it as the psql variable "value" (read as :'value').
// Answers psql's error output, empty when it succeeded.
inline QString runSql(const TestClient &c, const QByteArray &script, const QString &value) {
    QProcess psql;
    const QString bin = localbase::pgBinDir() + "/psql";
    const QStringList args{"-h", c.dataDir + "/run", "-U", "postgres",      "-d", "postgres",
                           "-v", "ON_ERROR_STOP=1",  "-v", "value=" + value};
    if (localbase::runningAsRoot()) {
        psql.start("runuser", QStringList{"-u", "postgres", "--", bin} + args);
    } else {
        psql.start(bin, args);
    }
    psql.write(script);
    psql.closeWriteChannel();
    if (!psql.waitForFinished(30000)) {
        return QStringLiteral("psql did not finish");
    }
    return psql.exitCode() == 0 ? QString() : QString::fromUtf8(psql.readAllStandardError()) + " ";
}

} // namespace lbtest
