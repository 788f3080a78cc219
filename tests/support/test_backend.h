#pragma once

// The test backend that the CTest fixture starts, as every live test sees it: whether it runs, its
// address and keys, its outbox (the mails it would have sent), and the accounts the tests make.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QUuid>

namespace pellorin::testing {

struct TestBackend {
    static QUrl url() { return QUrl(qEnvironmentVariable("PELLORIN_BACKEND_URL")); }
    static QString anonKey() { return qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY"); }
    static QByteArray serviceKey() { return qgetenv("PELLORIN_BACKEND_SERVICE_KEY"); }
    // The backend's data folder; its outbox holds the mails it would have sent.
    static QString dataDir() { return qEnvironmentVariable("PELLORIN_LOCALBASE_DATA"); }
    // Whether the program runs under the fixture; see PELLORIN_NEED_TEST_BACKEND for what a live test
    // does otherwise.
    static bool running() { return !url().isEmpty() && !dataDir().isEmpty(); }
    // Whether a missing backend is a fault: scripts/test sets PELLORIN_REQUIRE_TEST_BACKEND=1, so a run
    // whose backend did not start fails instead of passing with its live tests skipped.
    static bool required() { return qEnvironmentVariable("PELLORIN_REQUIRE_TEST_BACKEND") == QLatin1String("1"); }

    // The newest outbox mail to `to`, empty when there is none.
    static QString lastMailTo(const QString &to) {
        QDir outbox(dataDir() + QStringLiteral("/outbox"));
        for (const QString &name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed)) {
            QFile file(outbox.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(file.readAll());
                if (text.startsWith("To: " + to + "\n")) {
                    return text;
                }
            }
        }
        return {};
    }
};

// A fresh address for `who`, never used before.
inline QString uniqueEmail(const QString &who) {
    return who + "." + QUuid::createUuid().toString(QUuid::Id128).left(10) + "@live.example";
}

// The password of every account the live tests make.
inline const QString testPassword = QStringLiteral("correct horse");

} // namespace pellorin::testing

// Ends the calling test function unless the test backend runs: it fails when the run requires the
// backend (TestBackend::required()) and skips otherwise, so a developer running one live test
// program by hand without the fixture still gets a skip. A macro because QFAIL and QSKIP return from
// the function they are written in.
#define PELLORIN_NEED_TEST_BACKEND() \
    do { \
        if (!::pellorin::testing::TestBackend::running()) { \
            if (::pellorin::testing::TestBackend::required()) \
                QFAIL("no test backend, and PELLORIN_REQUIRE_TEST_BACKEND=1 requires one"); \
            QSKIP("no test backend"); \
        } \
    } while (false)
