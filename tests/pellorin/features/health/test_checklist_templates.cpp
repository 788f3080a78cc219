// Company checklist templates: reading a sheet's template with the fallbacks to the older design
// sheets, the save's version guard as sent to the backend, and the choice of items to apply.

#include "fake_accounts_backend.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/health/data/checklist_templates_repository.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::health;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Runs ChecklistTemplatesRepository against a fake backend that records its calls and gives
// prepared answers. The small builders make entries and rows, TemplatesFixture decides which rows
// answer which read, and the tests check both the result and the request that produced it. A load
// reads the sheet's own row first and, for certain design sheets, falls back to older sheets whose
// merged result is marked legacy and has no version. A save sends back the version that was read,
// so the two halves depend on each other. The last test covers the choice of entries and needs no
// backend.
QJsonObject templateItem(const QString &kind, const QString &title, const QString &note = {}) {
    QJsonObject entry{{"kind", kind}, {"title", title}};
    if (!note.isEmpty()) {
        entry.insert("note", note);
    }
    return entry;
}

QJsonObject templateRow(const QString &sheet, const QJsonArray &entries) {
    return QJsonObject{{"sheet_key", sheet}, {"entries", entries}};
}

QStringList templateTitles(const QList<QJsonObject> &entries) {
    QStringList titles;
    for (const QJsonObject &entry : entries) {
        // Title and note are joined so that entries with equal titles can be told apart by their
        // note, as in "Plans from zeta".
        titles.append(entry.value("title").toString() + entry.value("note").toString());
    }
    return titles;
}

// A backend whose template rows answer the sheet's own read (`own`) and the older-sheet reads.
struct TemplatesFixture {
    // Must stay above the repository, because members are built in order of declaration and the
    // repository is given this pointer.
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    QJsonArray own;
    QJsonArray others;
    ChecklistTemplatesRepository repository{backend};

    TemplatesFixture() {
        // The lambda holds this and looks at own and others at each call, so a test may replace
        // the rows between two loads. A copied fixture would still answer from the first one's
        // rows.
        backend->answer = [this](const BackendCall &call) -> QJsonValue {
            if (call.kind == QLatin1String("select")) {
                // The two reads are told apart by shape: the sheet's own read has exactly two
                // filters and the second is an equality. Any other select counts as an older-sheet
                // read.
                const bool ownRead = call.query.filters.size() == 2 && call.query.filters.at(1).op == RowFilter::Op::eq;
                return ownRead ? own : others;
            }
            // Calls other than selects answer 7, which save returns as the new version number.
            return QJsonValue(7);
        };
    }
};

class TestChecklistTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownRowIsTheTemplate() {
        TemplatesFixture f;
        f.own = {
            QJsonObject{{"entries", QJsonArray{templateItem("q", "A"), 3, templateItem("q", "B")}}, {"version", 4}}};
        const auto read = waitForTask(f.repository.load("w1", "tender:bid-no-bid"));
        QVERIFY(read && !read->legacy);
        QCOMPARE(read->version, std::optional<qint64>(4));
        QCOMPARE(templateTitles(read->entries), (QStringList{"A", "B"})); // a non-object entry is left out
        // One select in the log means that a sheet with its own row causes no fallback read.
        QCOMPARE(f.backend->log(), QStringList{"select company_checklist_templates"});
        const BackendCall &call = f.backend->calls.first();
        QCOMPARE(FakeAccountsBackend::filterValue(call, "workspace_id").toString(), QStringLiteral("w1"));
        QCOMPARE(FakeAccountsBackend::filterValue(call, "sheet_key").toString(), QStringLiteral("tender:bid-no-bid"));

        f.own = {};
        QVERIFY(!waitForTask(f.repository.load("w1", "tender:bid-no-bid"))); // no fallback for other sheets
        // One call for each load: a missing row of a tender sheet ends the search at once.
        QCOMPARE(f.backend->calls.size(), 2);
    }

    void teamRegisterJoinsTheOlderSheets() {
        TemplatesFixture f;
        f.others = {templateRow("design:team", {templateItem("team", "Architect")}),
                    templateRow("design:deliverable", {templateItem("deliverable", "Plans"), templateItem("x", "Y")})};
        const auto read = waitForTask(f.repository.load("w1", "design:team-register"));
        // own is empty here, so the result comes from the older sheets. It carries no version
        // because no single row stands behind it.
        QVERIFY(read && read->legacy && !read->version);
        // Entries are joined in sheet order, team before deliverable, and kept whatever their
        // kind, as "Y" of kind "x" shows.
        QCOMPARE(templateTitles(read->entries), (QStringList{"Architect", "Plans", "Y"}));
        const BackendCall *older = f.backend->last("select company_checklist_templates");
        QCOMPARE(older->query.filters.at(1).op, RowFilter::Op::in);
        QCOMPARE(older->query.filters.at(1).value, QJsonValue(QJsonArray{"design:team", "design:deliverable"}));

        // Without any older rows the load gives nothing, not an empty legacy template.
        f.others = {};
        QVERIFY(!waitForTask(f.repository.load("w1", "design:team-register")));
    }

    void managementMergesTheDesignSheets() {
        TemplatesFixture f;
        // The rows arrive unsorted and include a sheet of another family, so both the sorting and
        // the filter on "design:" have work to do.
        f.others = {
            templateRow("design:zeta", {templateItem("doc", "Plans", " from zeta"), templateItem("doc", "Last")}),
            templateRow("tender:bid-no-bid", {templateItem("doc", "Not design")}),
            templateRow("design:Alpha", {templateItem("doc", "Plans", " from Alpha"), templateItem("team", "Plans")}),
            templateRow("design:beta", {templateItem("doc", "Specs")}),
        };
        const auto read = waitForTask(f.repository.load("w1", "design:management"));
        QVERIFY(read && read->legacy);
        // Ordinal order: "design:Alpha" < "design:beta" < "design:zeta"; the later duplicate wins in place.
        QCOMPARE(templateTitles(read->entries), (QStringList{"Plans from zeta", "Plans", "Specs", "Last"}));

        // A foreign sheet and a design sheet without entries leave nothing to merge, which counts
        // as no template.
        f.others = {templateRow("tender:bid-no-bid", {templateItem("doc", "Not design")}),
                    templateRow("design:empty", {})};
        QVERIFY(!waitForTask(f.repository.load("w1", "design:management")));
    }

    void saveSendsTheVersionItReplaces_data() {
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("nothing to replace") << false << false << QJsonValue(QJsonValue::Null);
        QTest::newRow("replacing version 3") << true << false << QJsonValue(3);
        // A legacy result belongs to no row of this sheet, so its save goes out as a first save.
        QTest::newRow("a legacy template is not replaced") << true << true << QJsonValue(QJsonValue::Null);
    }
    void saveSendsTheVersionItReplaces() {
        QFETCH(bool, replacing);
        QFETCH(bool, legacy);
        TemplatesFixture f;
        std::optional<CompanyChecklistTemplate> read;
        if (replacing) {
            read = CompanyChecklistTemplate::fromRow({{"entries", QJsonArray{}}, {"version", 3}});
            read->legacy = legacy;
            if (legacy) {
                // Gives the template the shape that load returns for older sheets: legacy set and
                // no version.
                read->version.reset();
            }
        }
        const QList<QJsonObject> entries{templateItem("q", "One"), templateItem("q", "Two")};
        QCOMPARE(waitForTask(f.repository.save("w1", "design:team-register", entries, read)), 7);
        const BackendCall *call = f.backend->last("rpc replace_company_checklist_template");
        QVERIFY(call);
        // An explicit null is required: a key left out would read as undefined, which does not
        // equal null.
        QTEST(call->values.value("p_expected_version"), "expected");
        QCOMPARE(call->values.value("p_entries").toArray().size(), 2);
        QCOMPARE(call->values.value("p_sheet_key").toString(), QStringLiteral("design:team-register"));
    }

    void saveFailuresShowOneMessage_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("lost race") << "race";
        QTest::newRow("version not a whole number") << "version";
        QTest::newRow("answer is not a version") << "answer";
    }
    void saveFailuresShowOneMessage() {
        QFETCH(QString, failure);
        TemplatesFixture f;
        // Version 2.5 stands in for a row whose version cannot be used as a whole number; the
        // other rows start from a valid 2.
        auto read = std::optional(CompanyChecklistTemplate::fromRow({{"version", failure == "version" ? 2.5 : 2}}));
        f.backend->answer = [failure](const BackendCall &) -> QJsonValue {
            if (failure == QLatin1String("race")) {
                // Any exception from the backend will do here. The text is PostgreSQL's code for a
                // serialization failure, and it must not reach the user.
                throw std::runtime_error("40001");
            }
            return QJsonValue("two");
        };
        try {
            waitForTask(f.repository.save("w1", "s", {templateItem("q", "One")}, read));
            QFAIL("the save succeeded");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString::fromUtf8(health::checklist_templates::saveFailedMessage));
        }
        // The unusable version is refused before anything is sent, while the other two failures
        // happen after the call was made.
        QCOMPARE(f.backend->calls.isEmpty(), failure == QLatin1String("version"));
    }

    void manageRightIsTrueOnlyForTrue() {
        TemplatesFixture f;
        f.backend->answer = [](const BackendCall &) { return QJsonValue(true); };
        QVERIFY(waitForTask(f.repository.canManage("w1")));
        QCOMPARE(f.backend->calls.first().values, (QJsonObject{{"p_workspace_id", "w1"}}));
        // The text "true" is no boolean and grants nothing, so an answer of an unexpected type
        // means no right.
        f.backend->answer = [](const BackendCall &) { return QJsonValue("true"); };
        QVERIFY(!waitForTask(f.repository.canManage("w1")));
    }

    void selectionKeepsTheOrderOfChoosing() {
        EntrySelection selection = EntrySelection::all(3);
        QCOMPARE(selection.order(), (QList<int>{0, 1, 2}));
        selection.setChosen(0, false);
        selection.setChosen(0, true); // ticked again: handed over last
        // Unticking leaves 1, 2 and ticking again gives 1, 2, 0, so the picked items are b, c, a.
        QCOMPARE(selection.pick(QStringList{"a", "b", "c"}), (QStringList{"b", "c", "a"}));
        selection.clear();
        QVERIFY(selection.isEmpty());
        selection.setChosen(2, true);
        // Choosing an entry twice must not list it twice, or it would be handed over twice.
        selection.setChosen(2, true);
        selection.selectAll(3); // adds the ones not chosen yet, at the end
        QCOMPARE(selection.order(), (QList<int>{2, 0, 1}));
        QCOMPARE(selection.size(), 3);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestChecklistTemplates)
#include "test_checklist_templates.moc"
