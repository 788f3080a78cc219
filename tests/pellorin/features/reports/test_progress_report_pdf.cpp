// The progress report PDF read back with poppler from fixture packs: the empty pack, which sections
// print and in what order, page numbers with the cover as page 1, long cells cut into rows in their
// row's fill, cover sentences, position texts and accents, weather statuses and row fills, supporting
// reports in place of sections, photos framed before embedding, file names, and qpdf's check.

#include "features/reports/data/progress_report_pdf_service.h"

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "pdf_readback.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The fixtures are dated as offsets from this week, Monday 16 to Sunday 22 March 2026, while many
// expected texts spell the dates out. Moving it means changing those literals too. It ends before
// the London clocks change on 29 March.
const QDate reportPdfStart(2026, 3, 16);
const QDate reportPdfEnd(2026, 3, 22);

// One word of a page and where it is, in points.
struct PdfWord {
    // Exactly one word as poppler splits the text, with no blanks in it, so a search for several
    // words has to go through phrase().
    QString text;
    // Measured from the top left corner of the page with y growing downwards, so a larger top
    // means further down the page.
    QRectF box;
    // Counted from 0, so the cover is 0 and the page that prints "Page 2" is 1.
    int page = 0;
};

// A line of text as printed: words on the same baseline, left to right.
struct PdfLine {
    int page = 0;
    QString text;
    // The box of the line's first word only, not of the whole line.
    QRectF box;
};

// Words and page texts are read once on construction and the queries work on those copies. Pages
// are rendered only when a colour is asked for, which is why fillBeside() and colourAt() are not
// const while the text queries are.
class ProgressPdf {
public:
    // Bytes that poppler cannot open leave no document and no pages, so text queries come back
    // empty, -1 or without a value. The colour queries do need an open document.
    explicit ProgressPdf(const QByteArray &bytes) : m_document(Poppler::Document::loadFromData(bytes)) {
        if (!m_document) {
            return;
        }
        for (int i = 0; i < m_document->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> page(m_document->page(i));
            QList<PdfWord> words;
            for (const auto &box : page->textList()) {
                words << PdfWord{box->text(), box->boundingBox(), i};
            }
            // Appended once per page together with m_texts, so the same index means the same page
            // in both lists.
            m_words << words;
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            // A null rectangle asks poppler for the whole page. Line breaks turn into single
            // spaces here, which lets an expected phrase run across wrapped lines and neighbouring
            // table cells.
            m_texts << page->text(QRectF()).replace(blanks, QStringLiteral(" "));
        }
    }
    bool isOpen() const { return m_document != nullptr; }
    int pages() const { return int(m_texts.size()); }
    // The page's text with every run of white space as one space.
    QString text(int page) const { return m_texts.value(page); }
    // Headers and footers of the pages stay in the joined text, so a phrase that is split by a
    // page break is not found in it.
    QString all() const { return m_texts.join(QLatin1Char(' ')); }
    // The first page, cover included, whose text holds the phrase anywhere, even inside a longer
    // sentence; -1 if there is none. To find a section by its heading, use titlePage().
    int pageOf(const QString &phrase) const {
        for (int i = 0; i < pages(); ++i) {
            if (m_texts.at(i).contains(phrase)) {
                return i;
            }
        }
        return -1;
    }
    // Compares the whole word with its case, and takes the first match in poppler's text order.
    std::optional<PdfWord> word(int page, const QString &text) const {
        for (const PdfWord &w : m_words.value(page)) {
            if (w.text == text) {
                return w;
            }
        }
        return std::nullopt;
    }
    // Searches from the cover on, so a word that is also on the cover is found there first.
    // "Position" is such a word, and tests that want the one in the body pass page 1 to the other
    // overload.
    std::optional<PdfWord> word(const QString &text) const {
        for (int i = 0; i < pages(); ++i) {
            if (auto w = word(i, text)) {
                return w;
            }
        }
        return std::nullopt;
    }
    // The words printed under the first word `label` of the page, within `width` points to its right:
    // the value of a labelled box.
    QString textBelow(int page, const QString &label, qreal width = 90) const {
        // The label may have several words; the window below is measured from the box of its first
        // word.
        const auto top = phrase(page, label);
        if (!top) {
            return {};
        }
        QList<PdfWord> below;
        for (const PdfWord &w : m_words.value(page)) {
            // A word belongs to the value if its top lies less than 24 points under the label's
            // bottom. That leaves room for a wrapped value but not for text further down. The one
            // point to the left allows for small differences in the left edge.
            if (w.box.top() > top->box.bottom() && w.box.top() < top->box.bottom() + 24 &&
                w.box.left() > top->box.left() - 1 && w.box.left() < top->box.left() + width) {
                below << w;
            }
        }
        // Reading order: line by line, then left to right. Tops are rounded before they are
        // compared because words of one line can differ by a fraction of a point, which would
        // otherwise shuffle them.
        std::sort(below.begin(), below.end(), [](const PdfWord &a, const PdfWord &b) {
            return qRound(a.box.top()) != qRound(b.box.top()) ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
        });
        QStringList texts;
        for (const PdfWord &w : below) {
            texts << w.text;
        }
        return texts.join(QLatin1Char(' '));
    }
    // The first place on the page where the words of `text` follow each other on one line; the box of
    // its first word.
    std::optional<PdfWord> phrase(int page, const QString &text) const {
        // The phrase must be written with single spaces, since a double space would give an empty
        // token that no word equals.
        const QStringList tokens = text.split(QLatin1Char(' '));
        const QList<PdfWord> &words = m_words.value(page);
        for (const PdfWord &first : words) {
            // Each occurrence of the first word is tried in turn. For "Report Ref", a "Report"
            // that is followed by some other word is passed over and the search goes on.
            if (first.text != tokens.first()) {
                continue;
            }
            // Collected by position rather than by poppler's order, so the match depends only on
            // what stands on the printed line.
            QList<PdfWord> after;
            for (const PdfWord &w : words) {
                if (qRound(w.box.top()) == qRound(first.box.top()) && w.box.left() > first.box.left()) {
                    after << w;
                }
            }
            std::sort(after.begin(), after.end(),
                      [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
            // With too few words to the right there can be no match, and this also keeps at()
            // below within the list. A phrase of one word needs none and matches at once.
            bool matches = after.size() >= tokens.size() - 1;
            for (qsizetype i = 1; matches && i < tokens.size(); ++i) {
                // The words must follow directly: any other word in between on the same line
                // breaks the match.
                matches = after.at(i - 1).text == tokens.at(i);
            }
            if (matches) {
                return first;
            }
        }
        return std::nullopt;
    }
    // The page's background behind a point just left of the word (inside its cell's padding).
    QColor fillBeside(const PdfWord &w, qreal left = 2.5) {
        // Sampled at half the word's height. A larger `left` reaches past the cell padding, for
        // example to the accent bar of a metric box at 9.5 points.
        return colourAt(w.page, QPointF(w.box.left() - left, w.box.center().y()));
    }
    // Lines whose first word starts at `left` and is at least `height` tall, in page order.
    QList<PdfLine> linesStartingAt(qreal left, qreal height) const {
        QList<PdfLine> lines;
        for (int p = 0; p < pages(); ++p) {
            // Keyed by the rounded top, so iterating gives the lines of a page from top to bottom,
            // whatever order poppler listed the words in.
            QMap<int, QList<PdfWord>> byTop;
            for (const PdfWord &w : m_words.at(p)) {
                byTop[qRound(w.box.top())] << w;
            }
            for (auto it = byTop.begin(); it != byTop.end(); ++it) {
                auto words = it.value();
                std::sort(words.begin(), words.end(),
                          [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
                // Only the leftmost word of a line is tested. The height separates large headings
                // from body text at the same indent, and a line with anything printed further left
                // is not taken.
                if (std::abs(words.first().box.left() - left) > 1.5 || words.first().box.height() < height) {
                    continue;
                }
                QStringList texts;
                for (const PdfWord &w : words) {
                    texts << w.text;
                }
                lines << PdfLine{p, texts.join(QLatin1Char(' ')), words.first().box};
            }
        }
        return lines;
    }
    // The colour at a point of the page rendered at 144 dpi.
    QColor colourAt(int page, QPointF point) {
        // Rendering a page is slow compared with reading a pixel, so each page is rendered once
        // and kept for later colour checks.
        if (!m_rendered.contains(page)) {
            std::unique_ptr<Poppler::Page> p(m_document->page(page));
            m_rendered.insert(page, p->renderToImage(144, 144));
        }
        // 144 dpi gives two pixels for every point of 1/72 inch, hence the factor: the point
        // (46.5, 100) is pixel (93, 200).
        return m_rendered.value(page).pixelColor((point * 2).toPoint());
    }

private:
    // Kept open after construction because colourAt() still renders pages from it.
    std::unique_ptr<Poppler::Document> m_document;
    QList<QList<PdfWord>> m_words;
    QStringList m_texts;
    // Rendered pages by page index, filled by colourAt().
    QHash<int, QImage> m_rendered;
};

// Runs the report task to its end, so the tests can treat it as a plain function that returns the
// bytes.
QByteArray buildReport(const ProgressReportPack &pack) {
    return async::waitForTask(ProgressReportPdfService::buildProgressReportPdf(pack));
}

// Body section titles sit after the violet bar: 34 pt margin, 4 pt bar, 8 pt gap.
QStringList sectionTitles(const ProgressPdf &pdf) {
    QStringList titles;
    // At least 13 points tall, so body text that happens to start at the same indent is not taken
    // for a title.
    for (const PdfLine &line : pdf.linesStartingAt(46, 13)) {
        // The cover has a layout of its own, so large text at this indent there does not count as
        // a section.
        if (line.page > 0) {
            titles << line.text;
        }
    }
    return titles;
}

// The whole line must equal the title. Unlike pageOf(), this is not misled by a sentence that
// mentions the section's name. Gives -1 if the section is not printed.
int titlePage(const ProgressPdf &pdf, const QString &title) {
    for (const PdfLine &line : pdf.linesStartingAt(46, 13)) {
        if (line.text == title) {
            return line.page;
        }
    }
    return -1;
}

// The base for the tests that build a pack: only the project, period, reference and company have
// content. Each test adds just what it is about, so whatever else appears in the PDF is a
// fallback.
ProgressReportPack emptyPack() {
    ProgressReportPack pack;
    pack.project.id = "p1";
    pack.project.projectName = "Riverside Court";
    pack.reportStartDate = reportPdfStart;
    pack.reportEndDate = reportPdfEnd;
    // The day after the period ends, which lets a test tell values counted to the report date from
    // values counted to the end of the period.
    pack.reportDate = QDateTime(QDate(2026, 3, 23), QTime(9, 30));
    pack.reportReference = "Week 12";
    pack.revision = "";
    pack.preparedBy = "";
    pack.clientName = "";
    pack.summary = "";
    pack.companyName = "Acme Build";
    return pack;
}

// The name doubles as the id, so tasks in one pack need different names. No planned percentage is
// set here; positionTexts() sets its own.
ProgrammeTask reportTask(const QString &name, QDate start, QDate end, int progress) {
    ProgrammeTask t;
    t.id = name;
    t.taskName = name;
    t.startDate = start;
    t.endDate = end;
    t.progressPercentage = progress;
    return t;
}

// An open item without dates, owner, notes or risk. "Open" matters: an item with status "Closed"
// does not bring up its section.
ProgressReportTextItem reportItem(const QString &reference, const QString &title) {
    ProgressReportTextItem item;
    item.reference = reference;
    item.title = title;
    item.status = "Open";
    return item;
}

QByteArray solidImage(QSize size, const QList<QColor> &bands) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // Integer division can leave a few pixels over, and the last band takes them. With 1600 pixels
    // and six bands, each is 266 wide and the last runs from 1330 for 270. The list of bands must
    // not be empty.
    const int width = size.width() / int(bands.size());
    for (int i = 0; i < bands.size(); ++i) {
        p.fillRect(QRect(i * width, 0, i + 1 == bands.size() ? size.width() - i * width : width, size.height()),
                   bands.at(i));
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy, so colours read back from the picture are compared with nearColour() and not
    // for equality.
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The tolerance absorbs rendering and JPEG differences, but it can hardly be widened. White and
// the odd row fill 0xF8FAFC differ by 7, 5 and 3, so only the red channel, one step beyond the
// limit, tells them apart.
bool nearColour(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

// Qt Test runs each slot, and a slot with a partner ending in _data once per row of that table.
// Every test builds its own pack, so they share no state beyond what initTestCase() sets up.
class TestProgressReportPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The fixtures mix local and UTC times, so the zone is fixed
    // to keep printed dates the same on every machine; tzset() makes the C library take up the
    // changed variable.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
        // The theme is loaded before the first report is built.
        async::waitForTask(pellorinPdfTheme());
    }

    void emptyPackPrintsItsFallbacks() {
        ProgressPdf pdf(buildReport(emptyPack()));
        QVERIFY(pdf.isOpen());
        const QString cover = pdf.text(0);
        for (const char *phrase :
             {"Progress Report", "Riverside Court", "Executive position", "Prepared by Pellorin", "Client Issue"}) {
            QVERIFY2(cover.contains(phrase), phrase);
        }
        // Label and value are checked as a pair through their positions, so a value printed in the
        // wrong box fails even though the cover contains it somewhere.
        QCOMPARE(pdf.textBelow(0, "Report Ref"), QString("Week 12"));
        QCOMPARE(pdf.textBelow(0, "Report Period"), QString("16 Mar 2026 to 22 Mar 2026"));
        QCOMPARE(pdf.textBelow(0, "Issued To"), QString("Client"));
        QCOMPARE(pdf.textBelow(0, "Project Week"), QString("Not set"));
        QCOMPARE(pdf.textBelow(0, "Planned"), QString("0%"));
        QCOMPARE(pdf.textBelow(0, "Actual"), QString("0%"));
        // With planned and actual equal the cover says it in words, while the body's metric
        // further down prints "0%".
        QCOMPARE(pdf.textBelow(0, "Position"), QString("On plan"));
        QCOMPARE(pdf.textBelow(0, "Client items"), QString("0"));
        QCOMPARE(cover.count("None recorded for this period."), 3);
        QVERIFY(cover.contains("Risk and weather: No overdue programme activities currently recorded. Weather feed "
                               "pending; source-backed weather evidence is not yet available."));
        // Just the planned and actual figures: the position must not add a third.
        QCOMPARE(cover.count("0%"), 2);
        // The cover carries neither header nor footer; the first body page is page 2.
        QVERIFY(!cover.contains("Page "));
        QVERIFY(!cover.contains("Riverside Court | Acme Build"));
        const QString first = pdf.text(1);
        // Page index 1 is the second page, and the total includes the cover.
        QVERIFY(first.contains(QString("Page 2 of %1").arg(pdf.pages())));
        QVERIFY(first.contains("Acme Build Progress Report"));
        for (int page = 1; page < pdf.pages(); ++page) {
            QVERIFY(pdf.text(page).contains("Riverside Court | Acme Build"));
            QVERIFY(pdf.text(page).contains("Week 12 | 23 Mar 2026"));
        }
        const QList<std::pair<const char *, const char *>> metrics{
            {"Planned", "0%"}, {"Actual", "0%"}, {"Position", "0%"}, {"Live", "0"}, {"Past", "0"}, {"Red", "Pending"}};
        // One word is enough to find each box, because textBelow() looks under the first place
        // where the given words match.
        for (const auto &[label, value] : metrics) {
            QCOMPARE(pdf.textBelow(1, label), QString(value));
        }
        QVERIFY(first.contains("No executive summary provided."));
        // Programme Position is printed even without tasks, whereas sections such as Weather
        // Record need data of their own.
        QCOMPARE(sectionTitles(pdf),
                 QStringList({"Executive Summary", "Project Details", "Programme Position", "Issue Record"}));
        const QString all = pdf.all();
        // Label and value follow each other in the collapsed text, so each phrase ties a fallback
        // to its own field. The wording differs between fields: "Not recorded" for the address but
        // "Not set" for the start on site.
        for (const char *phrase :
             {"Address Not recorded", "Client Not recorded", "Visit Dates On Site Not recorded",
              "Start On Site Not set", "Forecast Handover Not set", "Revision Not recorded", "Prepared By Not recorded",
              "Issued To Client", "Status Draft for review", "Critical path items 0"}) {
            QVERIFY2(all.contains(phrase), phrase);
        }
        const auto position = pdf.word(1, "Position");
        QVERIFY(position);
        // The accent bar of the metric is sampled: green stands for a position that is not behind.
        QVERIFY(nearColour(pdf.fillBeside(*position, 9.5), QColor(0x22C55E)));
    }

    void sectionsFollowTheirRules_data() {
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QStringList>("titles");
        // Every row starts with the same two titles and ends with Issue Record, so only the titles
        // in between are given, separated by bars.
        const auto titles = [](const QString &middle) {
            // Splitting an empty string would give one empty title, so the list is left alone in
            // that case.
            QStringList list{"Executive Summary", "Project Details"};
            if (!middle.isEmpty()) {
                list << middle.split('|');
            }
            return list << "Issue Record";
        };
        QTest::newRow("programme off") << "noProgramme" << titles("");
        // The expected titles are in printed order, which is not the order of the tokens in the
        // fill.
        QTest::newRow("every section")
            << "notes,health,movements,updates,weather,variation,warning,rfi,action,visit,delay"
            << titles("Project Notes|Health and Safety|Programme Position|Programme Changes|Recorded Progress "
                      "Updates|Weather Record|Outstanding Variations|Potential Events|RFIs And Actions|Meeting Notes "
                      "And Progress Photos|Delays, Risks And Blockers");
        // The data is present in this row, so it is the switches alone that keep the sections out.
        QTest::newRow("switches off hide their sections")
            << "movements,weather,variation,rfi,action,visit,noChanges,noWeather,noVariations,noRfis,noActions,"
               "noSiteNotes"
            << titles("Programme Position");
        // A day whose only content is a blank condition counts as no weather at all.
        QTest::newRow("weather without measurements") << "blankWeather" << titles("Programme Position");
        // An approved variation is no longer outstanding. The row with every section uses a partly
        // approved one, which still is.
        QTest::newRow("only approved variations") << "approvedVariation" << titles("Programme Position");
        // The title follows the switches and not the data: it names actions although there are
        // none. Only switching one half off shortens it, as in the next two rows.
        QTest::newRow("RFIs and actions switched on, only RFIs open")
            << "rfi" << titles("Programme Position|RFIs And Actions");
        QTest::newRow("actions off") << "rfi,action,noActions" << titles("Programme Position|RFIs");
        QTest::newRow("RFIs off") << "rfi,action,noRfis" << titles("Programme Position|Actions");
        QTest::newRow("closed RFIs only") << "closedRfi" << titles("Programme Position");
        // A photo log supplied as a separate report brings up the section even without visits or
        // photos.
        QTest::newRow("separate photo log alone")
            << "photoLog" << titles("Programme Position|Meeting Notes And Progress Photos");
    }
    void sectionsFollowTheirRules() {
        QFETCH(QString, fill);
        QFETCH(QStringList, titles);
        // Splitting first makes contains() compare whole tokens, so "rfi" is not found in
        // "closedRfi", nor "variation" in "approvedVariation".
        const QStringList what = fill.split(',');
        ProgressReportPack pack = emptyPack();
        // The switches are on unless a token beginning with "no" turns them off.
        pack.includeProgramme = !what.contains("noProgramme");
        pack.includeProgrammeChanges = !what.contains("noChanges");
        pack.includeWeather = !what.contains("noWeather");
        pack.includeVariations = !what.contains("noVariations");
        pack.includeRfis = !what.contains("noRfis");
        pack.includeActions = !what.contains("noActions");
        pack.includeSiteNotes = !what.contains("noSiteNotes");
        if (what.contains("notes")) {
            pack.additionalProjectNotes = "Scaffold adapted for the east elevation.";
        }
        if (what.contains("health")) {
            pack.healthSafetyScore = "96%";
        }
        if (what.contains("movements")) {
            ProgrammeMovement m;
            m.taskName = "Roof";
            m.oldStartDate = QDate(2026, 3, 2);
            m.newStartDate = QDate(2026, 3, 9);
            m.oldEndDate = QDate(2026, 3, 20);
            m.newEndDate = QDate(2026, 3, 27);
            // The deltas agree with the dates above: 2 to 9 March and 20 to 27 March are both
            // seven days.
            m.startDeltaDays = 7;
            m.finishDeltaDays = 7;
            m.changedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 17), QTime(11, 0)));
            pack.programmeMovements << m;
        }
        if (what.contains("updates")) {
            pack.progressUpdates << ProgressReportUpdate{40, QString("Frame up"), {}, {}, {}, {}, {}};
        }
        if (what.contains("weather")) {
            ProgressReportWeatherDay day;
            day.date = reportPdfEnd;
            // A single measurement is enough for the day to count as recorded weather.
            day.rainfallMm = 1;
            pack.weatherDays << day;
        }
        if (what.contains("blankWeather")) {
            ProgressReportWeatherDay day;
            day.date = reportPdfEnd;
            day.conditions = " ";
            pack.weatherDays << day;
        }
        if (what.contains("variation") || what.contains("approvedVariation")) {
            VariationLog v;
            v.title = "Extra drainage";
            v.approvalStatus =
                what.contains("variation") ? VariationApprovalStatus::partApproved : VariationApprovalStatus::approved;
            pack.variations << v;
        }
        if (what.contains("warning")) {
            pack.earlyWarningItems << reportItem("EW-1", "Steel lead time");
        }
        if (what.contains("rfi")) {
            pack.rfiItems << reportItem("RFI-1", "Door schedule");
        }
        if (what.contains("closedRfi")) {
            pack.rfiItems << reportItem("RFI-2", "Lintels");
            // Replaces the "Open" that reportItem() gave it.
            pack.rfiItems.last().status = "Closed";
        }
        if (what.contains("action")) {
            pack.actionItems << reportItem("ACT-1", "Confirm finishes");
        }
        if (what.contains("visit")) {
            SiteVisit visit;
            visit.notes = "Walked the site with the client.";
            pack.siteVisits << visit;
        }
        if (what.contains("photoLog")) {
            pack.supportingReports << ProgressReportSupportingReport{"Photo Log Report", "photo_log", reportPdfEnd,
                                                                     "Photos - 22/03/2026", std::nullopt};
        }
        if (what.contains("delay")) {
            DelayLog d;
            d.issue = "Utility diversion";
            pack.delays << d;
        }
        ProgressPdf pdf(buildReport(pack));
        // Comparing the complete list catches a missing section, an extra one and a wrong order
        // alike.
        QCOMPARE(sectionTitles(pdf), titles);
    }

    void potentialEventsAlwaysStartAPage() {
        ProgressReportPack pack = emptyPack();
        // Without the programme only two short sections come before Potential Events, so Project
        // Details stays on page index 1 and the new page is seen right after it.
        pack.includeProgramme = false;
        pack.earlyWarningItems << reportItem("EW-1", "Steel lead time");
        // A blank owner counts as none, and the client's name set below is printed in its place.
        pack.earlyWarningItems.first().owner = " ";
        // The notes are trimmed and joined to the title with a dash: "Steel lead time - Mill
        // delay".
        pack.earlyWarningItems.first().notes = "  Mill delay  ";
        pack.earlyWarningItems.first().date = QDateTime(QDate(2026, 3, 18), QTime(14, 5));
        pack.clientName = "Northshire Council";
        ProgressPdf pdf(buildReport(pack));
        QCOMPARE(titlePage(pdf, "Project Details"), 1);
        QCOMPARE(titlePage(pdf, "Potential Events"), 2);
        const QString page = pdf.text(2);
        QVERIFY(page.contains("EW-1 18 Mar 2026 14:05 Northshire Council Steel lead time - Mill delay"));
        QVERIFY(page.contains("Included in Progress Report Week 12."));
    }

    void longCellsPrintAsRowsInTheirRowsFill() {
        QStringList words;
        for (int i = 1; i <= 120; ++i) {
            // Padded to three digits, each word has four characters, or five with its space. That
            // makes 120 words 600 characters, and every word occurs only once in the PDF.
            words << QString("w%1").arg(i, 3, 10, QChar('0'));
        }
        const QString long600 = words.join(' ') + ' ';
        QCOMPARE(long600.size(), 600);
        ProgressReportPack pack = emptyPack();
        pack.includeProgramme = false;
        // Trimmed to 599 characters. Chunks hold up to 280, so 56 words of five characters fill
        // the first, w057 starts the second and w113 the third.
        pack.actionItems << reportItem("ACT-1", "Short") << reportItem("ACT-2", long600.trimmed());
        ProgressPdf pdf(buildReport(pack));
        // The second source row is odd: all three printed rows take its fill.
        const QColor oddFill(0xF8FAFC);
        // The first word of each of the three chunks.
        for (const char *first : {"w001", "w057", "w113"}) {
            const auto w = pdf.word(first);
            QVERIFY2(w, first);
            QVERIFY2(nearColour(pdf.fillBeside(*w), oddFill), first);
        }
        // Each chunk starts a row of its own: its first word is the first of its line in the cell.
        const auto w056 = pdf.word("w056");
        const auto w057 = pdf.word("w057");
        // The last word of the first chunk must be above the first word of the second, or on an
        // earlier page. Text that merely ran on could leave both on one line.
        QVERIFY(w056->page < w057->page || (w056->page == w057->page && w056->box.top() < w057->box.top()));
        QVERIFY(std::abs(pdf.word("w057")->box.left() - pdf.word("w001")->box.left()) < 0.5);
        QVERIFY(std::abs(pdf.word("w113")->box.left() - pdf.word("w001")->box.left()) < 0.5);
        const auto shortRow = pdf.word("Short");
        QVERIFY(nearColour(pdf.fillBeside(*shortRow), QColor(Qt::white)));
    }

    void textChunks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("sizes");
        // Empty text gives one empty chunk rather than none.
        QTest::newRow("empty") << QString() << QList<int>{0};
        QTest::newRow("exactly 280") << QString(280, 'a') << QList<int>{280};
        QTest::newRow("no space: hard cuts") << QString(600, 'a') << QList<int>{280, 280, 40};
        // The only space is at index 100, too early to be worth cutting at. The 401 characters are
        // cut at 280, which leaves 121.
        QTest::newRow("space too early: hard cut")
            << (QString(100, 'a') + ' ' + QString(300, 'b')) << QList<int>{280, 121};
        // The three spaces at 251 to 253 lie within the first 280 characters. The cut is made
        // there and the blanks are dropped, leaving 200 + 1 + 50 = 251 characters and then 100.
        QTest::newRow("cut at the last space")
            << (QString(200, 'a') + ' ' + QString(50, 'b') + "   " + QString(100, 'c')) << QList<int>{251, 100};
        QString pairs;
        for (int i = 0; i < 150; ++i) {
            pairs += QString::fromUtf8("\xF0\x9F\x8F\x97"); // a building crane, two UTF-16 units
        }
        // The leading "x" moves every pair to an odd index, so a cut at 280 would split the pair
        // at 279 and 280. The cut moves back by one: 279 units, then the remaining 22 of 301.
        QTest::newRow("surrogate pairs stay whole") << (QString("x") + pairs) << QList<int>{279, 22};
    }
    void textChunks() {
        QFETCH(QString, text);
        QFETCH(QList<int>, sizes);
        const QStringList chunks = reports::detail::progressReportTextChunks(text);
        QList<int> found;
        for (const QString &chunk : chunks) {
            found << int(chunk.size());
            // A chunk that ended in the first half of a pair, or began with the second, would lose
            // the character. The emptiness test comes first because an empty string has no back or
            // front.
            QVERIFY(chunk.isEmpty() || !chunk.back().isHighSurrogate());
            QVERIFY(chunk.isEmpty() || !chunk.front().isLowSurrogate());
        }
        QCOMPARE(found, sizes);
    }

    void coverSentences_data() {
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("pastDue");
        QTest::addColumn<QString>("liveText");
        QTest::addColumn<QString>("overdueText");
        // Four names are listed and the others are counted, so six tasks give "and 2 more".
        QTest::newRow("six live, one overdue") << 6 << 1 << "Live works: L1, L2, L3, L4 and 2 more."
                                               << "1 overdue activity require review.";
        // With exactly four nothing is left to count. "Next" is the text that follows on the
        // cover, and including it proves that no "and 0 more" comes in between.
        QTest::newRow("four live, three overdue") << 4 << 3 << "Live works: L1, L2, L3, L4 Next"
                                                  << "3 overdue activities require review.";
    }
    void coverSentences() {
        QFETCH(int, live);
        QFETCH(int, pastDue);
        QFETCH(QString, liveText);
        QFETCH(QString, overdueText);
        ProgressReportPack pack = emptyPack();
        for (int i = 1; i <= live; ++i) {
            // All of these tasks span the period: L1 runs from 7 to 23 March and L6 from 12 to 28
            // March. The blanks around the names must be trimmed before they are listed.
            pack.programmeTasks << reportTask(QString(" L%1 ").arg(i), reportPdfStart.addDays(i - 10),
                                              reportPdfEnd.addDays(i), 10);
        }
        for (int i = 1; i <= pastDue; ++i) {
            // Unfinished at 50% and ended before the period began: D1 on 15 March, D3 on 13 March.
            pack.programmeTasks << reportTask(QString("D%1").arg(i), reportPdfStart.addDays(-20),
                                              reportPdfStart.addDays(-i), 50);
        }
        ProgressPdf pdf(buildReport(pack));
        QVERIFY2(pdf.text(0).contains(liveText), qPrintable(pdf.text(0)));
        QVERIFY(pdf.text(0).contains("Risk and weather: " + overdueText));
    }

    void positionTexts_data() {
        QTest::addColumn<int>("planned");
        QTest::addColumn<int>("actual");
        QTest::addColumn<bool>("preStart");
        QTest::addColumn<QString>("metric");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QColor>("accent");
        // The metric keeps the sign, while the cover replaces a minus by the word: 42 against 45
        // gives "-3%" and "3% behind". Ahead keeps its plus in both places.
        QTest::newRow("behind") << 45 << 42 << false << "-3%"
                                << "3% behind" << QColor(0xEF4444);
        QTest::newRow("ahead") << 44 << 50 << false << "+6%"
                               << "+6% ahead" << QColor(0x22C55E);
        QTest::newRow("one ahead") << 44 << 45 << false << "+1%"
                                   << "+1% ahead" << QColor(0x22C55E);
        // A project that has not started is shown as such in both places and in green, even if its
        // figures say behind.
        QTest::newRow("pre-start though behind") << 45 << 42 << true << "Pre-start"
                                                 << "Pre-start" << QColor(0x22C55E);
    }
    void positionTexts() {
        QFETCH(int, planned);
        QFETCH(int, actual);
        QFETCH(bool, preStart);
        QFETCH(QString, metric);
        QFETCH(QString, cover);
        QFETCH(QColor, accent);
        ProgressReportPack pack = emptyPack();
        // The task lies in September, after the period, so the 45 or 44 percent planned cannot
        // come from its dates but must be the figure set on the next line.
        ProgrammeTask task = reportTask("Frame", QDate(2026, 9, 1), QDate(2026, 9, 30), actual);
        task.plannedProgressPercentage = planned;
        pack.programmeTasks << task;
        // Either the day after the period, or 70 days before it. 70 days are ten full weeks, so
        // the period falls in week 11.
        pack.projectStartDate = preStart ? reportPdfEnd.addDays(1) : reportPdfStart.addDays(-70);
        ProgressPdf pdf(buildReport(pack));
        QCOMPARE(pdf.textBelow(0, "Position"), cover);
        QCOMPARE(pdf.textBelow(1, "Position"), metric);
        QCOMPARE(pdf.textBelow(0, "Project Week"), QString(preStart ? "Pre-start" : "Week 11"));
        QVERIFY(nearColour(pdf.fillBeside(*pdf.word(1, "Position"), 9.5), accent));
    }

    void issuerName_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("issuer");
        // The product's own name as company, in any case and with blanks around it, counts as not
        // filled in.
        QTest::newRow("product name gives way to the author") << "  PELLORIN "
                                                              << "Site Team"
                                                              << "Site Team";
        QTest::newRow("both blank") << ""
                                    << " "
                                    << "Pellorin";
        QTest::newRow("company first") << " Acme Build "
                                       << "Sam"
                                       << "Acme Build";
        // The spelling tells where the name came from: lower case is the company field, so that
        // one is kept when the author is no better.
        QTest::newRow("both the product") << "pellorin"
                                          << "Pellorin"
                                          << "pellorin";
        QTest::newRow("blank company") << ""
                                       << "Sam Site"
                                       << "Sam Site";
    }
    void issuerName() {
        QFETCH(QString, company);
        QFETCH(QString, author);
        QFETCH(QString, issuer);
        ProgressReportPack pack = emptyPack();
        pack.companyName = company;
        pack.preparedBy = author;
        QCOMPARE(reports::detail::progressReportIssuerName(pack), issuer);
    }

    void issuerPrintsInTheBandFooterAndHeader() {
        ProgressReportPack pack = emptyPack();
        // Taken as the product name once trimmed, so the author's name should appear in all the
        // places below.
        pack.companyName = " Pellorin ";
        pack.preparedBy = "Site Team";
        pack.companyLogo = QByteArray("not an image"); // read as no logo
        ProgressPdf pdf(buildReport(pack));
        QVERIFY(pdf.text(0).contains("Site Team"));
        QVERIFY(pdf.text(0).contains("Prepared by Site Team"));
        QVERIFY(pdf.text(1).contains("Riverside Court | Site Team"));
        QVERIFY(pdf.text(1).contains("Site Team Progress Report"));
        // Without a readable logo the band is navy behind the issuer name.
        QVERIFY(nearColour(pdf.fillBeside(*pdf.word(0, "Site"), 3), QColor(0x070B1F)));
    }

    void headingSiteAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("heading"); // null: none
        // If the address begins with the project name, the name and the separator after it are
        // dropped, so that the heading does not say it twice.
        QTest::newRow("name repeated with a dash") << "Riverside Court"
                                                   << "Riverside Court - 12 Mill Lane"
                                                   << "12 Mill Lane";
        QTest::newRow("any case, comma") << "Riverside Court"
                                         << " riverside court, Leeds "
                                         << "Leeds";
        // Nothing is left once the name is taken off, so there is no heading address at all.
        QTest::newRow("only the name") << "Riverside Court"
                                       << "Riverside Court" << QString();
        QTest::newRow("other address") << "Riverside Court"
                                       << "12 Mill Lane"
                                       << "12 Mill Lane";
        QTest::newRow("blank") << "Riverside Court"
                               << "  " << QString();
    }
    void headingSiteAddress() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, heading);
        Project p;
        p.projectName = name;
        p.siteAddress = address;
        QCOMPARE(reports::detail::progressReportHeadingSiteAddress(p).value_or(QString()), heading);
        // Needed beside the comparison above: Qt treats a null and an empty string as equal, so
        // only this check tells no address from an empty one.
        QCOMPARE(reports::detail::progressReportHeadingSiteAddress(p).has_value(), !heading.isNull());
    }

    void weatherStatusesAndFills() {
        ProgressReportPack pack = emptyPack();
        pack.includeProgramme = false;
        pack.rainThresholdMm = 7.5;
        pack.windThresholdMph = 30;
        pack.coldThresholdC = 2;
        // Returns a reference into the pack's list, and the next append may move the elements.
        // Each day must therefore be filled in before the lambda is called again.
        const auto day = [&pack](int offset, const char *conditions) -> ProgressReportWeatherDay & {
            ProgressReportWeatherDay d;
            d.date = reportPdfStart.addDays(offset);
            if (conditions) {
                d.conditions = QString(conditions);
            }
            d.source = "Visual Crossing";
            pack.weatherDays << d;
            return pack.weatherDays.last();
        };
        ProgressReportWeatherDay &rainyRest = day(0, "Downpour");
        rainyRest.rainfallMm = 40;
        // 40 mm is far above the threshold of 7.5, but a non-working day is not counted: the
        // rainfall days stay at 0.
        rainyRest.isNonWorkingDay = true;
        ProgressReportWeatherDay &windy = day(1, "Breezy");
        windy.windSpeedMph = 20;
        // The wind itself is below 30 mph. The gust of 35 alone makes it a wind day.
        windy.windGustMph = 35;
        ProgressReportWeatherDay &snow = day(2, "Light Snow");
        // 4 degrees is above the cold threshold of 2, so it is the word snow in the conditions
        // that makes this a cold day.
        snow.minTemperatureC = 4.0;
        ProgressReportWeatherDay &mild = day(3, "Mild");
        // Just above the threshold of 2 degrees, which itself still counts as cold.
        mild.minTemperatureC = 2.1;
        mild.maxTemperatureC = 11.0;
        // Neither conditions nor measurements: the day is listed as awaiting import and is not
        // judged.
        day(4, nullptr);
        ProgressReportWeatherDay &warm = day(5, "Warm");
        warm.maxTemperatureC = 11.0;
        ProgressPdf pdf(buildReport(pack));
        const QString cover = pdf.text(0).simplified();
        // The two are the windy day and the snow day.
        QVERIFY2(cover.contains("2 weather days highlighted in red during the selected period."), qPrintable(cover));
        const int page = pdf.pageOf("Weather Record");
        QVERIFY(page > 0);
        // The table may run on to the next page. Past the last page text() gives an empty string,
        // so this also holds when it does not.
        const QString text = pdf.text(page) + ' ' + pdf.text(page + 1);
        for (const char *phrase :
             {"Rainfall threshold 7.5mm", "Wind / peak gust threshold 30mph", "Cold-weather threshold 2 C or below",
              "Rainfall threshold days 0", "Wind / gust threshold days 1", "Cold / frost threshold days 1",
              "Total days highlighted red 2", "16 Mar 2026 Downpour 40.0mm - - Non-working day Visual Crossing",
              "17 Mar 2026 Breezy - - 20 / 35 mph Wind", "18 Mar 2026 Light Snow - Min 4.0 C - Cold/frost",
              "19 Mar 2026 Mild - 2.1-11.0 C - Below thresholds", "20 Mar 2026 Awaiting import - - - Pending",
              "21 Mar 2026 Warm - Max 11.0 C - Below thresholds"}) {
            QVERIFY2(text.contains(phrase), phrase);
        }
        // Grey for the rest day, pale red for the highlighted ones. Mild and Warm are the fourth
        // and sixth rows, at the odd indexes 3 and 5, and so show the ordinary odd row fill.
        const QList<std::pair<const char *, QColor>> fills{{"Downpour", QColor(0xE2E8F0)},
                                                           {"Breezy", QColor(0xFEE2E2)},
                                                           {"Light", QColor(0xFEE2E2)},
                                                           {"Mild", QColor(0xF8FAFC)},
                                                           {"Warm", QColor(0xF8FAFC)}};
        for (const auto &[word, fill] : fills) {
            const auto w = pdf.word(word);
            QVERIFY2(w, word);
            QVERIFY2(nearColour(pdf.fillBeside(*w), fill), word);
        }
    }

    void recordTables() {
        ProgressReportPack pack = emptyPack();
        pack.includeProgramme = false;
        ProgressReportTextItem dueYesterday = reportItem("RFI-1", "Door schedule");
        // Overdue days are counted to the end of the period: 21 to 22 March is 1 day. Counted to
        // the report date of 23 March it would be 2.
        dueYesterday.dueDate = reportPdfEnd.addDays(-1);
        // A risk that is set but blank prints "To be reviewed", and the notes are not used. For
        // RFI-2, where the risk is not set at all, the notes are printed.
        dueYesterday.programmeRisk = "  ";
        dueYesterday.notes = "Architect to reply";
        ProgressReportTextItem dueLongAgo = reportItem("RFI-2", "Lintels");
        // Eight days to the end of February and 22 in March.
        dueLongAgo.dueDate = QDate(2026, 2, 20); // 30 days before, across no clock change
        // An item without a status is printed as "Open" and stays in the list.
        dueLongAgo.status.reset();
        dueLongAgo.notes = "Engineer chasing";
        ProgressReportTextItem dueOnTheDay = reportItem("RFI-3", "Cills");
        // Due on the last day of the period is not yet overdue, so its column has a dash.
        dueOnTheDay.dueDate = reportPdfEnd;
        dueOnTheDay.programmeRisk = "Roof at risk";
        pack.rfiItems << dueYesterday << dueLongAgo << dueOnTheDay;
        // Printed trimmed, directly before the carried forward sentence and above the table.
        pack.pastDueRfiSummary = "  Two RFIs are past due. ";
        pack.carriedForwardRfiSummary = "One carried forward.";
        VariationLog v1;
        // Status left at its default, which prints as "Pending". The second variation has no
        // reference and gets a dash for it.
        v1.title = "Extra drainage";
        v1.reference = "VO-7";
        VariationLog v2;
        v2.title = "Omit canopy";
        v2.approvalStatus = VariationApprovalStatus::partApproved;
        pack.variations << v1 << v2;
        pack.progressUpdates << ProgressReportUpdate{60,
                                                     QString("Later"),
                                                     QString(" Roof "),
                                                     {},
                                                     QString("Cladding"),
                                                     {},
                                                     QDateTime(QDate(2026, 3, 20), QTime(16, 0))}
                             << ProgressReportUpdate{55, {}, {}, {}, {}, {}, {}};
        DelayLog delay;
        delay.issue = "Utility diversion";
        delay.createdAt = QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC);
        delay.createdBy = " Sam ";
        // A resolved delay is still listed in the record.
        delay.status = DelayStatus::resolved;
        pack.delays << delay;
        ProgressPdf pdf(buildReport(pack));
        const QString all = pdf.all();
        for (const char *phrase :
             {"RFI-1 Door schedule Open 21 Mar 2026 1 day To be reviewed",
              "RFI-2 Lintels Open 20 Feb 2026 30 days Engineer chasing", "RFI-3 Cills Open 22 Mar 2026 - Roof at risk",
              "Two RFIs are past due. One carried forward. Ref Item Status Due Overdue Handover Risk",
              "2 outstanding variations require review. No commercial values are shown", "VO-7 Extra drainage Pending",
              "- Omit canopy Part Approved", "- 55% - - -", "60% Later Roof Cladding", "Resolved"}) {
            QVERIFY2(all.contains(phrase), phrase);
        }
        const int delays = pdf.pageOf("Utility diversion");
        // The line printed under the issue in the same cell holds the date and the trimmed name of
        // whoever logged it.
        QCOMPARE(pdf.textBelow(delays, "Utility diversion"), QString("Logged 3 Mar 2026 By Sam"));
        // The RFI part under its own small heading; no action part without open actions.
        QVERIFY(all.contains("RFIs And Actions RFIs Two RFIs are past due."));
        // "Ref" is the first column heading, so "Actions Ref" would only appear if an actions
        // table had been printed under its own small heading.
        QVERIFY(!all.contains("Actions Ref"));
    }

    void supportingReportsReplaceNotesAndPhotos() {
        ProgressReportPack pack = emptyPack();
        SiteVisit visit;
        // This note and the photo caption below share the words "must not print", so one search
        // covers both.
        visit.notes = "Visit note that must not print";
        pack.siteVisits << visit;
        pack.progressPhotos << ProgressReportPhoto{QDateTime(reportPdfEnd, QTime(10, 0)), "Caption that must not print",
                                                   std::nullopt, std::nullopt};
        // The second field decides what a report stands in for: "site_meeting_notes" for the visit
        // notes and "photo_log" for the photos.
        pack.supportingReports << ProgressReportSupportingReport{"Site Notes / Action Report", "site_meeting_notes",
                                                                 reportPdfEnd, " Notes - 22/03/2026 ",
                                                                 QString(" Issued with the pack. ")}
                               << ProgressReportSupportingReport{"Photo Log Report", "photo_log", reportPdfEnd, "",
                                                                 std::nullopt};
        ProgressPdf pdf(buildReport(pack));
        const QString all = pdf.all();
        QVERIFY(!all.contains("must not print"));
        // The reference is trimmed, and the blank one is left out together with its bar. "Project
        // Details" at the end shows that the list comes before that section.
        QVERIFY(all.contains("Supporting reports supplied separately Site Notes / Action Report | 22 Mar 2026 | Notes "
                             "- 22/03/2026 Issued with the pack. Photo Log Report | 22 Mar 2026 Project Details"));
        QVERIFY(all.contains("Daily Diary Entries / Meeting Notes Site Notes / Action Report has been supplied "
                             "separately on 22 Mar 2026. This progress report records the weekly overview only."));
        QVERIFY(all.contains("Progress Photos Photo Log Report has been supplied separately on 22 Mar 2026."));
    }

    void notesAndPhotoCards() {
        ProgressReportPack pack = emptyPack();
        pack.includeProgramme = false;
        SiteVisit undated;
        // Without a visit date the day it was created is printed, and a visit without any text
        // says that no detail was recorded.
        undated.createdAt = QDateTime(QDate(2026, 3, 17), QTime(8, 0), Qt::UTC);
        SiteVisit full;
        full.visitDate = QDateTime(QDate(2026, 3, 18), QTime(9, 0));
        full.requirements = " Hoarding ";
        full.risksIssues = "Wind";
        pack.siteVisits << undated << full;
        ProgressReportTextItem note = reportItem("SN-1", "Skip exchange");
        note.notes = " Friday ";
        ProgressReportTextItem undatedNote = reportItem("SN-2", "Gate code");
        note.date = QDateTime(QDate(2026, 3, 19), QTime(7, 0));
        pack.siteNoteItems << note << undatedNote;
        pack.progressPhotos << ProgressReportPhoto{QDateTime(reportPdfEnd, QTime(10, 0)), "East elevation",
                                                   QString("Brickwork"),
                                                   solidImage(QSize(1600, 400), {Qt::red, Qt::green, Qt::green,
                                                                                 Qt::green, Qt::green, Qt::blue})}
                            << ProgressReportPhoto{QDateTime(reportPdfEnd, QTime(11, 0)), "Store", std::nullopt,
                                                   std::nullopt}
                            << ProgressReportPhoto{QDateTime(reportPdfEnd, QTime(12, 0)), "Damaged", std::nullopt,
                                                   QByteArray("not an image")};
        ProgressPdf pdf(buildReport(pack));
        const QString all = pdf.all();
        // One for the photo without an image and one for the bytes that cannot be read. The
        // damaged picture does not stop the report.
        QCOMPARE(all.count("Photo reference recorded"), 2);
        for (const char *phrase : {"17 Mar 2026 No note detail recorded.", "18 Mar 2026 Hoarding Wind",
                                   "19 Mar 2026 Skip exchange Friday", "Date not recorded Gate code", "East elevation",
                                   "22 Mar 2026 | Brickwork", "Photo reference recorded", "Store 22 Mar 2026"}) {
            QVERIFY2(all.contains(phrase), phrase);
        }
        // The wide photo is cut to the frame's shape around its centre: green fills the frame.
        const auto caption = pdf.word("East");
        // The picture frame is 228 by 128 points and ends 4 points above the caption, so half its
        // width is 114 and half its height 64.
        const QPointF frameCentre(caption->box.left() + 114, caption->box.top() - 4 - 64);
        QVERIFY(nearColour(pdf.colourAt(caption->page, frameCentre), QColor(Qt::green)));
        // This point is 14 points from the frame's left edge. If the whole picture had been
        // squeezed in, red would cover the first 38 points and show here.
        QVERIFY(nearColour(pdf.colourAt(caption->page, frameCentre - QPointF(100, 0)), QColor(Qt::green)));
    }

    void framedPhotos_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("framed");
        // A quarter of 4000 by 3000 is 1000 by 750, which is then cut to the frame's shape of 228
        // by 128.
        QTest::newRow("large landscape: decoded at a quarter") << QSize(4000, 3000) << QSize(1000, 562);
        // Three eighths give 1125 by 750, still wider than the 1024 expected, so it is scaled down
        // after decoding.
        QTest::newRow("decoded at three eighths, then shrunk") << QSize(3000, 2000) << QSize(1024, 575);
        QTest::newRow("tall") << QSize(900, 2000) << QSize(900, 506);
        // Here the height is the limit: 400 is kept and the width cut to 400 × 228 / 128, about
        // 712.
        QTest::newRow("wide strip") << QSize(1600, 400) << QSize(712, 400);
        // A small photo is cut but never enlarged.
        QTest::newRow("small") << QSize(200, 200) << QSize(200, 112);
    }
    void framedPhotos() {
        QFETCH(QSize, size);
        QFETCH(QSize, framed);
        const auto bytes =
            reports::detail::progressReportFramedPhoto(solidImage(size, {Qt::red, Qt::green, Qt::green, Qt::blue}));
        QVERIFY(bytes);
        const QImage image = QImage::fromData(*bytes);
        // One pixel either way is left for rounding in scaling and cutting.
        QVERIFY(std::abs(image.width() - framed.width()) <= 1);
        QVERIFY(std::abs(image.height() - framed.height()) <= 1);
        QVERIFY(nearColour(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::green)));
        // Bytes that are no image give no value.
        QVERIFY(!reports::detail::progressReportFramedPhoto("not an image"));
    }

    void shareFileNames_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("name");
        // A run of characters that may not stay becomes one dash, so the blank, slash and blank
        // between "12" and "Rev" do not give three.
        QTest::newRow("spaces and slash") << "Week 12 / Rev A"
                                          << "pellorin-progress-report-Week-12-Rev-A.pdf";
        // Nothing usable remains, so a fixed word takes the reference's place, which is why
        // "progress-report" appears twice.
        QTest::newRow("symbols only") << " %% / ** "
                                      << "pellorin-progress-report-progress-report.pdf";
        QTest::newRow("kept characters") << "PR_01.2-b"
                                         << "pellorin-progress-report-PR_01.2-b.pdf";
        // Dashes at the ends go, and dashes next to blanks merge with them into one.
        QTest::newRow("dashes collapse") << "--A -- B--"
                                         << "pellorin-progress-report-A-B.pdf";
        QTest::newRow("non-ASCII") << "Woche Ü 3"
                                   << "pellorin-progress-report-Woche-3.pdf";
    }
    void shareFileNames() {
        QFETCH(QString, reference);
        QFETCH(QString, name);
        QCOMPARE(ProgressReportPdfService::shareFileName(reference), name);
    }

    void shareSavesTheBuiltBytesUnderTheSafeName() {
        QTemporaryDir folder;
        const QString target = folder.filePath("chosen.pdf");
        QString offered;
        // A coroutine that reads the captured variables through the lambda, so the lambda and
        // those variables must live until waitForTask() returns. The texts are taken by value and
        // belong to the coroutine itself.
        const SaveLocationChooser choose = [&](QString title, QString fileName) -> QCoro::Task<std::optional<QString>> {
            offered = title + ":" + fileName;
            co_return target;
        };
        ProgressReportPack pack = emptyPack();
        pack.reportReference = "Week 12 / Rev A";
        const QByteArray bytes = async::waitForTask(ProgressReportPdfService::shareProgressReport(choose, pack));
        QCOMPARE(offered, QString("Save PDF:pellorin-progress-report-Week-12-Rev-A.pdf"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The caller gets the same bytes that were written to the chosen file.
        QCOMPARE(saved.readAll(), bytes);
        QVERIFY(bytes.startsWith("%PDF-"));
    }

    void fullPackPassesTheStructureCheck() {
        ProgressReportPack pack = emptyPack();
        pack.companyLogo = solidImage(QSize(300, 100), {Qt::darkBlue});
        pack.summary = "Frame complete.\nRoof next.";
        for (int i = 0; i < 40; ++i) {
            // A mix of finished, overdue, live and future tasks, each 15 days long. Task 1 ended
            // on 12 March at 40%, while Task 27 starts on 23 March, after the period.
            pack.programmeTasks << reportTask(QString("Task %1").arg(i), reportPdfStart.addDays(i - 20),
                                              reportPdfStart.addDays(i - 5), i % 3 == 0 ? 100 : 40);
        }
        for (int i = 0; i < 30; ++i) {
            // From ACT-10 on the title is 10 characters repeated 30 times, or 300, which is over
            // the 280 of a chunk. This pack therefore also has rows that are cut.
            pack.actionItems << reportItem(QString("ACT-%1").arg(i), QString("Action %1 ").arg(i).repeated(30));
        }
        const QByteArray bytes = buildReport(pack);
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(testing::qpdfAccepts(bytes));
        ProgressPdf pdf(bytes);
        QVERIFY(pdf.pages() > 3);
        // arg() replaces both places with the page count, since the last page's number equals the
        // total.
        QVERIFY(pdf.text(pdf.pages() - 1).contains(QString("Page %1 of %1").arg(pdf.pages())));
        // With a logo the band is white and the label's outline navy.
        QVERIFY(nearColour(pdf.fillBeside(*pdf.word(0, "Client"), 20), QColor(Qt::white)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgressReportPdf)
#include "test_progress_report_pdf.moc"
