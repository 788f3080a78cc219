// A register section's checklist entries as the company templates store them, and the items a
// template gives back as entries: what survives the trip and what a stored item may lack.

#include "features/project_records/domain/checklist_template_items.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_records;
using project_records::ChecklistEntry;

// Test data columns look their type up in Qt's metatype system, so the list of entries has to be
// known there before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<ChecklistEntry>)

namespace {

QString templateEntryText(const ChecklistEntry &entry) {
    return entry.key + QLatin1Char('|') + entry.title + QLatin1Char('|') +
           entry.category.value_or(QStringLiteral("<none>"));
}

QStringList templateEntryTexts(const QList<ChecklistEntry> &entries) {
    QStringList texts;
    for (const ChecklistEntry &entry : entries) {
        texts << templateEntryText(entry);
    }
    return texts;
}

// JSON that does not parse gives an empty object rather than a failure, so a typo in a row's text
// would read like an item with every field missing.
QJsonObject storedTemplateItem(const char *json) { return QJsonDocument::fromJson(json).object(); }

class TestChecklistTemplateItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesGoThereAndBack_data() {
        QTest::addColumn<QList<ChecklistEntry>>("entries");
        QTest::addColumn<QStringList>("back");
        QTest::newRow("none") << QList<ChecklistEntry>() << QStringList();
        QTest::newRow("with categories, in order")
            << QList<ChecklistEntry>{{QStringLiteral("k2"), QStringLiteral("Scaffold tag"), QStringLiteral("Safety")},
                                     {QStringLiteral("k1"), QStringLiteral("Permit"), QStringLiteral("Access")}}
            << QStringList{QStringLiteral("k2|Scaffold tag|Safety"), QStringLiteral("k1|Permit|Access")};
        // The template keeps an empty text for a missing category: it comes back empty, not missing.
        QTest::newRow("without a category")
            << QList<ChecklistEntry>{{QStringLiteral("k1"), QStringLiteral("Permit"), std::nullopt}}
            << QStringList{QStringLiteral("k1|Permit|")};
    }
    // Checks the stored form between the two conversions as well as the final entries, so a
    // mistake that one direction makes and the other undoes still shows.
    void entriesGoThereAndBack() {
        QFETCH(QList<ChecklistEntry>, entries);
        QFETCH(QStringList, back);
        const QList<QJsonObject> items = project_records::checklistTemplateItems(entries);
        QCOMPARE(items.size(), entries.size());
        for (const QJsonObject &stored : items) {
            // QJsonObject gives its keys sorted, so the expected names are in alphabetical order.
            // The whole list is compared: an extra stored field fails just as a missing one does.
            QCOMPARE(stored.keys(),
                     (QStringList{QStringLiteral("category"), QStringLiteral("key"), QStringLiteral("title")}));
            // A null category would still pass the key check above. It has to be text even for the
            // entry without one, which is why that row comes back as "k1|Permit|".
            QVERIFY(stored.value(QStringLiteral("category")).isString());
        }
        QCOMPARE(templateEntryTexts(project_records::checklistEntriesOfTemplateItems(items)), back);
    }

    void storedItemsReadAsEntries_data() {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QString>("entry");
        QTest::newRow("complete") << storedTemplateItem(R"({"key":"k1","title":"Permit","category":"Access"})")
                                  << QStringLiteral("k1|Permit|Access");
        QTest::newRow("no category") << storedTemplateItem(R"({"key":"k1","title":"Permit"})")
                                     << QStringLiteral("k1|Permit|<none>");
        QTest::newRow("null category") << storedTemplateItem(R"({"key":"k1","title":"Permit","category":null})")
                                       << QStringLiteral("k1|Permit|<none>");
        // A number is not turned into the text "3"; it counts as no category at all.
        QTest::newRow("category not text") << storedTemplateItem(R"({"key":"k1","title":"Permit","category":3})")
                                           << QStringLiteral("k1|Permit|<none>");
        // An item without key and title is kept as an entry with empty texts, not dropped, and its
        // category still comes through.
        QTest::newRow("key and title missing")
            << storedTemplateItem(R"({"category":"Access"})") << QStringLiteral("||Access");
    }
    void storedItemsReadAsEntries() {
        QFETCH(QJsonObject, stored);
        QFETCH(QString, entry);
        // Comparing against a one-element list also catches an item that was skipped or read
        // twice.
        QCOMPARE(templateEntryTexts(project_records::checklistEntriesOfTemplateItems({stored})), QStringList{entry});
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestChecklistTemplateItems)
#include "test_checklist_template_items.moc"
