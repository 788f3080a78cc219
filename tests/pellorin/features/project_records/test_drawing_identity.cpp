// Which drawing a snag or survey item's drawing id names: the drawing's stored id, the id it was
// created under offline, or, where accepted, its display reference.

#include "model/records/domain/drawing_identity.h"
#include "record_fixtures.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace drawingidtest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// A stored drawing created offline as "mobile-project-drawing-1": the backend gave it "row-7".
ProjectActionItem storedOfflineDrawing() {
    // One drawing gets three different names here: stored id "row-7", creation id
    // "mobile-project-drawing-1" inside the last tag, and display reference "DRG-002". Because no
    // two are alike, a match shows which of them the lookup went by.
    return withTags(record(QStringLiteral("row-7"), QStringLiteral("Project drawing"), QStringLiteral("DRG-002")),
                    {QStringLiteral("mobile"), QStringLiteral("project-drawing"),
                     QStringLiteral("offline-write:create:mobile-project-drawing-1")});
}

// The two pointers are set independently, so a test can give either, both or neither. A missing
// metaId adds no journal entry at all, while a blank one would still add an entry. A metaType
// other than "snag-meta" plants the id in an entry of another kind.
ProjectActionItem snagPinnedBy(const std::optional<QString> &linked, const std::optional<QString> &metaId,
                               const QString &metaType = QStringLiteral("snag-meta")) {
    ProjectActionItem snag = withTags(record(QStringLiteral("snag-1"), QStringLiteral("Snag")),
                                      {QStringLiteral("mobile"), QStringLiteral("snag-list")});
    snag.linkedCommercialReference = linked;
    if (metaId) {
        snag.clientJournal = {entry({{"type", metaType}, {"drawing_id", *metaId}})};
    }
    return snag;
}

class TestDrawingIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is asked under both naming modes. Only the display reference row gets two different
    // answers, which is the whole difference between the modes.
    void names_data() {
        QTest::addColumn<QString>("drawingId");
        QTest::addColumn<bool>("byIdentity");
        QTest::addColumn<bool>("byReference");

        QTest::newRow("stored id") << "row-7" << true << true;
        QTest::newRow("creation id from the offline tag") << "mobile-project-drawing-1" << true << true;
        QTest::newRow("display reference") << "DRG-002" << false << true;
        // The id is just the part after "offline-write:create:", so a caller holding the raw tag
        // has to cut the prefix off before asking.
        QTest::newRow("the whole tag is no id") << "offline-write:create:mobile-project-drawing-1" << false << false;
        QTest::newRow("compared exactly, not trimmed") << " row-7" << false << false;
        QTest::newRow("letter case counts") << "drg-002" << false << false;
        QTest::newRow("blank names nothing") << "  " << false << false;
        QTest::newRow("another drawing") << "row-8" << false << false;
    }
    void names() {
        QFETCH(QString, drawingId);
        QFETCH(bool, byIdentity);
        QFETCH(bool, byReference);
        const ProjectActionItem drawing = storedOfflineDrawing();
        QCOMPARE(drawingIdNames(drawing, drawingId, DrawingNaming::ByIdentity), byIdentity);
        QCOMPARE(drawingIdNames(drawing, drawingId, DrawingNaming::ByIdentityOrReference), byReference);
    }

    void identityWinsOverAnEarlierReference() {
        // A desktop upload whose reference reads like another drawing's id comes first in the list.
        ProjectActionItem lookalike = record(QStringLiteral("row-1"), QStringLiteral("Project drawing"),
                                             QStringLiteral("mobile-project-drawing-1"));
        // The lookalike goes first on purpose: a single pass taking the first match of either kind
        // would return "row-1". Identity has to be tried over the whole list before any reference
        // counts.
        const QList<ProjectActionItem> drawings{lookalike, storedOfflineDrawing()};
        QCOMPARE(
            drawingNamedBy(drawings, QStringLiteral("mobile-project-drawing-1"), DrawingNaming::ByIdentityOrReference)
                ->id,
            QStringLiteral("row-7"));
        QCOMPARE(drawingNamedBy(drawings, QStringLiteral("DRG-002"), DrawingNaming::ByIdentityOrReference)->id,
                 QStringLiteral("row-7"));
        // The same reference that found "row-7" a moment ago finds nothing once only identity is
        // accepted.
        QVERIFY(!drawingNamedBy(drawings, QStringLiteral("DRG-002"), DrawingNaming::ByIdentity));
        QVERIFY(!drawingNamedBy(drawings, QString(), DrawingNaming::ByIdentityOrReference));
    }

    // "held" is the id the item itself carries, whether or not it leads to a drawing; "pinned" is
    // whether the item sits on the stored drawing "row-7".
    void heldAndPinned_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("pinned");

        const QString none;
        QTest::newRow("linked reference first")
            << snagPinnedBy(QStringLiteral("row-7"), QStringLiteral("row-9")) << "row-7" << true;
        QTest::newRow("blank link falls back to the meta")
            << snagPinnedBy(QStringLiteral("  "), QStringLiteral("mobile-project-drawing-1"))
            << "mobile-project-drawing-1" << true;
        // The held id is "row-9", from the link, yet the meta's "row-7" still pins the snag.
        // Pinning therefore cannot be worked out from the held id alone.
        QTest::newRow("either pointer pins it")
            << snagPinnedBy(QStringLiteral("row-9"), QStringLiteral("row-7")) << "row-9" << true;
        QTest::newRow("a snag reads only its snag meta")
            << snagPinnedBy(std::nullopt, QStringLiteral("row-7"), QStringLiteral("site-survey-meta")) << none << false;
        // The reference is returned as held because the link is read as it stands, but pinning
        // goes by identity only.
        QTest::newRow("a reference pins nothing")
            << snagPinnedBy(QStringLiteral("DRG-002"), std::nullopt) << "DRG-002" << false;
        QTest::newRow("nothing held") << snagPinnedBy(std::nullopt, std::nullopt) << none << false;

        ProjectActionItem survey = record(QStringLiteral("survey-1"), QStringLiteral("Site survey"));
        survey.clientJournal = {entry({{"type", "site-survey-meta"}, {"drawing_id", "mobile-project-drawing-1"}})};
        QTest::newRow("survey item by its survey meta") << survey << "mobile-project-drawing-1" << true;
    }
    void heldAndPinned() {
        QFETCH(ProjectActionItem, item);
        QFETCH(QString, held);
        QFETCH(bool, pinned);
        // An absent id and an empty one both compare equal to the null string here, so the "none"
        // rows do not tell the two apart.
        QCOMPARE(heldDrawingId(item).value_or(QString()), held);
        QCOMPARE(recordPinnedOnDrawing(item, storedOfflineDrawing()), pinned);
    }
};

} // namespace drawingidtest

using drawingidtest::TestDrawingIdentity;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDrawingIdentity)
#include "test_drawing_identity.moc"
