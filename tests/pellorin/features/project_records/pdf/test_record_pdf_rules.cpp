// The rules behind the record documents: address line, colours, report numbers, due text, layout
// choice, snag decisions, grouping, survey reports and the diary's days and pages.

#include "model/records/domain/meeting_record_rules.h"
#include "model/records/domain/record_pdf_rules.h"
#include "record_pdf_fixtures.h"

#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTest>

#include <tuple>

using namespace pellorin;
using namespace pellorin::recordpdf;
using namespace pellorin::testing;

// Builds small project records in memory, passes them to the record document rules and compares
// the plain values that come back, so no PDF is drawn here. Most checks are table driven: a slot
// ending in _data declares typed columns and fills named rows, and the slot of the same name
// fetches one row per run, builds a record from it and compares. The helpers in the unnamed
// namespace turn structured results into short strings or counts, so that a failure prints
// something readable. QVariant carries the row values between the two slots, so a project type
// used as a column is declared as a metatype here.
Q_DECLARE_METATYPE(pellorin::ProjectActionItem)
Q_DECLARE_METATYPE(pellorin::recordpdf::PhotoProfile)

namespace {

// The day passed as "today" to the rules that take one. It is fixed so that lateness does not
// depend on the clock: a due date of 5 March 2026 is 5 days late against it, and 9 March is the
// latest due date that counts as overdue. Changing it shifts expected texts such as "(5d late)".
const QDate rulesToday(2026, 3, 10);

// Makes one diary record raised on the given day and hour. The id uses only the day of the month
// and the hour, so 3 March at 14 gives "d-3-14"; two entries on the same day number and hour, even
// in different months, would share an id.
ProjectActionItem diaryEntry(const QDate &day, int hour, const QCborMap &answers) {
    ProjectActionItem entry =
        recordNamed(QStringLiteral("d-%1-%2").arg(day.day()).arg(hour), QStringLiteral("DSD"), QStringLiteral("Diary"));
    entry.category = QStringLiteral("Daily site diary");
    entry.tags = {QStringLiteral("daily-site-diary")};
    entry.raisedAt = recordDay(day, hour);
    QCborMap meta;
    meta.insert(QStringLiteral("answers"), answers);
    // The answers sit one level down, under "answers" inside a journal entry of the diary kind.
    // This is the place from which the diaryDays checks below get their answers, so both the entry
    // name and the key must stay as they are.
    entry.clientJournal = {metaEntry(QStringLiteral("daily-site-diary-meta"), meta)};
    return entry;
}

// A card cell as "Label: value", with the colour name of a toned cell after it.
QString cellText(const RecordCardDetail &cell) {
    QString text = cell.label + QStringLiteral(": ") + cell.value;
    if (cell.tone) {
        const QRgb rgb = colour::toneRgb(*cell.tone);
        // A toned cell that is neither green nor red is written as amber, so the two named colours
        // have to be tested first and a further tone would also read as amber here. A cell without
        // a tone gets no suffix, which lets a row tell a plain cell from a coloured one.
        text += rgb == colour::green ? QStringLiteral(" (green)")
                : rgb == colour::red ? QStringLiteral(" (red)")
                                     : QStringLiteral(" (amber)");
    }
    return text;
}

// Flattens the cells in the order in which recordCardDetails returns them. Comparing the whole
// list therefore checks three things at once: the words, their order, and that a cell which should
// be left out really is absent.
QStringList cellTexts(const ProjectActionItem &record) {
    QStringList texts;
    for (const RecordCardDetail &cell : recordCardDetails(record, rulesToday)) {
        texts << cellText(cell);
    }
    return texts;
}

// The common starting point of the card rows. "Pending" is chosen because on its own it prints no
// client status cell and no note, so anything about the client in an expected list comes from what
// the row adds. The source that recordNamed sets does print, as "Source: Site meeting", so rows
// that do not want that cell clear it.
ProjectActionItem cardRecord() {
    ProjectActionItem record = recordNamed(QStringLiteral("c1"), QStringLiteral("ACT-1"), QStringLiteral("Card"));
    record.category = QStringLiteral("Action");
    record.clientStatus = QStringLiteral("Pending");
    return record;
}

// Reduces pages of days to the number of days on each, for example {2, 1} for three days on two
// pages. The cast to int matches the QList<int> column that diaryPages compares with, since Qt's
// size() has a wider type.
QList<int> pageSizes(const QList<QList<DiaryDay>> &pages) {
    QList<int> sizes;
    for (const auto &page : pages) {
        sizes << int(page.size());
    }
    return sizes;
}

// A picture of `size` in `format`: flat when `noisy` is false, else random pixels that keep the
// encoded bytes large.
QByteArray encodedPicture(QSize size, const char *format, bool noisy = false, int quality = 95) {
    // RGB32 stores one 32-bit value per pixel, which is what makes the cast of a scan line to QRgb
    // below valid. Another format would need a different way of writing pixels.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    if (noisy) {
        // A fixed seed gives the same pixels on each run, so the encoded sizes do not vary between
        // runs of one encoder. The unsigned arithmetic wraps at 32 bits, which is well defined.
        // The shift by 8 uses the upper 24 bits for the colour, as the low bits of such a
        // generator repeat quickly, and the top byte is then set to opaque.
        quint32 seed = 7;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = 0xff000000u | (seed >> 8);
            }
        }
    }
    // The buffer writes straight into the byte array through its address, so the array has to be
    // declared first and outlive it. The buffer must also be open for writing before the image is
    // saved to it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Wraps bytes as a data address of the kind the records hold. The type goes into the prefix
// unchecked, so a caller can label bytes as "png" that are no picture at all, and one row of
// photoBytesByProfile_data does just that.
QString base64Url(const QByteArray &bytes, const char *type) {
    return QStringLiteral("data:image/%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

// A 1 x 1 GIF: a format Qt reads but a PDF cannot embed as stored.
const QByteArray smallGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");

} // namespace

// Qt Test runs the private slots in the order declared, and runs a slot once per row when a slot
// with the same name plus _data exists. The type in QFETCH must be exactly the type given to
// addColumn, or the fetch fails at run time. A failed QCOMPARE or QVERIFY returns from the slot it
// stands in, so later checks of that row are skipped while the next row still runs.
class TestRecordPdfRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The project name is cut from the front of the address, in any letter case, together with the
    // comma or dash after it: "Mill Lane, 4 High Street" leaves "4 High Street". When nothing is
    // left, the fixed "not recorded" text is expected instead of an empty heading.
    void siteAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name and comma dropped") << "Mill Lane"
                                                << "Mill Lane, 4 High Street"
                                                << "4 High Street";
        QTest::newRow("name in other case only") << "Mill Lane"
                                                 << "mill lane"
                                                 << "Site address not recorded";
        QTest::newRow("name and dash only") << "Mill Lane"
                                            << "Mill Lane - "
                                            << "Site address not recorded";
        // The name is dropped only where it begins the address. Here it stands after the house
        // number, and removing it would leave a bare "4".
        QTest::newRow("name later on") << "Mill Lane"
                                       << "4 Mill Lane"
                                       << "4 Mill Lane";
        QTest::newRow("blank") << "Mill Lane"
                               << "   "
                               << "Site address not recorded";
        // With an empty name there is nothing to cut, yet the address is still trimmed.
        QTest::newRow("no name") << ""
                                 << " 4 High Street "
                                 << "4 High Street";
    }
    void siteAddress() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        Project project;
        project.projectName = name;
        project.siteAddress = address;
        QCOMPARE(headingSiteAddress(project), expected);
    }

    // Four rules share one table, and the "kind" column says which one a row goes to. Colours
    // travel as uint because QRgb is an unsigned integer, so no extra metatype is needed.
    void colours_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("expected");
        using Row = std::tuple<const char *, const char *, const char *, QRgb>;
        // The rows fix which word wins when a text holds several. "Closed - open item noted" has
        // both closed and open and is green. "Not agreed, noted" has a refusal beside two agreeing
        // words and is red, so refusals must be looked for before agreement. "Disagreed",
        // "Unapproved" and "nonapproved" contain an agreeing word inside a refusal, which a plain
        // search for "agreed" or "approved" would turn green. "Signed off" is amber here, although
        // the snag rules below treat the same words as finished.
        for (const auto &[name, kind, text, expected] : std::initializer_list<Row>{
                 {"reopened is open", "status", "Reopened", colour::red},
                 {"completed is closed", "status", " completed ", colour::green},
                 {"closed wins over open", "status", "Closed - open item noted", colour::green},
                 {"no action required", "status", "No action required", colour::green},
                 {"in progress", "status", "In progress", colour::amber},
                 {"approved with comments", "client", "Approved with comments", colour::green},
                 {"part approved", "client", "Part approved", colour::green},
                 {"noted", "client", " NOTED ", colour::green},
                 {"not agreed refuses", "client", "Not agreed", colour::red},
                 {"disagreed refuses", "client", "Disagreed", colour::red},
                 {"not approved refuses", "client", "Not approved", colour::red},
                 {"unapproved refuses", "client", "Unapproved", colour::red},
                 {"nonapproved refuses", "client", "nonapproved", colour::red},
                 {"refusal beside agreement", "client", "Not agreed, noted", colour::red},
                 {"rejected", "client", "Rejected", colour::red},
                 {"disputed, other case", "client", " dISPUTED ", colour::red},
                 {"rejected in part", "client", "Rejected in part", colour::red},
                 {"signed off", "client", "Signed off", colour::amber},
                 {"pending", "client", "Pending", colour::amber},
                 {"blank", "client", "", colour::amber},
             }) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(text) << uint(expected);
        }
        // The RAG text is trimmed and read in any letter case, and "Critical" counts as red
        // without being one of the three colour names.
        QTest::newRow("critical is red") << "rag"
                                         << " Critical " << uint(colour::red);
        QTest::newRow("normal is amber") << "rag"
                                         << "normal" << uint(colour::amber);
        // Category is matched with its exact letter case, unlike the status, client and RAG texts:
        // "RFI" has its own hue, while "rfi" falls through to indigo.
        QTest::newRow("category exact") << "category"
                                        << "RFI" << uint(colour::cyan);
        QTest::newRow("category case differs") << "category"
                                               << "rfi" << uint(colour::indigo);
    }
    void colours() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(uint, expected);
        // The last branch takes any kind that is not one of the three named, so a misspelt kind in
        // a row would be tested as a category without any warning. Tones and category hues come
        // from different functions and meet here as plain colour values.
        const QRgb actual = kind == "status"   ? colour::toneRgb(documentStatusTone(text))
                            : kind == "client" ? colour::toneRgb(clientStatusTone(text))
                            : kind == "rag"    ? colour::toneRgb(documentRagTone(text))
                                               : colour::hueRgb(documentCategoryHue(text));
        QCOMPARE(uint(actual), expected);
    }

    // The quick action list: eight open records, soonest due first, undated last, a shared due day in
    // document order.
    void quickActionRowsTakeTheEightSoonest() {
        QList<ProjectActionItem> records;
        // Adds one record whose id also serves as title and as the tail of its reference, so the
        // result can be checked by id alone. The lambda holds the list by reference, so the order
        // of the calls below is the order of the input.
        const auto add = [&records](const QString &id, std::optional<QDate> due, int raisedDay,
                                    const QString &status = QStringLiteral("Open")) {
            ProjectActionItem record = recordNamed(id, QStringLiteral("ACT-") + id, id);
            record.status = status;
            record.raisedAt = recordDay(QDate(2026, 3, raisedDay));
            if (due) {
                record.dueAt = recordDay(*due, 12);
            }
            records << record;
        };
        // The undated and the closed record come first in the input on purpose: neither may appear
        // among the first eight, though the closed one has the earliest due date of all.
        add("undated", std::nullopt, 1);
        add("closed", QDate(2026, 3, 1), 1, QStringLiteral("Closed"));
        // Three records share the due date 20 March. The one raised on the 5th is added before
        // those raised on the 2nd, so keeping the input order would put it first; the expected
        // order has the earlier raised ones ahead.
        add("b-late-raised", QDate(2026, 3, 20), 5);
        add("a-early-raised", QDate(2026, 3, 20), 2);
        add("c-same-instant", QDate(2026, 3, 20), 2);
        // Due dates run backwards from 14 March for d0 to 9 March for d5, so the input order is
        // the reverse of the expected one.
        for (int n = 0; n < 6; ++n) {
            add(QStringLiteral("d%1").arg(n), QDate(2026, 3, 14 - n), 1);
        }
        QStringList ids;
        for (const ProjectActionItem &row : quickActionRows(records)) {
            ids << row.id;
        }
        // Ten open records compete for eight rows. The six with dates from 9 to 14 March come
        // first, then two of the three due on the 20th. "b-late-raised" would be ninth and
        // "undated" tenth, so both are cut.
        QCOMPARE(ids, (QStringList{"d5", "d4", "d3", "d2", "d1", "d0", "a-early-raised", "c-same-instant"}));
        // Takes out d0 to d5, which stand at positions 5 to 10. Five records remain and the closed
        // one is dropped, so the four left all fit and show the tail of the order that the limit
        // of eight hid before: the late raised one, then the undated one.
        records.remove(5, 6);
        ids.clear();
        for (const ProjectActionItem &row : quickActionRows(records)) {
            ids << row.id;
        }
        QCOMPARE(ids, (QStringList{"a-early-raised", "c-same-instant", "b-late-raised", "undated"}));
        QVERIFY(quickActionRows({}).isEmpty());
    }

    // What a record card prints in its detail cells, by kind of record.
    void cardDetails_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<QStringList>("expected");
        // Sets nearly every optional value to show which ones earn a cell. The blank programme
        // activity gives none. An agreed delay alone still prints both figures, with 0 for the
        // claimed one, and a negative cost is printed with its sign. The status stays "Pending",
        // so the client shows up only as "Client response: Required".
        ProjectActionItem ordinary = cardRecord();
        ordinary.ownerName = QStringLiteral("  Sam Reid ");
        ordinary.ownerType = QStringLiteral("Subcontractor");
        ordinary.ownerCompany = QStringLiteral("Acme Ltd");
        ordinary.riskAllocation = QStringLiteral("Contractor");
        ordinary.linkedCommercialReference = QStringLiteral("VAR-3");
        ordinary.linkedProgrammeActivity = QStringLiteral(" ");
        ordinary.delayDaysAgreed = 2;
        ordinary.costImpact = QCborValue(-500.0);
        ordinary.requiresClientResponse = true;
        QTest::newRow("ordinary") << ordinary
                                  << QStringList{"Owner: Sam Reid",          "Owner type: Subcontractor",
                                                 "Owner company: Acme Ltd",  "Due: No due date",
                                                 "Risk: Contractor",         "Commercial ref: VAR-3",
                                                 "Source: Site meeting",     "Delay days: Claimed 0 / agreed 2",
                                                 "Cost impact: GBP -500.00", "Client response: Required"};
        // With nothing optional set, owner, owner type, due date and risk still print, using their
        // stand-by texts. A cost of zero, stored as an integer, counts as no cost, and an owner
        // company that was never given leaves no cell at all.
        ProjectActionItem plain = cardRecord();
        plain.source = QString();
        plain.costImpact = QCborValue(qint64(0));
        QTest::newRow("nothing optional") << plain
                                          << QStringList{"Owner: TBC / under review", "Owner type: TBC / under review",
                                                         "Due: No due date", "Risk: TBC / under review"};
        // The category is trimmed and read in any letter case, so " h&S " switches the card to the
        // health and safety cells. The owner cells disappear although name and company are set,
        // and the assessor comes from the journal entry. The score 85.0 prints as "85%". "Pending"
        // is now shown because the record has a journal entry; compare the row below where the
        // journal is cleared.
        ProjectActionItem safety = cardRecord();
        safety.category = QStringLiteral(" h&S ");
        safety.ownerName = QStringLiteral("Sam Reid");
        safety.ownerCompany = QStringLiteral("Acme Ltd");
        safety.source = QString();
        safety.clientJournal = {metaEntry(
            QStringLiteral("health-safety-meta"),
            QCborMap{{QStringLiteral("inspection_carried_out_by"), "J Hart"}, {QStringLiteral("score"), 85.0}})};
        QTest::newRow("health and safety")
            << safety
            << QStringList{"Assessor / incident reporter: J Hart", "H&S score: 85%", "Due: No due date",
                           "Risk: TBC / under review", "Client status: Pending (amber)"};
        // A blank assessor counts as missing, so the owner's name is used. The entry uses a
        // different key from the row above, so both "inspection_carried_out_by" and
        // "assessor_or_reporter" are in use. The half point in 72.5 is kept.
        ProjectActionItem ownerOnly = safety;
        ownerOnly.clientJournal = {
            metaEntry(QStringLiteral("health-safety-meta"),
                      QCborMap{{QStringLiteral("assessor_or_reporter"), " "}, {QStringLiteral("score"), 72.5}})};
        QTest::newRow("health and safety, the owner as assessor")
            << ownerOnly
            << QStringList{"Assessor / incident reporter: Sam Reid", "H&S score: 72.5%", "Due: No due date",
                           "Risk: TBC / under review", "Client status: Pending (amber)"};
        // With neither owner nor journal the assessor reads "Not recorded". Clearing the journal
        // also removes the score cell and the client status cell, since "Pending" alone is no
        // answer.
        ProjectActionItem unassessed = safety;
        unassessed.ownerName.reset();
        unassessed.clientJournal.clear();
        QTest::newRow("health and safety, nobody recorded")
            << unassessed
            << QStringList{"Assessor / incident reporter: Not recorded", "Due: No due date",
                           "Risk: TBC / under review"};
        // A status other than "Pending" is shown without any journal entry, and the refusal gives
        // the red tone from the client status rule.
        ProjectActionItem answered = cardRecord();
        answered.source = QString();
        answered.clientStatus = QStringLiteral("Not agreed");
        QTest::newRow("client refusal in red")
            << answered
            << QStringList{"Owner: TBC / under review", "Owner type: TBC / under review", "Due: No due date",
                           "Risk: TBC / under review", "Client status: Not agreed (red)"};
        // An entry of the snag kind is enough for the client status to print, even when it holds
        // nothing but a list title and the status is still "Pending".
        ProjectActionItem snag = snagNamed(QStringLiteral("s1"), QStringLiteral("SG-1"), QStringLiteral("Tile"));
        snag.source = QString();
        snag.clientStatus = QStringLiteral("Pending");
        snag.clientJournal = {metaEntry(QStringLiteral("snag-meta"), QCborMap{{QStringLiteral("list_title"), "L2"}})};
        QTest::newRow("snag meta alone is a response")
            << snag
            << QStringList{"Owner: TBC / under review", "Owner type: TBC / under review", "Due: No due date",
                           "Risk: TBC / under review", "Client status: Pending (amber)"};
    }
    void cardDetails() {
        QFETCH(ProjectActionItem, record);
        QFETCH(QStringList, expected);
        QCOMPARE(cellTexts(record), expected);
    }

    void cardNotes_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<QStringList>("expected"); // "Label | text"
        ProjectActionItem quiet = cardRecord();
        QTest::newRow("pending and nothing else: no notes") << quiet << QStringList{};
        // The evidence note is blank and so gives no note. The evidence entry has an empty map,
        // which is still listed under the general label "RFI evidence". It is no client answer, so
        // the journal text is made from the record's own status: "Client response - Approved."
        ProjectActionItem noted = cardRecord();
        noted.details = QStringLiteral("Check the lintel");
        noted.evidenceNote = QStringLiteral("  ");
        noted.clientStatus = QStringLiteral("Approved");
        noted.clientJournal = {metaEntry(QStringLiteral("rfi-evidence"), QCborMap{})};
        QTest::newRow("action note, evidence files, journal from the record")
            << noted
            << QStringList{"Action note | Check the lintel", "Client response evidence | RFI evidence",
                           "Client / contractor response journal | Client response - Approved."};
        // The same details text gets a different label by category, "H&S note" instead of "Action
        // note", and an evidence note with text is printed after it.
        ProjectActionItem safety = cardRecord();
        safety.category = QStringLiteral("H&S");
        safety.details = QStringLiteral("Edge protection missing");
        safety.evidenceNote = QStringLiteral("Photo taken");
        QTest::newRow("health and safety note")
            << safety << QStringList{"H&S note | Edge protection missing", "Evidence note | Photo taken"};
    }
    void cardNotes() {
        QFETCH(ProjectActionItem, record);
        QFETCH(QStringList, expected);
        QStringList notes;
        for (const RecordCardNote &note : recordCardNotes(record)) {
            notes << note.label + QStringLiteral(" | ") + note.text;
        }
        QCOMPARE(notes, expected);
    }

    // The three records build on each other: open without a date, the same one due yesterday, then
    // that late one closed. The last step matters most, because the record is still past its due
    // date and must nevertheless get the closed frame, so closed has to be decided before overdue.
    void cardFrames() {
        ProjectActionItem open = cardRecord();
        QCOMPARE(recordCardFrame(open, rulesToday), RecordCardFrame{});
        ProjectActionItem late = open;
        late.dueAt = recordDay(rulesToday.addDays(-1));
        // The extra round brackets are needed because the preprocessor does not treat braces as
        // grouping: without them the commas inside would split the value into several macro
        // arguments. The same goes for the braced lists in the other QCOMPARE lines.
        QCOMPARE(recordCardFrame(late, rulesToday), (RecordCardFrame{docpalette::paper, colour::overdueOutline, 0.9}));
        ProjectActionItem closed = late;
        closed.status = QStringLiteral("Closed");
        QCOMPARE(recordCardFrame(closed, rulesToday), (RecordCardFrame{colour::noteFill, colour::outline, 0.55}));
    }

    // The label joins only the parts that have content: the trimmed file name, the upload time as
    // day, month, year and clock time, and the trimmed responder, with bars between them.
    void rfiEvidenceLabels() {
        QCOMPARE(rfiEvidenceLabel(QCborMap{}), QStringLiteral("RFI evidence"));
        QCOMPARE(rfiEvidenceLabel(QCborMap{{QStringLiteral("file_name"), " answer.pdf "},
                                           {QStringLiteral("uploaded_at"), "2026-02-03T13:05:00"},
                                           {QStringLiteral("responder"), " Oak Homes "}}),
                 QStringLiteral("answer.pdf | uploaded 03.02.2026 13:05 | by Oak Homes"));
        // A blank file name is treated as missing and "soon" cannot be read as a time, so neither
        // part is printed and the general label takes over, as with an empty map.
        QCOMPARE(
            rfiEvidenceLabel(QCborMap{{QStringLiteral("file_name"), " "}, {QStringLiteral("uploaded_at"), "soon"}}),
            QStringLiteral("RFI evidence"));
    }

    // Photo panels: pictures become numbered tiles, anything else a numbered line.
    void photoPanels() {
        const QString web = QStringLiteral("https://example.com/p.jpg");
        // An embedded picture that decodes becomes a tile and leaves no link line.
        const PhotoPanelParts one = photoPanelParts({pictureUrl()});
        QCOMPARE(one.images.size(), 1);
        QVERIFY(one.links.isEmpty());
        // A web address is listed as a line and not loaded as a picture. The data address beside
        // it has no valid base64 content and turns up in neither list, so one bad value does not
        // keep the other from being shown.
        const PhotoPanelParts address = photoPanelParts({web, QStringLiteral("data:image/png;base64,!!")});
        QVERIFY(address.shown());
        QVERIFY(address.images.isEmpty());
        QCOMPARE(address.links, QStringList{web});
        // Blank and null values are removed before the panel is built, so a record holding nothing
        // but these has no panel.
        QVERIFY(!photoPanelParts(trimmedPhotoValues({QStringLiteral("  "), QString()})).shown());

        // The first list holds the completion photos and the second the originals, as the labels
        // below prove: three originals leave "Original 2" and "Original 3", two completions leave
        // "Completion 2". The first picture of each side is not among the extra tiles. The three
        // originals are identical and are still counted separately.
        const SnagPhotoParts stacked =
            snagPhotoParts({pictureUrl(30, 20), pictureUrl(31, 20)}, {pictureUrl(), pictureUrl(), pictureUrl()});
        QStringList labels;
        for (const SnagPhotoTile &tile : stacked.extraTiles()) {
            QVERIFY(!tile.image.isEmpty());
            labels << tile.label;
        }
        QCOMPARE(labels, (QStringList{"Original 2", "Original 3", "Completion 2"}));
        // With nothing but web addresses both sides are still marked as shown although neither has
        // a picture. The addresses go to one shared list, originals first, each with a prefix that
        // says which side it belongs to.
        const SnagPhotoParts links = snagPhotoParts({web}, {web});
        QVERIFY(links.showOriginal && links.showCompletion);
        QVERIFY(links.originals.isEmpty() && links.completions.isEmpty());
        QCOMPARE(links.references, (QStringList{"Original: " + web, "Completion: " + web}));
        QVERIFY(!snagPhotoParts({}, {}).shown());
    }

    // A printed reference is the upper-cased leading letters plus a number of at least three
    // digits. The number is the record's position in the report, so "sg-014" in third place prints
    // as "SG-003" and its own 14 is not used.
    void reportReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("position"); // 0: not in the map
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters upper-cased, position padded") << "sg-014" << 3 << "SG-003";
        // Without leading letters there is no prefix to build on, so the reference is printed as
        // it stands and its position is ignored. The blank reference in the next row is a
        // different case and gets the prefix "ACT".
        QTest::newRow("no leading letters unchanged") << "014" << 3 << "014";
        QTest::newRow("blank reference works on ACT") << "" << 1 << "ACT-001";
        // A record that the map does not hold falls back to its own digits: "0042" is read as 42
        // and padded to "042". If there are no digits either, the number is 1.
        QTest::newRow("absent from map takes own digits") << "SN-0042" << 0 << "SN-042";
        QTest::newRow("absent without digits is 1") << "Snag" << 0 << "SNAG-001";
        QTest::newRow("four digits printed whole") << "SG-1" << 1200 << "SG-1200";
    }
    void reportReferences() {
        QFETCH(QString, reference);
        QFETCH(int, position);
        QFETCH(QString, expected);
        const ProjectActionItem record = recordNamed("target", reference, "T");
        // Places the record at the wanted position by putting position minus 1 others in front of
        // it, for example 1199 of them for position 1200. The others need ids of their own, as the
        // map looks records up by id. Position 0 leaves the list empty, which is how the rows for
        // a missing record arise.
        QList<ProjectActionItem> ordered;
        for (int i = 1; i < position; ++i) {
            ordered << recordNamed(QStringLiteral("other-%1").arg(i), "X", "X");
        }
        if (position > 0) {
            ordered << record;
        }
        QCOMPARE(reportReference(record, reportNumberMap(ordered)), expected);
    }

    // An invalid QDate in the "due" column stands for a record without a due date. Dates print
    // with a two-digit year, and lateness is added only for an open record whose date lies before
    // the fixed today.
    void dueTexts_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no due date") << "Action" << QDate() << "Open"
                                     << "No due date";
        QTest::newRow("no weather date") << "Weather" << QDate() << "Open"
                                         << "No weather date";
        QTest::newRow("overdue shows lateness") << "Action" << QDate(2026, 3, 5) << "Open"
                                                << "05.03.26 (5d late)";
        // For weather records the date is not a deadline, so the same 5 March that is "5d late" on
        // an action prints bare. The wording for a missing date differs for them too.
        QTest::newRow("weather never late") << "Weather" << QDate(2026, 3, 5) << "Open"
                                            << "05.03.26";
        QTest::newRow("closed not late") << "Action" << QDate(2026, 3, 5) << "Closed"
                                         << "05.03.26";
        // Lateness starts the day after the due date, so a record due today carries no suffix.
        QTest::newRow("due today not late") << "Action" << rulesToday << "Open"
                                            << "10.03.26";
    }
    void dueTexts() {
        QFETCH(QString, category);
        QFETCH(QDate, due);
        QFETCH(QString, status);
        QFETCH(QString, expected);
        ProjectActionItem record = recordNamed("r", "ACT-1", "T");
        record.category = category;
        record.status = status;
        // The date is left unset when the row has none. Otherwise noon is used, because a time in
        // the middle of the day stays on the same calendar day under any shift of less than twelve
        // hours.
        if (due.isValid()) {
            record.dueAt = Instant::fromDateTime(QDateTime(due, QTime(12, 0)));
        }
        QCOMPARE(dueText(record, rulesToday), expected);
    }

    // The title is looked at as well as the records, so a list with no records can still get the
    // right layout. The layouts are compared as int to avoid a metatype for the enum.
    void layoutChoice_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("expected");
        QTest::newRow("snag title, no records") << "Level 2 SNAG list" << QStringList() << int(RegisterMode::SnagList);
        // When the title says nothing, the records decide, and they must agree: two snags give the
        // snag list, while one snag and one action fall back to the plain register.
        QTest::newRow("only snags, plain title")
            << "Register" << QStringList{"snag", "snag"} << int(RegisterMode::SnagList);
        QTest::newRow("mixed, plain title")
            << "Register" << QStringList{"snag", "action"} << int(RegisterMode::Register);
        // Both words appear in the title, and the snag layout wins, so that word must be checked
        // before "survey".
        QTest::newRow("snag wins over survey") << "Site survey snags" << QStringList() << int(RegisterMode::SnagList);
        QTest::newRow("survey title") << "Site Survey - 03.05.26" << QStringList{"action"}
                                      << int(RegisterMode::SiteSurvey);
        QTest::newRow("only surveys") << "Report" << QStringList{"survey"} << int(RegisterMode::SiteSurvey);
        // An empty list must not count as "only snags", although a check that each record is a
        // snag would be true for no records. It gives the plain register.
        QTest::newRow("empty plain title") << "Register" << QStringList() << int(RegisterMode::Register);
    }
    void layoutChoice() {
        QFETCH(QString, title);
        QFETCH(QStringList, kinds);
        QFETCH(int, expected);
        QList<ProjectActionItem> records;
        // Any kind other than "snag" and "survey" makes an ordinary action record. The records may
        // share an id within a row, since the layout depends on what kind they are.
        for (const QString &kind : kinds) {
            records << (kind == "snag"     ? snagNamed("s", "SG-1", "S")
                        : kind == "survey" ? surveyNamed("v", "SS-1", "V")
                                           : recordNamed("a", "ACT-1", "A"));
        }
        QCOMPARE(int(registerMode(title, records)), expected);
    }

    void snagDecisions_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<bool>("completionPhotos");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("label");
        // The client sees a snag as done only with completion photos, so a status of "Closed"
        // without them is still open.
        QTest::newRow("closed without photos is open")
            << "Closed"
            << "Pending" << false << QDate() << int(SnagState::Open) << "Open";
        // State and label part ways here. The photos make the snag ready for sign-off, and the
        // state, which picks the colour, stays so after a rejection; the label alone tells that
        // more work is wanted.
        QTest::newRow("rejected but ready stays blue")
            << "Closed"
            << "Rejected" << true << QDate() << int(SnagState::ReadyForSignOff) << "Further action required";
        // Completion photos together with the client's "Signed Off", trimmed and in any letter
        // case, give the final state.
        QTest::newRow("signed off") << "Closed"
                                    << " Signed Off " << true << QDate() << int(SnagState::SignedOff)
                                    << "Client signed off";
        QTest::newRow("overdue") << "Open"
                                 << "Pending" << false << QDate(2026, 3, 1) << int(SnagState::Overdue) << "Overdue";
        QTest::newRow("ready") << "Complete"
                               << "Pending" << true << QDate() << int(SnagState::ReadyForSignOff)
                               << "Ready for client sign-off";
    }
    void snagDecisions() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(bool, completionPhotos);
        QFETCH(QDate, due);
        QFETCH(int, state);
        QFETCH(QString, label);
        ProjectActionItem snag = snagNamed("s", "SG-1", "S");
        snag.status = status;
        snag.clientStatus = clientStatus;
        if (due.isValid()) {
            snag.dueAt = Instant::fromDateTime(QDateTime(due, QTime(12, 0)));
        }
        // Completion photos are held as an array in the snag entry of the journal, not in the
        // record's own photo list. One picture is enough to move a closed or complete snag from
        // open to ready.
        if (completionPhotos) {
            QCborMap meta;
            meta.insert(QStringLiteral("completion_photos"), QCborArray{pictureUrl()});
            snag.clientJournal = {metaEntry(QStringLiteral("snag-meta"), meta)};
        }
        QCOMPARE(int(snagState(snag, rulesToday)), state);
        QCOMPARE(snagDecisionLabel(snag, rulesToday), label);
    }

    // The summary band's tiles: each snag counts once, in the class its state gives.
    void snagClassCountsCoverEverySnag() {
        // An empty list gives the value-initialised counts, so the band has defined figures even
        // without snags.
        QCOMPARE(snagClassCounts({}, rulesToday), SnagClassCounts{});
        // Builds a snag for each case in one line. They share one reference, because the counts
        // rest on status, client status, photos and due date, and the ids merely name the cases.
        const auto snag = [](const QString &id, const QString &status, const QString &clientStatus, bool completed,
                             const QDate &due = QDate()) {
            ProjectActionItem item = snagNamed(id, QStringLiteral("SG-1"), QStringLiteral("S"));
            item.status = status;
            item.clientStatus = clientStatus;
            if (due.isValid()) {
                item.dueAt = Instant::fromDateTime(QDateTime(due, QTime(12, 0)));
            }
            if (completed) {
                QCborMap meta;
                meta.insert(QStringLiteral("completion_photos"), QCborArray{pictureUrl()});
                item.clientJournal = {metaEntry(QStringLiteral("snag-meta"), meta)};
            }
            return item;
        };
        const QList<ProjectActionItem> snags{
            snag("open", "Open", "Pending", false),
            snag("closed-bare", "Closed", "Pending", false),
            snag("late", "Open", "Pending", false, QDate(2026, 3, 1)),
            snag("rejected", "Closed", "Rejected", true),
            snag("ready", "Complete", "Pending", true),
            snag("signed", "Closed", "Signed off", true),
        };
        // Of the six snags, "open" and "closed-bare" are open, "late" is overdue, "rejected" and
        // "ready" are ready for sign-off and "signed" is signed off. The four counts add up to 6,
        // so none is lost or counted twice. The rejected snag goes by its state and not by its
        // label.
        QCOMPARE(snagClassCounts(snags, rulesToday), (SnagClassCounts{2, 1, 2, 1}));
    }

    // The plan key lists a drawing's first eight snags by their own reference number while the
    // numbers printed come from the report order; the rest are counted in one line.
    void planKeyTakesTheFirstEightByReference_data() {
        // In the "overflow" column "-" means that there is no such line, which keeps it apart from
        // a line that is present but empty.
        QTest::addColumn<int>("snags");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("one") << 1 << QStringList{"SG-001 (Amber)"} << "-";
        QTest::newRow("eight, no overflow line")
            << 8 << QStringList{"SG-008 (Amber)", "SG-007 (Amber)", "SG-006 (Amber)", "SG-005 (Amber)",
                                "SG-004 (Amber)", "SG-003 (Amber)", "SG-002 (Amber)", "SG-001 (Amber)"}
            << "-";
        // With nine snags the report order is sg-9 down to sg-1, so sg-1 prints as SG-009 and sg-8
        // as SG-002. The key takes sg-1 to sg-8; what remains is sg-9, printed as SG-001, and that
        // one is counted in the overflow line.
        QTest::newRow("nine, one more") << 9 << QStringList{"SG-009 (Amber)", "SG-008 (Amber)", "SG-007 (Amber)",
                                                            "SG-006 (Amber)", "SG-005 (Amber)", "SG-004 (Amber)",
                                                            "SG-003 (Amber)", "SG-002 (Amber)"}
                                        << "+ 1 more shown in the trade log below";
        // Here sg-1 prints as SG-012 and sg-8 as SG-005, and sg-9 to sg-12 make up the 4 in the
        // overflow line.
        QTest::newRow("twelve, four more")
            << 12 << QStringList{"SG-012 (Amber)", "SG-011 (Amber)", "SG-010 (Amber)", "SG-009 (Amber)",
                                 "SG-008 (Amber)", "SG-007 (Amber)", "SG-006 (Amber)", "SG-005 (Amber)"}
            << "+ 4 more shown in the trade log below";
    }
    void planKeyTakesTheFirstEightByReference() {
        QFETCH(int, snags);
        QFETCH(QStringList, headings);
        QFETCH(QString, overflow);
        // The report order is the reverse of the reference numbers (sg-N stands first).
        QList<ProjectActionItem> reportOrder;
        for (int n = snags; n >= 1; --n) {
            reportOrder << snagNamed(QStringLiteral("s%1").arg(n), QStringLiteral("sg-%1").arg(n),
                                     QStringLiteral("Snag %1").arg(n));
        }
        // The number map is made from the same list that goes to the key. Position decides what is
        // printed and the snag's own reference decides the order, and reversing one against the
        // other is what shows a mix-up of the two.
        const SnagPlanKey key = snagPlanKey(reportOrder, reportNumberMap(reportOrder), rulesToday);
        QStringList shown;
        QList<int> numbers;
        for (const SnagPlanKeyEntry &entry : key.entries) {
            shown << entry.heading;
            numbers << entry.number;
        }
        QCOMPARE(shown, headings);
        QCOMPARE(numbers.first(), snags); // sg-1, last in the report order
        QCOMPARE(key.overflow.value_or(QStringLiteral("-")), overflow);
    }

    // An entry's words: the instruction, else the title; the trimmed trade, else the owner type;
    // the RAG as one of its three names.
    void planKeyEntryWords() {
        // Each preferred field is blank rather than unset, so the values must be trimmed before
        // the fallback is chosen: the title stands in for the instruction and the owner type for
        // the trade. The priority "high" is printed as "Red".
        ProjectActionItem bare = snagNamed("a", "SG-1", "Chipped skirting");
        bare.details = QStringLiteral("  ");
        bare.ownerName = QStringLiteral(" ");
        bare.ownerType = QStringLiteral("Subcontractor");
        bare.priority = QStringLiteral("high");
        ProjectActionItem full = snagNamed("b", "SG-2", "Door");
        full.details = QStringLiteral("  Ease and rehang the door  ");
        full.ownerName = QStringLiteral("  Joiner ");
        full.priority = QStringLiteral("Green");
        full.status = QStringLiteral("Open");
        full.dueAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        // The longer record is first in the report and so gets number 1, but the key sorts by own
        // reference. The bare snag, SG-1, therefore leads the entries while carrying the printed
        // number 2.
        const SnagPlanKey key = snagPlanKey({full, bare}, reportNumberMap({full, bare}), rulesToday);
        QCOMPARE(key.entries.size(), 2);
        QCOMPARE(key.entries[0],
                 (SnagPlanKeyEntry{2, SnagState::Open, QStringLiteral("SG-002 (Red)"),
                                   QStringLiteral("Chipped skirting"), QStringLiteral("Subcontractor")}));
        // Due on 1 March and still open against 10 March, so this entry is overdue, while the bare
        // one without a due date is open.
        QCOMPARE(key.entries[1],
                 (SnagPlanKeyEntry{1, SnagState::Overdue, QStringLiteral("SG-001 (Green)"),
                                   QStringLiteral("Ease and rehang the door"), QStringLiteral("Joiner")}));
        QVERIFY(!key.overflow);
    }

    // The line grows with what is recorded: nothing without responder and signature, the trimmed
    // responder alone, then the signer "on behalf of" the responder. The same snag is filled step
    // by step, so the order of the assignments is part of the check.
    void signedByLine() {
        ProjectActionItem snag = snagNamed("s", "SG-1", "S");
        QCOMPARE(snagSignedByLine(snag), std::nullopt);
        snag.clientResponder = QStringLiteral(" Oak Homes ");
        QCOMPARE(snagSignedByLine(snag), QStringLiteral("Signed off by Oak Homes"));
        snag.clientSignature = QStringLiteral("J. Smith");
        QCOMPARE(snagSignedByLine(snag), QStringLiteral("Signed off by J. Smith on behalf of Oak Homes"));
    }

    // The words of a client snag card: its boxes appear only with something in them.
    void clientSnagCardWords_data() {
        QTest::addColumn<ProjectActionItem>("snag");
        QTest::addColumn<QString>("detailLine");
        QTest::addColumn<QString>("instruction"); // "-": no box
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("history");
        // This snag is number 2 in the map used by the slot below, so its line starts with "Item
        // 2" whatever its reference SG-014 says. With no instruction there is no room to read an
        // area from, and with no owner name the trade is the owner type.
        ProjectActionItem bare = snagNamed("s1", "SG-014", "Cracked tile");
        bare.ownerType = QStringLiteral("Tiler");
        QTest::newRow("no instruction: trade still in the line")
            << bare << "Item 2 | Area: Unallocated area | Owner: Tiler | Due: No due date"
            << "-"
            << "-"
            << "-";
        // The area is taken from the text after "Room:" in the instruction, up to its end, and the
        // owner name now goes before the type. The response box starts with "Signed off by" even
        // though the status is "Rejected", and adds the comment. In the history the rejection
        // becomes a sentence of its own, and the trade's "Replaced" is not printed on the client's
        // card.
        ProjectActionItem answered = bare;
        answered.details = QStringLiteral(" Room: Kitchen - replace the tile ");
        answered.ownerName = QStringLiteral("Tile Co");
        answered.clientResponder = QStringLiteral("Oak Homes");
        answered.clientComment = QStringLiteral("Still cracked");
        answered.clientStatus = QStringLiteral("Rejected");
        answered.clientJournal = {
            metaEntry(QStringLiteral("client"), QCborMap{{QStringLiteral("status"), "Rejected"}}),
            metaEntry(QStringLiteral("trade"), QCborMap{{QStringLiteral("comment"), "Replaced"}})};
        QTest::newRow("instruction, responder and comment, history without trade comments")
            << answered << "Item 2 | Area: Kitchen - replace the tile | Owner: Tile Co | Due: No due date"
            << "Room: Kitchen - replace the tile"
            << "Signed off by Oak Homes - Comment: Still cracked"
            << "Client requested further action.";
        // A signature without a responder or comment opens no box, so the signature only adds to a
        // response that is already there.
        ProjectActionItem signatureOnly = bare;
        signatureOnly.clientSignature = QStringLiteral("J. Smith");
        QTest::newRow("a signature alone: no response box")
            << signatureOnly << "Item 2 | Area: Unallocated area | Owner: Tiler | Due: No due date"
            << "-"
            << "-"
            << "-";
        // The id is not in the map, so the item number falls back to the digits of the reference:
        // SG-014 gives 14, without the leading zero. A responder alone is enough both for a
        // response box and for a history line, although the journal is empty and the status still
        // "Pending".
        ProjectActionItem unnumbered = bare;
        unnumbered.id = QStringLiteral("elsewhere");
        unnumbered.clientResponder = QStringLiteral("Oak Homes");
        QTest::newRow("not in the list: its own digits; a responder alone")
            << unnumbered << "Item 14 | Area: Unallocated area | Owner: Tiler | Due: No due date"
            << "-"
            << "Signed off by Oak Homes"
            << "Client response - Pending by Oak Homes.";
    }
    void clientSnagCardWords() {
        QFETCH(ProjectActionItem, snag);
        QFETCH(QString, detailLine);
        QFETCH(QString, instruction);
        QFETCH(QString, response);
        QFETCH(QString, history);
        const QHash<QString, int> numbers{{QStringLiteral("s0"), 1}, {QStringLiteral("s1"), 2}};
        const ClientSnagCardText text = clientSnagCardText(snag, numbers, rulesToday);
        // Turns a missing box into "-", so that a row can tell "no box" from a box with empty
        // text, which would be drawn as an empty frame.
        const auto shown = [](const std::optional<QString> &box) { return box.value_or(QStringLiteral("-")); };
        QCOMPARE(text.detailLine, detailLine);
        QCOMPARE(shown(text.instruction), instruction);
        QCOMPARE(shown(text.response), response);
        QCOMPARE(shown(text.history), history);
    }

    // A snag finds its drawing in two ways: its linked reference equals the drawing's reference
    // after trimming, or its journal entry holds the drawing's id. Both snags end up in one group.
    // A reference that matches no drawing is not dropped but goes to a group without a drawing,
    // which stands first in this result.
    void drawingGroups() {
        ProjectActionItem drawing = recordNamed("dr-1", "DR-01", "Ground floor");
        ProjectActionItem byReference = snagNamed("s1", "SG-1", "A");
        byReference.linkedCommercialReference = QStringLiteral(" DR-01 ");
        ProjectActionItem byMeta = snagNamed("s2", "SG-2", "B");
        QCborMap meta;
        meta.insert(QStringLiteral("drawing_id"), QStringLiteral("dr-1"));
        byMeta.clientJournal = {metaEntry(QStringLiteral("snag-meta"), meta)};
        ProjectActionItem unknown = snagNamed("s3", "SG-3", "C");
        unknown.linkedCommercialReference = QStringLiteral("nowhere");
        const QList<RecordGroup> groups = groupsByDrawing({unknown, byReference, byMeta}, {drawing}, false);
        QCOMPARE(groups.size(), 2);
        // The group without a drawing is checked before the other is followed through its drawing
        // value, which may only be read when present.
        QVERIFY(!groups[0].drawing);
        QCOMPARE(groups[0].records.size(), 1);
        QCOMPARE(groups[1].drawing->id, QStringLiteral("dr-1"));
        QCOMPARE(groups[1].records.size(), 2);
    }

    // "Plumber" and "  Plumber " are one trade, as the key is trimmed before grouping. A blank
    // owner name falls back to the owner type. Within the group SG-1 comes before SG-2 although it
    // was passed later.
    void tradesIgnoreSpacesAndFallBackToType() {
        ProjectActionItem a = snagNamed("a", "SG-2", "A");
        a.ownerName = QStringLiteral("Plumber");
        ProjectActionItem b = snagNamed("b", "SG-1", "B");
        b.ownerName = QStringLiteral("  Plumber ");
        ProjectActionItem c = snagNamed("c", "SG-3", "C");
        c.ownerName = QStringLiteral(" ");
        c.ownerType = QStringLiteral("Trade");
        const QList<RecordGroup> trades = snagsByTrade({a, b, c});
        QCOMPARE(trades.size(), 2);
        QCOMPARE(trades[0].key, QStringLiteral("Plumber"));
        QCOMPARE(trades[0].records.first().id, QStringLiteral("b")); // by reference number
        QCOMPARE(trades[1].key, QStringLiteral("Trade"));
    }

    void surveyReports() {
        // Title and date of the report are kept in each survey record's own journal entry, so
        // records belong to one report by carrying matching values. The hour decides which record
        // of a report was raised later.
        auto survey = [](const QString &id, const QString &title, int hour, const QString &date) {
            ProjectActionItem record = surveyNamed(id, "SS-1", id);
            record.raisedAt = recordDay(QDate(2026, 5, 3), hour);
            QCborMap meta;
            meta.insert(QStringLiteral("report_title"), title);
            meta.insert(QStringLiteral("report_date"), date);
            record.clientJournal = {metaEntry(QStringLiteral("site-survey-meta"), meta)};
            return record;
        };
        // The namespace has to be written out because inside the class the plain name finds the
        // slot itself, not the rule. "Roof: Survey!" and "roof survey" on the same date form one
        // report, so punctuation and letter case do not separate reports. Four records therefore
        // give three groups, with the newer date ahead of 1 April.
        const QList<records::SiteSurveyReportGroup> groups = recordpdf::surveyReports(
            {survey("late", "Roof: Survey!", 15, "2026-05-03"), survey("early", "roof survey", 8, "2026-05-03"),
             survey("older", "Basement", 9, "2026-04-01"), survey("same-day", "Attic", 10, "2026-05-03")});
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].title, QStringLiteral("Attic"));
        QCOMPARE(groups[1].title, QStringLiteral("Roof: Survey!")); // the later-raised record's title
        // Title and order follow different ends of the group: the title comes from the record
        // raised at 15, while the records themselves start with the one raised at 8.
        QCOMPARE(groups[1].records.first().id, QStringLiteral("early"));
        QCOMPARE(groups[2].title, QStringLiteral("Basement"));
        QCOMPARE(records::siteSurveyReportDisplayLabel(groups[2]), QStringLiteral("Basement - 01.04.2026"));
    }

    // A drawing's survey key: its first ten records in report order, and one line counting the rest.
    void surveyPlanKeyTakesTheFirstTen_data() {
        // The rows sit on both sides of the limit of ten. Eleven and twelve are both needed, since
        // the line says "record" for one left over and "records" for more.
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("one") << 1 << "-";
        QTest::newRow("ten, no line") << 10 << "-";
        QTest::newRow("eleven, singular") << 11 << "+ 1 further survey record shown in full below";
        QTest::newRow("twelve, plural") << 12 << "+ 2 further survey records shown in full below";
    }
    void surveyPlanKeyTakesTheFirstTen() {
        QFETCH(int, records);
        QFETCH(QString, overflow);
        QList<ProjectActionItem> reportOrder;
        // Own references fall from SS-49 while the report order rises, so sorting by reference
        // would reverse the list. Unlike the snag key, this key has to keep the report order, and
        // number n must be paired with "Point n".
        for (int n = 1; n <= records; ++n) {
            // References run against the report order: the printed numbers must not follow them.
            reportOrder << surveyNamed(QStringLiteral("v%1").arg(n), QStringLiteral("SS-%1").arg(50 - n),
                                       QStringLiteral("Point %1").arg(n));
        }
        const SurveyPlanKey key = surveyPlanKey(reportOrder, reportNumberMap(reportOrder));
        QList<int> numbers;
        QStringList titles;
        for (const SurveyPlanKeyEntry &entry : key.entries) {
            numbers << entry.number;
            titles << entry.title;
        }
        // The key never holds more than ten rows, so the checks below run over ten rows or over as
        // many records as there are.
        const int rows = std::min(records, 10);
        QCOMPARE(numbers.size(), rows);
        for (int n = 1; n <= rows; ++n) {
            QCOMPARE(numbers[n - 1], n);
            QCOMPARE(titles[n - 1], QStringLiteral("Point %1").arg(n));
        }
        QCOMPARE(key.overflow.value_or(QStringLiteral("-")), overflow);
    }

    // Where a key row says its record is, and the dimensions it carries.
    void surveyPlanKeyRowWords_data() {
        // Two questions are kept apart here: whether the record is marked on the drawing, and what
        // text describes the place. An area without a mark does not count as a location, so "Loft"
        // is not printed for the first row.
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("dimensions");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("keptDimensions");
        QTest::newRow("not marked: the area is not a location") << false << "Loft"
                                                                << ""
                                                                << "Location not marked"
                                                                << "-";
        QTest::newRow("marked with an area") << true << "  Loft  "
                                             << ""
                                             << "Loft"
                                             << "-";
        QTest::newRow("marked, blank area") << true << " "
                                            << ""
                                            << "Location marked"
                                            << "-";
        QTest::newRow("dimensions kept, trimmed") << true << ""
                                                  << "  2.4 m x 3.1 m "
                                                  << "Location marked"
                                                  << "2.4 m x 3.1 m";
        QTest::newRow("blank dimensions are none") << false << ""
                                                   << "   "
                                                   << "Location not marked"
                                                   << "-";
    }
    void surveyPlanKeyRowWords() {
        QFETCH(bool, marked);
        QFETCH(QString, area);
        QFETCH(QString, dimensions);
        QFETCH(QString, where);
        QFETCH(QString, keptDimensions);
        ProjectActionItem record = surveyNamed("v", "SS-1", "Boiler flue");
        record.linkedProgrammeActivity = area;
        QCborMap meta{{QStringLiteral("dimensions"), dimensions}};
        // A mark needs both coordinates, which lie between 0 and 1 here. They are left out
        // altogether for an unmarked record, not set to zero. The area itself comes from the
        // linked activity field set above.
        if (marked) {
            meta.insert(QStringLiteral("location_x"), 0.25);
            meta.insert(QStringLiteral("location_y"), 0.75);
        }
        record.clientJournal = {metaEntry(QStringLiteral("site-survey-meta"), meta)};
        const SurveyPlanKey key = surveyPlanKey({record}, reportNumberMap({record}));
        QCOMPARE(key.entries.size(), 1);
        const SurveyPlanKeyEntry &entry = key.entries.first();
        QCOMPARE(entry.located, marked);
        QCOMPARE(entry.where, where);
        QCOMPARE(entry.dimensions.value_or(QStringLiteral("-")), keptDimensions);
    }

    // A survey card's evidence items and how its panel shows them.
    void surveyEvidence_data() {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QString>("sketch");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("more");
        // One picture that decodes and one that does not are used throughout. "AAAA" is valid
        // base64 but gives three zero bytes, which are no image, so it tests the decoding of the
        // picture and not that of the text.
        const QString picture = pictureUrl(120, 90);
        const QString broken = QStringLiteral("data:image/png;base64,AAAA");
        // The panel keeps a width of 176 even with nothing to show, the same as for one item, and
        // takes 356 from two items on.
        QTest::newRow("none") << QStringList() << "" << QStringList() << 176.0 << 0 << "-";
        QTest::newRow("one photo") << QStringList{picture} << "" << QStringList{"Survey photo"} << 176.0 << 1 << "-";
        QTest::newRow("a sketch alone") << QStringList() << picture << QStringList{"Survey sketch"} << 176.0 << 1
                                        << "-";
        QTest::newRow("photo and sketch side by side")
            << QStringList{picture} << picture << QStringList{"Survey photo", "Survey sketch"} << 356.0 << 2 << "-";
        // The item list keeps all five entries, photos first and the sketch last. The layout is
        // what limits the panel to two, so the remaining three are counted in the line below it.
        QTest::newRow("four photos and a sketch")
            << QStringList{picture, picture, picture, picture} << picture
            << QStringList{"Survey photo", "Survey photo", "Survey photo", "Survey photo", "Survey sketch"} << 356.0
            << 2 << "+ 3 more attached";
        // Of four photo values and a sketch only the last photo survives: the web address, the
        // blank and the broken picture are left out, and so is the broken sketch. The good one has
        // spaces around it, which must be trimmed before decoding. Values left out are not counted
        // as "more attached".
        QTest::newRow("web address, blank and broken pictures left out")
            << QStringList{"https://example.com/boiler.jpg", "  ", broken, " " + picture + " "} << broken
            << QStringList{"Survey photo"} << 176.0 << 1 << "-";
    }
    void surveyEvidence() {
        QFETCH(QStringList, photos);
        QFETCH(QString, sketch);
        QFETCH(QStringList, labels);
        QFETCH(qreal, width);
        QFETCH(int, shown);
        QFETCH(QString, more);
        ProjectActionItem record = surveyNamed("v", "SS-1", "Boiler flue");
        record.photoUrls = photos;
        record.clientJournal = {
            metaEntry(QStringLiteral("site-survey-meta"), QCborMap{{QStringLiteral("sketch_image"), sketch}})};
        // Written with its namespace because the slot has the same name and would be found first.
        // The number of items that comes back, not the number of stored values, is then passed to
        // the layout.
        const QList<SurveyEvidenceItem> items = recordpdf::surveyEvidence(record);
        QStringList seen;
        for (const SurveyEvidenceItem &item : items) {
            seen << item.label;
            // An item must hold bytes that can be drawn, so a picture that fails to decode may not
            // get as far as the list.
            QVERIFY(!QImage::fromData(item.image).isNull());
        }
        QCOMPARE(seen, labels);
        const SurveyEvidenceLayout layout = surveyEvidenceLayout(items.size());
        QCOMPARE(layout.width, width);
        QCOMPARE(int(layout.shown), shown);
        QCOMPARE(layout.more.value_or(QStringLiteral("-")), more);
    }

    // The line under a card's title: report reference, local raised time, area when there is one.
    void surveyCardLines_data() {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("expected");
        // London is one hour ahead of UTC in July, so 23:30 on the 14th becomes 00:30 on the 15th
        // and both date and time change. In January, the next row, the two agree. The number 002
        // is the record's place in the report, not the 3 of its own reference SS-3.
        QTest::newRow("a summer night is the next local day") << "2026-07-14T23:30:00Z"
                                                              << "  Loft "
                                                              << "SS-002 | 15.07.2026 00:30 | Loft";
        QTest::newRow("winter, no area") << "2026-01-14T09:05:00Z"
                                         << " "
                                         << "SS-002 | 14.01.2026 09:05";
    }
    void surveyCardLines() {
        QFETCH(QString, raised);
        QFETCH(QString, area);
        QFETCH(QString, expected);
        // The expected times are London times. The object is held in a local variable so that it
        // lasts until the slot ends, past the formatting call below.
        const LondonTime london;
        ProjectActionItem first = surveyNamed("a", "SS-7", "First");
        ProjectActionItem second = surveyNamed("b", "SS-3", "Second");
        // The parse result is followed without a check, so the "raised" text of a row has to be a
        // valid timestamp.
        second.raisedAt = *Instant::parse(raised);
        second.linkedProgrammeActivity = area;
        QCOMPARE(surveyCardLine(second, reportNumberMap({first, second})), expected);
    }

    // A score may be stored as a number or as text. Numbers lose a needless ".0" but keep a real
    // decimal, text is trimmed and passed on as it is, and blank text counts as no score, which
    // the slot below shows as an empty string.
    void healthSafetyScores_data() {
        QTest::addColumn<QCborValue>("score");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole real") << QCborValue(85.0) << "85";
        QTest::newRow("one decimal") << QCborValue(72.5) << "72.5";
        QTest::newRow("text as written") << QCborValue(QStringLiteral(" good ")) << "good";
        QTest::newRow("blank") << QCborValue(QStringLiteral(" ")) << "";
    }
    void healthSafetyScores() {
        QFETCH(QCborValue, score);
        QFETCH(QString, expected);
        ProjectActionItem record = recordNamed("h", "HS-1", "H");
        QCborMap meta;
        meta.insert(QStringLiteral("score"), score);
        record.clientJournal = {metaEntry(QStringLiteral("health-safety-meta"), meta)};
        QCOMPARE(healthSafetyScoreText(record).value_or(QString()), expected);
    }

    // Two entries on one day become a single day with merged answers. The afternoon entry is
    // passed first, yet its area comes second, so the merge follows the time raised. "Rain " and
    // "Rain" are equal after trimming and print once, while different answers are joined with a
    // bar. A question nobody answered has no key, which spares the page an empty box.
    void diaryAnswersMerge() {
        QCborMap first;
        first.insert(QStringLiteral("weather"), QStringLiteral("Rain "));
        first.insert(QStringLiteral("areas"), QStringLiteral("Plot 1"));
        QCborMap second;
        second.insert(QStringLiteral("weather"), QStringLiteral("Rain"));
        second.insert(QStringLiteral("areas"), QStringLiteral("Plot 2"));
        const QList<DiaryDay> days =
            diaryDays({diaryEntry(QDate(2026, 3, 3), 14, second), diaryEntry(QDate(2026, 3, 3), 8, first)}, false);
        QCOMPARE(days.size(), 1);
        QCOMPARE(days[0].answers.value("weather"), QStringLiteral("Rain"));
        QCOMPARE(days[0].answers.value("areas"), QStringLiteral("Plot 1 | Plot 2"));
        QVERIFY(!days[0].answers.contains("materials"));
    }

    // Days are paired up in order, at most two to a page. A day with three records, or with more
    // than 1150 characters of answers, takes a page of its own.
    void diaryPages_data() {
        QTest::addColumn<QList<int>>("recordsPerDay");
        QTest::addColumn<QList<int>>("answerLengths");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("three short days") << QList<int>{1, 1, 1} << QList<int>{10, 10, 10} << QList<int>{2, 1};
        // The middle day needs its own page, and that also separates its neighbours: the first is
        // not held back to be paired with the third, as this would break the order of the days.
        QTest::newRow("busy middle day") << QList<int>{1, 3, 1} << QList<int>{10, 10, 10} << QList<int>{1, 1, 1};
        // This row and the next mark the exact limit: 1151 characters stand alone, 1150 may still
        // share a page.
        QTest::newRow("1151 characters alone") << QList<int>{1, 1} << QList<int>{1151, 10} << QList<int>{1, 1};
        QTest::newRow("1150 characters shares") << QList<int>{1, 1} << QList<int>{1150, 10} << QList<int>{2};
        QTest::newRow("one day") << QList<int>{2} << QList<int>{10} << QList<int>{1};
        QTest::newRow("odd last day alone")
            << QList<int>{1, 1, 1, 1, 1} << QList<int>{10, 10, 10, 10, 10} << QList<int>{2, 2, 1};
        // Length is checked for the second day of a possible pair too, so the short first day does
        // not pull the long one onto its page.
        QTest::newRow("long day after a short one")
            << QList<int>{1, 1, 1} << QList<int>{10, 1151, 10} << QList<int>{1, 1, 1};
    }
    void diaryPages() {
        QFETCH(QList<int>, recordsPerDay);
        QFETCH(QList<int>, answerLengths);
        QFETCH(QList<int>, expected);
        QList<ProjectActionItem> entries;
        for (int day = 0; day < recordsPerDay.size(); ++day) {
            for (int r = 0; r < recordsPerDay[day]; ++r) {
                QCborMap answers;
                // Only the first entry of a day answers, so the day's total is the length given.
                answers.insert(QStringLiteral("work_carried_out"),
                               r == 0 ? QString(answerLengths[day], 'w') : QString());
                // Days start at 2 March and the entries of a day at 8 o'clock, one hour apart, so
                // each entry keeps an id of its own. Three records on one day are thus raised at
                // 8, 9 and 10.
                entries << diaryEntry(QDate(2026, 3, 2 + day), 8 + r, answers);
            }
        }
        QCOMPARE(pageSizes(diaryPageGroups(diaryDays(entries, false))), expected);
    }

    void diaryPeopleAndDates() {
        // The three entries test where the name comes from. The first has a raiser. The second has
        // one that is blank, and its owner is not used in its place. The third sets no raiser, so
        // its owner "Bob" is named. The times of all three are listed, but just two people.
        ProjectActionItem a = diaryEntry(QDate(2026, 3, 3), 8, {});
        a.raisedBy = QStringLiteral("Ann");
        ProjectActionItem b = diaryEntry(QDate(2026, 3, 3), 14, {});
        b.raisedBy = QStringLiteral(" ");
        b.ownerName = QStringLiteral("Owner not used");
        ProjectActionItem c = diaryEntry(QDate(2026, 3, 3), 16, {});
        c.ownerName = QStringLiteral("Bob");
        const QList<DiaryDay> days = diaryDays({a, b, c}, false);
        QCOMPARE(diaryDayTimesAndPeople(days[0]), QStringLiteral("08:00, 14:00, 16:00 - Ann, Bob"));
        // One day is written in full with its weekday, while two or more days give a range from
        // first to last with short month names. An empty list has a text of its own, so the first
        // and last day are not read when there are none.
        QCOMPARE(diaryDateRangeText(days), QStringLiteral("Tuesday 03 March 2026"));
        const QList<DiaryDay> two = diaryDays({a, diaryEntry(QDate(2026, 3, 10), 9, {})}, false);
        QCOMPARE(diaryDateRangeText(two), QStringLiteral("03 Mar 2026 to 10 Mar 2026"));
        QCOMPARE(diaryDateRangeText({}), QStringLiteral("No diary dates selected"));
    }

    // The photo log and the meeting record name their visit by the week a record names, and take
    // the latest report by week before day.
    void weekNumbers_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("week"); // -1: none
        // The number is read as a number, so "012" gives 12. The word must be "week" followed by
        // digits, in any letter case and with or without a space; "Weekly" does not match.
        QTest::newRow("leading zeros dropped") << "Site visit week 012"
                                               << ""
                                               << "" << 12;
        QTest::newRow("weekly is no week") << "Weekly inspection"
                                           << ""
                                           << "" << -1;
        QTest::newRow("from the details") << "Site visit"
                                          << "week 4 actions"
                                          << "" << 4;
        QTest::newRow("from the reference") << "Site visit"
                                            << ""
                                            << "WEEK07" << 7;
        // Title, details and reference are possible sources, and the title comes first: its 9 is
        // used although the details name week 4.
        QTest::newRow("title before details") << "Week 9 walk"
                                              << "week 4 actions"
                                              << "" << 9;
    }
    void weekNumbers() {
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, reference);
        QFETCH(int, week);
        ProjectActionItem record = recordNamed("r", reference, title);
        record.details = details;
        // The -1 of a row stands for "no week" and is turned into an empty optional, so that a
        // missing week is not confused with a real number.
        QCOMPARE(reportWeekNumber(record), week < 0 ? std::nullopt : std::optional<int>(week));
    }

    void latestReports_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second"); // raised a week after the first
        QTest::addColumn<QString>("latest");
        // The week in the title outranks the day raised: week 12 wins over week 3 although it was
        // raised seven days earlier.
        QTest::newRow("the higher week, though raised first") << "Site visit week 12"
                                                              << "Site visit week 3"
                                                              << "first";
        QTest::newRow("no weeks: the later raised") << "Site visit"
                                                    << "Site walk"
                                                    << "second";
        // Weeks decide only when both reports name one. With a single week there is nothing to
        // compare it with, so the later raised report is taken even though the other has a number.
        QTest::newRow("one week only: the later raised") << "Site visit week 12"
                                                         << "Site walk"
                                                         << "second";
    }
    void latestReports() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, latest);
        // The first record counts as a site report by its category and the second by its tag, so
        // both ways are tested together. The third has neither. Its title names week 40, the
        // highest of all, so it would win if ordinary records were let in.
        ProjectActionItem a = recordNamed("first", "SN-1", first);
        a.category = QStringLiteral("Site meeting report");
        a.raisedAt = recordDay(QDate(2026, 2, 3));
        ProjectActionItem b = recordNamed("second", "SN-2", second);
        b.tags = {QStringLiteral("site-report")};
        b.raisedAt = recordDay(QDate(2026, 2, 10));
        const ProjectActionItem other = recordNamed("note", "SN-3", "Site visit week 40");
        // The same records are passed in both orders, so the answer cannot come from their place
        // in the list. The last check shows that without a site report there is no result at all.
        QCOMPARE(latestSiteReport({a, other, b})->id, latest);
        QCOMPARE(latestSiteReport({b, other, a})->id, latest);
        QVERIFY(!latestSiteReport({other}));
    }

    // Both addresses are trimmed before they are judged blank, and the client's is used only when
    // the site's has nothing left. If both are blank, the text is the same as for a heading
    // without an address.
    void recordSiteAddresses_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the site's") << " 4 High Street "
                                    << "1 Oak Road"
                                    << "4 High Street";
        QTest::newRow("the client's when the site's is blank") << "  "
                                                               << " 1 Oak Road "
                                                               << "1 Oak Road";
        QTest::newRow("neither") << ""
                                 << " "
                                 << "Site address not recorded";
    }
    void recordSiteAddresses() {
        QFETCH(QString, site);
        QFETCH(QString, client);
        QFETCH(QString, expected);
        Project project = recordProject();
        project.siteAddress = site;
        project.clientAddress = client;
        QCOMPARE(recordSiteAddress(project), expected);
    }

    // A daily diary record by its tag, category or source (trimmed, any case): its photos without a
    // note print no note box.
    void diaryRecords_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("diary");
        QTest::newRow("tagged") << QStringList{"daily-site-diary"} << "Photo evidence"
                                << "" << true;
        QTest::newRow("by category") << QStringList{} << " Daily Site Diary "
                                     << "" << true;
        QTest::newRow("by source") << QStringList{} << "Note"
                                   << " daily site DIARY" << true;
        // Tags are compared letter for letter, so this capitalised tag does not count, while
        // category and source ignore case and outer spaces.
        QTest::newRow("the tag is exact") << QStringList{"Daily-Site-Diary"} << "Photo evidence"
                                          << "" << false;
        // The category must be the whole phrase. "Daily site diary photos" merely starts with it,
        // so such a photo log is no diary record.
        QTest::newRow("a diary photo log") << QStringList{} << "Daily site diary photos"
                                           << "Site app" << false;
    }
    void diaryRecords() {
        QFETCH(QStringList, tags);
        QFETCH(QString, category);
        QFETCH(QString, source);
        QFETCH(bool, diary);
        ProjectActionItem record = recordNamed("d", "DSD-1", "Diary");
        record.tags = tags;
        record.category = category;
        record.source = source;
        QCOMPARE(isDiaryRecord(record), diary);
    }

    void photoNotes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("photo");
        QTest::addColumn<QString>("expected");
        // One note can hold a section for each photo, each starting with "Photo" and its number.
        // The spaces around each section's text are uneven on purpose, as they have to be trimmed
        // away.
        const QString both = QStringLiteral("Photo 1: Left side \nPhoto 2:  Right side ");
        QTest::newRow("section 1") << both << 1 << "Left side";
        QTest::newRow("section 2") << both << 2 << "Right side";
        // A note without such labels belongs to the record as a whole, so any photo number gets
        // the full trimmed text.
        QTest::newRow("no labels: the whole note") << " Wet screed " << 3 << "Wet screed";
        // Once a note has labels, a photo without a section gets nothing. Giving it the whole note
        // would print the first photo's words beside the second.
        QTest::newRow("only section 1: none for 2") << "Photo 1: Left side" << 2 << "";
    }
    void photoNotes() {
        QFETCH(QString, note);
        QFETCH(int, photo);
        QFETCH(QString, expected);
        ProjectActionItem record = recordNamed("r", "PH-1", "Photos");
        record.evidenceNote = note;
        QCOMPARE(recordPhotoNote(record, photo), expected);
    }

    void meetingRules() {
        // Week 3 is raised later, on 20 February, and week 12 on the 3rd, so the latest report
        // below shows again that the week outranks the day. The number is read from "003" as 3.
        ProjectActionItem week3 = recordNamed("r3", "SN-3", "Site visit week 003");
        week3.category = QStringLiteral("Site meeting report");
        week3.raisedAt = recordDay(QDate(2026, 2, 20));
        ProjectActionItem week12 = recordNamed("r12", "SN-12", "Site visit week 12");
        week12.tags = {QStringLiteral("site-report")};
        week12.raisedAt = recordDay(QDate(2026, 2, 3));
        QCOMPARE(reportWeekNumber(week3), 3);
        QCOMPARE(latestSiteReport({week12, week3})->id, QStringLiteral("r12"));
        // The title is one text with a line break in it, and its date is written with slashes,
        // unlike the dots used for the other dates.
        QCOMPARE(progressMeetingTitle(week12), QStringLiteral("Progress meeting\nWeek 12 - 03/02/2026"));
        QCOMPARE(reportWeekNumber(recordNamed("x", "X", "Weekly inspection")), std::nullopt);

        auto action = [](const QString &id, const QDate &raised, const QString &status) {
            ProjectActionItem record = recordNamed(id, "ACT", id);
            record.raisedAt = recordDay(raised);
            record.status = status;
            return record;
        };
        // This item is open and was raised on the day of the visit. Its tag names the id of the
        // week 12 report, which makes it one of that report's own items, so it is not carried
        // forward to the same report.
        ProjectActionItem tagged = action("tagged", QDate(2026, 2, 3), "Open");
        tagged.tags = {QStringLiteral("site-report:r12")};
        // Five records go in and one comes out. The report itself, the item tagged with it, the
        // one raised a day after the visit and the closed one are left out, so the open item of 2
        // February remains.
        const QList<ProjectActionItem> carried = carriedForwardItems(
            {week12, tagged, action("before", QDate(2026, 2, 2), "Open"), action("after", QDate(2026, 2, 4), "Open"),
             action("closed", QDate(2026, 2, 1), "Closed")},
            week12);
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.first().id, QStringLiteral("before"));

        // An owner is found by name or by company, and a record whose owner type is blank and that
        // has neither goes under "Unassigned".
        ProjectActionItem unassigned = action("u", QDate(2026, 2, 1), "Open");
        unassigned.ownerType = QStringLiteral(" ");
        ProjectActionItem zed = action("z", QDate(2026, 2, 1), "Open");
        zed.ownerName = QStringLiteral("Zed Ltd");
        ProjectActionItem acme = action("a", QDate(2026, 2, 1), "Open");
        acme.ownerCompany = QStringLiteral("acme");
        const QList<RecordGroup> owners = ownerActionGroups({acme, unassigned, zed});
        QCOMPARE(owners.size(), 3);
        // The keys are sorted by character code, where capitals come before small letters: "U",
        // then "Z", then "a". A sort that ignores case would put "acme" first.
        QCOMPARE(owners[0].key, QStringLiteral("Unassigned"));
        QCOMPARE(owners[1].key, QStringLiteral("Zed Ltd"));
        QCOMPARE(owners[2].key, QStringLiteral("acme"));

        ProjectActionItem snag = snagNamed("s", "SG-1", "Snag");
        ProjectActionItem rfi = action("q", QDate(2026, 2, 3), "Open");
        rfi.category = QStringLiteral("RFI");
        ProjectActionItem note = action("n", QDate(2026, 2, 3), "Open");
        note.category = QStringLiteral("  ");
        // Records are grouped by category, and a blank one is filed under "Site Notes". The snag
        // is passed twice and counts twice, so the grouping does not remove duplicates. The
        // expected order is not alphabetical, as "Snag" stands before "RFI".
        const QList<RecordGroup> groups = meetingRecordGroups({snag, week12, rfi, note, snag});
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].key, QStringLiteral("Snag"));
        QCOMPARE(groups[0].records.size(), 2);
        QCOMPARE(groups[1].key, QStringLiteral("RFI"));
        QCOMPARE(groups[2].key, QStringLiteral("Site Notes"));
    }

    void meetingMetadataAndResponse() {
        ProjectActionItem record = recordNamed("m", "ACT-1", "M");
        // The cost is stored as a whole number and still printed with thousands separator and two
        // decimals. Only the claimed delay is set, so the agreed one shows as 0.
        record.costImpact = QCborValue(1250);
        record.delayDaysClaimed = 5;
        record.raisedAt = recordDay(QDate(2026, 2, 3));
        const QStringList parts = meetingRecordMetadata(record);
        // The parts are looked up one by one rather than compared as a list, so other parts and
        // their order are left open here.
        QVERIFY(parts.contains(QStringLiteral("Cost impact: GBP 1,250.00")));
        QVERIFY(parts.contains(QStringLiteral("Delay: 5d claimed / 0d agreed")));
        QVERIFY(parts.contains(QStringLiteral("Raised: 03.02.2026")));
        // The line is empty as long as no response is asked for or given. Asking for one is enough
        // to print the pending status, and the answer then adds responder, time and comment in
        // that order.
        QCOMPARE(meetingClientResponse(record), QString());
        record.requiresClientResponse = true;
        QCOMPARE(meetingClientResponse(record), QStringLiteral("Client response: Pending"));
        record.clientStatus = QStringLiteral("Approved");
        record.clientResponder = QStringLiteral("Oak Homes");
        record.clientComment = QStringLiteral("Go ahead");
        record.clientRespondedAt = Instant::parse(QStringLiteral("2026-02-04T10:30:00Z"));
        QCOMPARE(meetingClientResponse(record),
                 QStringLiteral("Client response: Approved by Oak Homes on 04.02.2026 10:30 - Go ahead"));
    }

    // Each profile: small upright JPEG and PNG pass as stored; any other picture that decodes (a
    // WEBP or GIF, which a PDF cannot embed as stored) becomes an upright JPEG at the profile's
    // quality, reduced to its side limit; what does not decode gives none.
    void photoBytesByProfile_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<PhotoProfile>("profile");
        QTest::addColumn<QString>("expected"); // "stored", "jpeg" or "none"
        QTest::addColumn<QSize>("size");
        const auto compact = PhotoProfile::Compact;
        const auto standard = PhotoProfile::Standard;
        const QByteArray png = encodedPicture(QSize(110, 110), "PNG", true); // about 40 KB
        // These size checks protect the rows that follow: 56320 bytes is 55 KiB, the limit for
        // Compact, and 512000 is 500 KiB, the limit for Standard. A picture that an image encoder
        // makes too small or too large would quietly test the wrong path, so filling the table
        // stops here instead.
        QVERIFY(png.size() > 30000 && png.size() <= 56320);
        const QByteArray jpeg = encodedPicture(QSize(800, 600), "JPEG");
        const QByteArray over = encodedPicture(QSize(800, 600), "JPEG", true, 40); // past 55 KiB
        QVERIFY(over.size() > 56320 && over.size() <= 512000);
        // Sized to lie between the two limits, so the same bytes are kept as stored under Standard
        // and re-encoded under Compact. The two rows that use it differ only in the profile.
        const QByteArray mid = encodedPicture(QSize(400, 300), "JPEG", true, 90); // about 300 KB
        QVERIFY(mid.size() > 56320 && mid.size() <= 512000);
        const QByteArray wide = encodedPicture(QSize(4000, 3000), "JPEG", true, 30);
        const QByteArray tall = encodedPicture(QSize(3000, 4000), "JPEG", true, 30);
        QVERIFY(wide.size() > 512000);
        QTest::newRow("compact: small PNG as stored")
            << base64Url(png, "png") << compact << "stored" << QSize(110, 110);
        QTest::newRow("compact: small JPEG as stored")
            << base64Url(jpeg, "jpeg") << compact << "stored" << QSize(800, 600);
        QTest::newRow("compact: bare base64 as stored")
            << QString::fromLatin1(png.toBase64()) << compact << "stored" << QSize(110, 110);
        // Past the byte limit but within the side limit: the picture is encoded again, yet keeps
        // its 800 x 600.
        QTest::newRow("compact: 800 x 600 past the limit, not resized")
            << base64Url(over, "jpeg") << compact << "jpeg" << QSize(800, 600);
        // The longer side is reduced to 900 and the other follows in proportion: 900 / 4000 is
        // 0.225, and 3000 times 0.225 is 675. Under Standard the limit is 1100, so the factor is
        // 0.275 and the shorter side 825. The upright picture shows that the limit is applied to
        // the longer side, not to the width.
        QTest::newRow("compact: 4000 x 3000") << base64Url(wide, "jpeg") << compact << "jpeg" << QSize(900, 675);
        QTest::newRow("compact: 3000 x 4000") << base64Url(tall, "jpeg") << compact << "jpeg" << QSize(675, 900);
        QTest::newRow("standard: the same photo as stored")
            << base64Url(mid, "jpeg") << standard << "stored" << QSize(400, 300);
        QTest::newRow("compact: that photo re-encoded")
            << base64Url(mid, "jpeg") << compact << "jpeg" << QSize(400, 300);
        QTest::newRow("standard: 4000 x 3000") << base64Url(wide, "jpeg") << standard << "jpeg" << QSize(1100, 825);
        QTest::newRow("standard: 3000 x 4000") << base64Url(tall, "jpeg") << standard << "jpeg" << QSize(825, 1100);
        // Small enough to be kept, but its turn would be lost if the stored pixels were used as
        // they are. It is therefore turned and encoded again, which swaps 80 x 40 to 40 x 80.
        QTest::newRow("small JPEG tagged to turn, upright")
            << base64Url(sidewaysJpeg(QSize(80, 40)), "jpeg") << standard << "jpeg" << QSize(40, 80);
        QTest::newRow("small GIF re-encoded") << base64Url(smallGif, "gif") << compact << "jpeg" << QSize(1, 1);
        QTest::newRow("small BMP re-encoded")
            << base64Url(encodedPicture(QSize(120, 90), "BMP"), "bmp") << standard << "jpeg" << QSize(120, 90);
        // Qt reads and writes WEBP only where its plugin is installed. Without the check the
        // picture would be empty on other machines and the row would fail for no fault of the
        // rule.
        if (QImageWriter::supportedImageFormats().contains("webp")) {
            QTest::newRow("small WEBP re-encoded")
                << base64Url(encodedPicture(QSize(120, 90), "WEBP"), "webp") << compact << "jpeg" << QSize(120, 90);
        }
        // The prefix says PNG and the size is small, but the bytes do not decode, so the label
        // alone must not let them through as stored.
        QTest::newRow("small bytes that are no picture")
            << base64Url(QByteArray("not a picture at all"), "png") << compact << "none" << QSize();
        QTest::newRow("data without a comma")
            << QStringLiteral("data:image/png;base64") << compact << "none" << QSize();
        QTest::newRow("blank") << QStringLiteral("   ") << standard << "none" << QSize();
        QTest::newRow("not base64") << QStringLiteral("https://example.test/a.jpg") << standard << "none" << QSize();
    }
    void photoBytesByProfile() {
        QFETCH(QString, source);
        QFETCH(PhotoProfile, profile);
        QFETCH(QString, expected);
        QFETCH(QSize, size);
        const std::optional<QByteArray> bytes = recordPhotoBytes(source, profile);
        if (expected == QLatin1String("none")) {
            QVERIFY(!bytes);
            return;
        }
        QVERIFY(bytes);
        // Takes the data after the comma. For bare base64 there is no comma, so indexOf gives -1,
        // the start becomes 0 and the whole text is used.
        const QString data = source.mid(source.indexOf(QLatin1Char(',')) + 1);
        const QByteArray stored = QByteArray::fromBase64(data.toLatin1());
        if (expected == QLatin1String("stored")) {
            QCOMPARE(*bytes, stored);
        } else {
            QVERIFY(bytes->startsWith("\xff\xd8")); // a JPEG
            QVERIFY(*bytes != stored);
            const QImage original = QImage::fromData(stored);
            // Checks the quality without reading it from the file: the same picture is encoded
            // here with the profile's value, and an equal byte count shows that the rule used the
            // same one. A picture whose size has changed has no such counterpart, so it is checked
            // by its dimensions below.
            if (original.size() == size) {
                // Not resized: the stored picture re-encoded at the profile's quality.
                QByteArray again;
                QBuffer buffer(&again);
                buffer.open(QIODevice::WriteOnly);
                original.save(&buffer, "JPEG", photoProfileLimits(profile).quality);
                QCOMPARE(bytes->size(), again.size());
            }
        }
        QCOMPARE(QImage::fromData(*bytes).size(), size);
    }

    // Timestamps print and count in local time, as the register PDFs and the site app show them:
    // 23:30 UTC on a summer evening is 00:30 the next day in London; a date alone keeps its day.
    void meetingTimesAreLocal_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("shown");
        // The two night rows use the same clock time in July and January. In summer the local day
        // moves on by one, in winter it does not, so a fixed shift of an hour would fail one of
        // them.
        QTest::newRow("summer night") << "2026-07-14T23:30:00Z" << QDate(2026, 7, 15) << "15.07.2026 00:30";
        QTest::newRow("winter night") << "2026-01-14T23:30:00Z" << QDate(2026, 1, 14) << "14.01.2026 23:30";
        // The offset +01:00 is that of London in July, so the written 08:00 is also the time
        // shown. It must not be shifted a second time.
        QTest::newRow("with an offset") << "2026-07-15T08:00:00+01:00" << QDate(2026, 7, 15) << "15.07.2026 08:00";
        // A bare date is taken as local midnight. Read as UTC midnight it would show 01:00 in
        // July.
        QTest::newRow("date alone") << "2026-07-14" << QDate(2026, 7, 14) << "14.07.2026 00:00";
    }
    void meetingTimesAreLocal() {
        QFETCH(QString, written);
        QFETCH(QDate, day);
        QFETCH(QString, shown);
        const LondonTime london;
        const Instant instant = *Instant::parse(written);
        QCOMPARE(recordpdf::recordLocalDay(instant), day);
        QCOMPARE(recordpdf::recordLocalTimeText(instant), shown);
    }

    // The visit's day is the local one: an action raised that morning is carried forward even when
    // the report's UTC day is the day before, and the title and response line are local too.
    void meetingRulesUseTheLocalDay() {
        const LondonTime london;
        ProjectActionItem report = recordNamed("r", "SN-1", "Site visit week 29");
        report.tags = {QStringLiteral("site-report")};
        // 23:30 UTC is 00:30 on 15 July in London, so the visit counts for the 15th while its UTC
        // day is still the 14th.
        report.raisedAt = *Instant::parse(QStringLiteral("2026-07-14T23:30:00Z"));
        ProjectActionItem sameMorning = recordNamed("a", "ACT-1", "Raised that morning");
        sameMorning.category = QStringLiteral("Action");
        // 10:00 with the offset +01:00 is 09:00 UTC on the 15th, more than nine hours after the
        // report was raised. It is carried forward all the same, because days are compared and not
        // instants, and the local day is the same.
        sameMorning.raisedAt = *Instant::parse(QStringLiteral("2026-07-15T10:00:00+01:00"));
        ProjectActionItem nextDay = sameMorning;
        nextDay.id = QStringLiteral("b");
        // This one has the UTC day 15 but falls at 00:30 on the 16th in London, the day after the
        // visit, so it has to be left out.
        nextDay.raisedAt = *Instant::parse(QStringLiteral("2026-07-15T23:30:00Z"));
        const QList<ProjectActionItem> carried = carriedForwardItems({report, sameMorning, nextDay}, report);
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.first().id, QStringLiteral("a"));
        QCOMPARE(progressMeetingTitle(report), QStringLiteral("Progress meeting\nWeek 29 - 15/07/2026"));
        QVERIFY(meetingRecordMetadata(report).contains(QStringLiteral("Raised: 15.07.2026")));
        sameMorning.clientStatus = QStringLiteral("Approved");
        sameMorning.clientRespondedAt = *Instant::parse(QStringLiteral("2026-07-14T23:30:00Z"));
        // There is neither responder nor comment, so the line goes straight from the status to the
        // local time.
        QCOMPARE(meetingClientResponse(sameMorning), QStringLiteral("Client response: Approved on 15.07.2026 00:30"));
    }

    // The stored settings are text that may be blank, damaged or of another shape. In each such
    // row the default company name is expected, so reading them gives usable values instead of
    // failing.
    void storedDefaults_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("company");
        QTest::newRow("blank") << "  "
                               << "Pellorin";
        QTest::newRow("not json") << "{oops"
                                  << "Pellorin";
        QTest::newRow("not an object") << "[1]"
                                       << "Pellorin";
        // One value of the wrong type rejects the whole object: the company name is a proper
        // string, yet it is not used because the flag beside it is text and not a boolean.
        QTest::newRow("wrong type") << R"({"companyName":"Acme","showTradeKey":"yes"})"
                                    << "Pellorin";
        // Settings that are left out do no harm; the object is accepted with the company name
        // alone.
        QTest::newRow("object") << R"({"companyName":"Acme"})"
                                << "Acme";
    }
    void storedDefaults() {
        QFETCH(QString, text);
        QFETCH(QString, company);
        QCOMPARE(ProgrammeTitleDefaults::fromStoredText(text).companyName, company);
    }
};

// The moc file included below is needed because the class with Q_OBJECT is declared in a source
// file and not in a header. It has to come after the class, as the generated code refers to the
// full definition.
PELLORIN_TEST_MAIN(TestRecordPdfRules)
#include "test_record_pdf_rules.moc"
