// The preview pipeline page: its three registers and their counts on demonstration data, the
// section the address names, the lead search as the user types, and the header's buttons.

#include "features/intelligence/domain/tender_record.h"
#include "features/intelligence/presentation/pipeline_preview_page.h"
#include "shared/kit/buttons.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>

#include <ctime>

using namespace pellorin;
using namespace pellorin::intelligence;

namespace {

// Keeps the order of sectionButtons(), so comparing the list checks the order of the registers as
// well as their counts.
QStringList previewButtonTexts(const PipelinePreviewPage &page) {
    QStringList texts;
    for (const PellorinButton *button : page.sectionButtons())
        texts << button->text();
    return texts;
}

class TestPipelinePreviewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any page is built: tzset() makes the C library take up the changed TZ, so
    // local times don't depend on the machine's own zone.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void countsAndSections() {
        PipelinePreviewPage page;
        QCOMPARE(previewButtonTexts(page), (QStringList{"Leads  3", "Tenders  2", "Tender Submitted  1"}));
        QCOMPARE(page.section(), PreconstructionSection::leads);
        QVERIFY(page.sectionButtons().at(0)->isChecked());
        // The page is never shown, so isVisible() would be false whatever the section. isHidden()
        // reads the button's own hidden state, which does change with the section.
        QVERIFY(page.masterProgrammeButton()->isHidden());
        // Dated leads, earliest expected tender first.
        QCOMPARE(page.listedLeadNames(), (QStringList{"Broad Street offices refurbishment", "King Street store fit out",
                                                      "Dockside hotel refurbishment"}));

        // No event loop runs between the click and the checks, so the page must have changed
        // section and filled its rows by the time click() returns.
        page.sectionButtons().at(1)->click();
        QCOMPARE(page.section(), PreconstructionSection::tenders);
        QVERIFY(!page.masterProgrammeButton()->isHidden());
        QCOMPARE(page.tenderRowNames(), (QStringList{"Park Row office refurbishment", "Piccadilly hotel conversion"}));
        QVERIFY(page.findChild<QLabel *>("countdown"));

        page.sectionButtons().at(2)->click();
        QCOMPARE(page.tenderRowNames(), QStringList{"Bold Street store refits"});
        // Looked up by object name, which is enough here because this section lists a single
        // tender. Counting 46 days on from 5 September gives 21 October.
        const auto *timing = page.findChild<QLabel *>("timing");
        QVERIFY(timing);
        QCOMPARE(timing->text(), QStringLiteral("Submitted 5 Sep 2026 · 09:30 · 46 days early"));
    }

    // Sections travel as int so that the same value can be compared and used as a button index.
    void sectionFromTheAddress_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("section");
        QTest::newRow("submitted") << "submitted" << int(PreconstructionSection::submitted);
        QTest::newRow("tenders") << "tenders" << int(PreconstructionSection::tenders);
        QTest::newRow("unknown means leads") << "archive" << int(PreconstructionSection::leads);
    }
    void sectionFromTheAddress() {
        QFETCH(QString, query);
        QFETCH(int, section);
        PipelinePreviewPage page(query);
        QCOMPARE(int(page.section()), section);
        // The enum's value doubles as the position of its button: leads 0, tenders 1, submitted 2.
        // Reordering one without the other breaks this line.
        QVERIFY(page.sectionButtons().at(section)->isChecked());
    }

    void searchNarrowsTheLeads() {
        PipelinePreviewPage page;
        QLineEdit *search = page.searchField();
        QVERIFY(search);
        // Neither word is in the expected lead's name, so the search must look beyond names. It
        // must also ignore case and the extra blanks around and between the words.
        search->setText(QStringLiteral("  LIVERPOOL   claire "));
        QCOMPARE(page.listedLeadNames(), QStringList{"Dockside hotel refurbishment"});
        QCOMPARE(page.searchField(), search); // typing keeps the field
        search->setText(QStringLiteral("nothing like this"));
        QVERIFY(page.listedLeadNames().isEmpty());
        const auto labels = page.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [](const QLabel *label) { return label->text() == "No leads match your search"; }));
        // Blanks alone are no search at all: the three leads come back after the empty result.
        search->setText(QStringLiteral("   "));
        QCOMPARE(page.listedLeadNames().size(), 3);
        // The count is of every lead without a tender, before the search.
        QCOMPARE(page.sectionButtons().at(0)->text(), QStringLiteral("Leads  3"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPipelinePreviewPage)
#include "test_pipeline_preview_page.moc"
