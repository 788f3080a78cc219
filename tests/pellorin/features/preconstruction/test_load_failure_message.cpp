// A failed pipeline load's message follows the error's type and code: a schema still being applied
// asks for a retry, everything else (whatever its text says) names the connection.

#include "features/preconstruction/domain/load_failure_message.h"

#include "backend/errors.h"
#include "core/errors/app_error.h"

#include "test_registry.h"

#include <stdexcept>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Both expected texts are written out here, not taken from the code under test, so a change of
// wording in loadFailureMessage has to be repeated here.
const QString schemaPending =
    QStringLiteral("The Pre-construction database update has not finished applying. Retry in a moment.");
const QString connectionFailed =
    QStringLiteral("Pre-construction records could not be loaded. Check the connection and retry.");

// byCode varies the code inside one error type, and otherErrorTypes varies the type while putting
// a known code in the text.
class TestLoadFailureMessage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void byCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The message is the neutral "refused" for these six codes, so the retry text can come
        // from the code alone.
        for (const char *code : {"PGRST205", "PGRST204", "PGRST202", "42P01", "42703", "42883"})
            QTest::newRow(code) << QString::fromLatin1(code) << QStringLiteral("refused") << schemaPending;
        QTest::newRow("permission refused") << "42501"
                                            << "refused" << connectionFailed;
        // The text mentions a table and the schema cache, yet PGRST301 is not one of the six retry
        // codes, so matching on words would fail this row.
        QTest::newRow("text naming the table is not a code")
            << "PGRST301"
            << "relation intelligence_tenders in the schema cache" << connectionFailed;
    }
    void byCode() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const backend::PostgrestError error(code, message, {}, {}, 400);
        QCOMPARE(preconstruction::loadFailureMessage(error), expected);
    }

    void otherErrorTypes() {
        // Neither of these is a PostgrestError, so 42P01 and PGRST205 are plain text here and must
        // not select the retry message.
        QCOMPARE(preconstruction::loadFailureMessage(AppError(QStringLiteral("42P01 schema cache"))), connectionFailed);
        QCOMPARE(preconstruction::loadFailureMessage(std::runtime_error("PGRST205")), connectionFailed);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLoadFailureMessage)
#include "test_load_failure_message.moc"
