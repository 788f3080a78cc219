// The site app's report pack over the app's container: it prints the diary and survey with the record
// documents the container binds, offers snag lists only once their port is bound, and keeps client
// packs through the backend's store.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/site/data/report_pack_service.h"
#include "model/records/data/site_record_pdfs.h"
#include "site_record_fixtures.h"
#include "state/container.h"
#include "composed_app.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace reportpackdocumentstest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

ProjectActionItem diaryEntry() {
    const QString raised = QStringLiteral("2025-01-31T09:00:00Z");
    return tagged(siteRecord(QStringLiteral("d"), QStringLiteral("Daily site diary"), raised, raised),
                  {QStringLiteral("daily-site-diary")});
}

ProjectActionItem surveyItem() {
    return tagged(siteRecord(QStringLiteral("s"), QStringLiteral("Site survey"), QStringLiteral("2024-05-03T10:00:00Z"),
                             QStringLiteral("2024-05-03T09:00:00Z")),
                  {QStringLiteral("site-survey")});
}

QStringList groupKeys(const QList<CaptureReportGroup> &groups) {
    QStringList keys;
    for (const CaptureReportGroup &group : groups) {
        keys << group.key;
    }
    return keys;
}

QCoro::Task<QByteArray> boundDiaryPdf(QString title) { co_return title.toUtf8(); }

class TestReportPackRecordDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The app's report pack prints with the record documents its container binds; the snag lists are
    // offered only once their port is bound, and the client pack store works through the backend.
    void reportPackUsesTheBoundRecordDocuments() {
        testing::AppContainer container;
        SiteRecordPdfBuilders builders;
        builders.dailySiteDiary = [](QList<ProjectActionItem>, Project, QString title) { return boundDiaryPdf(title); };
        builders.siteSurvey = [](QList<ProjectActionItem>, Project, QList<ProjectActionItem>, QString title) {
            return boundDiaryPdf(QStringLiteral("Survey ") + title);
        };
        bindPort(container, siteRecordPdfBuildersPort, builders);
        const std::shared_ptr<ReportPackServices> services = containerReportPackServices(container, nullptr);
        const QList<ProjectActionItem> records{diaryEntry(), surveyItem(),
                                               siteRecord(QStringLiteral("other"), QStringLiteral("Action"))};
        const QList<SiteCaptureGroup> diary = services->diaryGroups(records);
        QCOMPARE(groupKeys(diary), QStringList{"daily-site-diary-2025-01-31"});
        QCOMPARE(services->diaryTitle(diary.first()), QStringLiteral("Daily Site Diary - 31.01.25"));
        QCOMPARE(groupKeys(services->surveyGroups(records)), QStringList{"site-survey-2024-05-03"});
        QCOMPARE(async::waitForTask(services->diaryPdf(records, siteNotesProject(), QStringLiteral("Diary"))),
                 QByteArray("Diary"));
        QCOMPARE(async::waitForTask(services->surveyPdf({}, siteNotesProject(), records, QStringLiteral("L2"))),
                 QByteArray("Survey L2"));
        // Over a container that binds neither: no snag lists offered; the pack store is the backend's:
        // without a backend client it offers no link and refuses a pack.
        QVERIFY(services->snagGroups(records).isEmpty());
        QVERIFY(!async::waitForTask(services->packsAvailable()));
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(services->createPack({}, "p", "v", "t", "w", "ws")));

        testing::AppContainer bound;
        bindPort(bound, reportPackSnagGroupsPort, ReportPackSnagGroups([](QList<ProjectActionItem> all) {
                     return QList<SiteCaptureGroup>{
                         SiteCaptureGroup{QStringLiteral("snags"), QStringLiteral("Snags"), QDate(2025, 1, 31), all}};
                 }));
        bindPort(bound, clientReportPackStorePort,
                 ClientReportPackStore{[]() -> QCoro::Task<bool> { co_return true; },
                                       [](QList<reports::ClientReportPackFile>, QString, QString, QString, QString,
                                          QString) -> QCoro::Task<QString> { co_return QStringLiteral("token"); }});
        const std::shared_ptr<ReportPackServices> offered = containerReportPackServices(bound, nullptr);
        QCOMPARE(groupKeys(offered->snagGroups(records)), QStringList{"snags"});
        QVERIFY(async::waitForTask(offered->packsAvailable()));
        QCOMPARE(async::waitForTask(offered->createPack({}, "p", "v", "t", "w", "ws")), QStringLiteral("token"));
    }
};

} // namespace reportpackdocumentstest

using reportpackdocumentstest::TestReportPackRecordDocuments;

} // namespace

PELLORIN_TEST_MAIN(TestReportPackRecordDocuments)
#include "test_report_pack_record_documents.moc"
