// Reading the design register page by page, the issued view worked out from the history, and when
// a permission answer counts.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "design_test_types.h"
#include "model/records/data/design_providers.h"
#include "model/records/data/design_pages.h"
#include "model/records/data/design_repository.h"

#include "event_turns.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include "test_registry.h"

#include <QCoroSignal>

using namespace pellorin;

namespace {

// Smallest row the fakes hand out. It has no status, which historyRow adds when a test needs one,
// and the project is p-1 whatever id is given.
QJsonObject pagedRow(const QString &id) {
    return QJsonObject{{"id", id}, {"project_id", "p-1"}, {"title", "Sheet " + id}, {"kind", "deliverable"}};
}

// Serves a fixed table of ids a page at a time and remembers the ranges asked for; `shiftAfterFirst`
// rows are written at the head of the table once the first page has been served.
struct FakeDesignPages {
    QStringList table;
    int shiftAfterFirst = 0;
    // Each inclusive from-to range in the order requested. Its size also tells the reader which
    // request is the first.
    QList<QPair<qint64, qint64>> asked;

    // The returned reader keeps a pointer to this object, so the fake must stay alive until the
    // whole paged read has finished.
    detail::DesignPageReader reader() {
        return [this](qint64 from, qint64 to) -> QCoro::Task<QJsonArray> {
            asked << qMakePair(from, to);
            QJsonArray page;
            // Both ends are included, so 0 to 499 is 500 rows. A range that runs past the table
            // gives a short page, and one that starts past it gives an empty page.
            for (qint64 i = from; i <= to && i < table.size(); ++i) {
                page.append(pagedRow(table.at(i)));
            }
            // The range was recorded above, so a size of 1 means the first request. Its page is
            // already built at this point: the new rows move what later ranges see, not what this
            // page holds.
            if (asked.size() == 1) {
                for (int n = 0; n < shiftAfterFirst; ++n) {
                    table.prepend(QString("new-%1").arg(n));
                }
            }
            co_return page;
        };
    }
};

QJsonObject historyRow(const QString &id, const QString &status) {
    QJsonObject current = pagedRow(id);
    current.insert("status", status);
    return QJsonObject{{"current", current}};
}

// A deletion carries only the id and the deleted flag, with no status or title, so a reader of the
// history has to handle it before expecting a full record.
QJsonObject deletionRow(const QString &id) {
    return QJsonObject{{"current", QJsonObject{{"id", id}, {"deleted", true}}}};
}

// A QObject of its own because the held read waits on a signal.
class ReadGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Counts the register reads; a read can be held open until the test releases it.
class CountingDesignRepository : public DesignRepository {
public:
    CountingDesignRepository() : DesignRepository(nullptr) { }
    int reads = 0;
    bool hold = false;
    ReadGate gate;

    // Counted before the wait, so a read that is still held already shows in the total. The row id
    // comes from the argument: p-1 gives p-1-record, which shows that the project id reached the
    // repository.
    QCoro::Task<QList<DesignRecord>> records(QString projectId) override {
        ++reads;
        if (hold) {
            // Only an emission made after this point resumes the read, so a test must see the
            // count rise before it releases the gate.
            co_await qCoro(&gate, &ReadGate::released);
        }
        co_return QList<DesignRecord>{DesignRecord::fromJson(pagedRow(projectId + "-record"))};
    }
    QCoro::Task<bool> canApprove(QString) override { co_return true; }
};

class TestDesignRepositoryReads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A full page cannot tell whether more rows follow, so one more request is needed. With pages
    // of 500 the requests are rows / 500 + 1 in whole numbers: 499 gives 1, 500 and 501 give 2,
    // 1000 gives 3.
    void pagesUntilAShortOne_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("requests");
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("one short page") << 499 << 1;
        QTest::newRow("exactly one full page") << 500 << 2;
        QTest::newRow("one over") << 501 << 2;
        QTest::newRow("two full pages") << 1000 << 3;
    }
    void pagesUntilAShortOne() {
        QFETCH(int, rows);
        QFETCH(int, requests);
        FakeDesignPages pages;
        for (int i = 0; i < rows; ++i) {
            pages.table << QString::number(i);
        }
        const QJsonArray read = async::waitForTask(detail::readDesignPages(pages.reader(), 500));
        QCOMPARE(read.size(), rows);
        QCOMPARE(pages.asked.size(), requests);
        QCOMPARE(pages.asked.first(), qMakePair(qint64(0), qint64(499)));
        if (requests > 1) {
            QCOMPARE(pages.asked.at(1), qMakePair(qint64(500), qint64(999)));
        }
    }

    // With pages of three, the first read gives r0 to r2. Two new rows then push everything down
    // by two, so range 3 to 5 gives r1, r2 and r3, and range 6 to 8 gives r4 to r6. The new rows
    // sit at 0 and 1, behind the read position, and are not in the result.
    void rowsShiftedOntoTheNextPageAreKeptOnce() {
        FakeDesignPages pages;
        for (int i = 0; i < 7; ++i) {
            pages.table << QString("r%1").arg(i);
        }
        pages.shiftAfterFirst = 2; // two rows written while the first page was read
        const QJsonArray read = async::waitForTask(detail::readDesignPages(pages.reader(), 3));
        QStringList ids;
        for (const QJsonValue &row : read) {
            ids << row["id"].toString();
        }
        // r1 and r2 come round again on the second page and are dropped there.
        QCOMPARE(ids, (QStringList{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    }

    void issuedView_data() {
        QTest::addColumn<QJsonArray>("history"); // newest change first
        QTest::addColumn<QStringList>("listed");
        // Later work on the record does not take it off the list. The entry comes from the older
        // issued row, not from the newest one, whose status is revise.
        QTest::newRow("reopened after issue")
            << QJsonArray{historyRow("a", "revise"), historyRow("a", "issued"), historyRow("a", "open")}
            << QStringList{"a"};
        QTest::newRow("withdrawn after issue")
            << QJsonArray{historyRow("a", "withdrawn"), historyRow("a", "issued")} << QStringList{};
        QTest::newRow("deleted after issue")
            << QJsonArray{deletionRow("a"), historyRow("a", "issued")} << QStringList{};
        // Going from newest to oldest, a is met first and its older issue adds no second entry, so
        // the order follows the newest issue of each record.
        QTest::newRow("issued twice: the newest state")
            << QJsonArray{historyRow("a", "issued"), historyRow("b", "issued"), historyRow("a", "issued")}
            << QStringList{"a", "b"};
        QTest::newRow("never issued") << QJsonArray{historyRow("a", "approved"), historyRow("a", "open")}
                                      << QStringList{};
        // The withdrawal is older than the newest issue and so no longer counts. Compare the
        // withdrawn case above, where it is the newest change.
        QTest::newRow("issued, withdrawn, issued again")
            << QJsonArray{historyRow("a", "issued"), historyRow("a", "withdrawn"), historyRow("a", "issued")}
            << QStringList{"a"};
    }
    void issuedView() {
        QFETCH(QJsonArray, history);
        QFETCH(QStringList, listed);
        QStringList ids;
        for (const DesignRecord &record : detail::issuedFromHistory(history)) {
            // Holds for the reopened case as well: what is returned is the record as it was
            // issued, not as it stands now.
            QCOMPARE(record.status, DesignRecordStatus::issued);
            ids << record.id;
        }
        QCOMPARE(ids, listed);
    }

    void permissionCountsOnlyWhenLoadedAsTrue() {
        using Answer = state::AsyncValue<bool>;
        QVERIFY(permissionGranted(Answer::data(true)));
        QVERIFY(!permissionGranted(Answer::data(false)));
        QVERIFY(!permissionGranted(Answer::loading()));
        QVERIFY(!permissionGranted(Answer::error(std::make_exception_ptr(std::runtime_error("offline")))));
        // A failed re-check withdraws an earlier yes.
        QVERIFY(!permissionGranted(Answer::error(std::make_exception_ptr(std::runtime_error("offline")))
                                       .withPreviousData(Answer::data(true))));
    }

    // The provider's reads are followed through the repository's counter: one on the first load,
    // one for each pulse that finds it idle, and none for a pulse that arrives during a read.
    void registerReadsAgainOnEveryPulse() {
        auto repository = std::make_shared<CountingDesignRepository>();
        state::ProviderContainer container;
        container.overrideProvider(
            designRepositoryProvider,
            state::Provider<std::shared_ptr<DesignRepository>>{
                [repository](state::Ref &) -> std::shared_ptr<DesignRepository> { return repository; }});
        const auto records = designRecordsProvider(QStringLiteral("p-1"));
        auto listening = container.listen(records, [](const auto &) {});
        QCOMPARE(async::waitForTask(container.future(records)).first().id, QString("p-1-record"));
        QCOMPARE(repository->reads, 1);

        state::updateState(container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
        // The new read may start only after some turns of the event loop, so the count is polled.
        QTRY_COMPARE(repository->reads, 2);

        // A pulse while a read is under way does not start another.
        repository->hold = true;
        state::updateState(container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
        // Waiting for 3 proves that the third read has begun and is held at the gate before the
        // next pulse is sent.
        QTRY_COMPARE(repository->reads, 3);
        state::updateState(container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
        // A plain comparison straight after the pulse would pass even if another read were merely
        // queued. Running the queued work first gives such a read the chance to be counted.
        pellorin::testing::runQueuedWork();
        QCOMPARE(repository->reads, 3);
        Q_EMIT repository->gate.released();
        QCOMPARE(async::waitForTask(container.future(records)).size(), 1);
        // Checked again after the held read has finished, so the pulse that came during it has not
        // been saved up as a fourth read.
        QCOMPARE(repository->reads, 3);

        const auto approve = designApproveProvider(QStringLiteral("p-1"));
        auto listeningApprove = container.listen(approve, [](const auto &) {});
        // The answer must be waited for before it is read below, since a loading answer counts as
        // no permission.
        QVERIFY(async::waitForTask(container.future(approve)));
        QVERIFY(permissionGranted(container.read(approve)));
    }

    // Status names are matched by case: "Issued" is not "issued". The whole read fails, so a row
    // that cannot be understood is not silently left out of the view.
    void unreadableHistoryFailsTheRead() {
        const QJsonArray history{historyRow("a", "Issued")};
        QVERIFY_THROWS_EXCEPTION(RowTypeError, detail::issuedFromHistory(history));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDesignRepositoryReads)
#include "test_design_repository.moc"
