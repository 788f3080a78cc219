/*
 * Turns the bytes of a returned workbook into its project and statement ids plus one response for
 * each row that carries a line id. The zip is opened first, then the first worksheet and the
 * shared strings are read under a size cap; the shared strings are parsed before the sheet because
 * cells refer to them by index. The sheet is flattened into a map from cell reference to text, and
 * everything after that works on the map alone, not on XML. The layout is chosen from that map,
 * since it decides which columns hold the ids, date and comments. Archive and XML failures are
 * rethrown as CommercialWorkbookFormatError, so callers have one type to catch.
 */
#include "features/commercial/data/commercial_statement_workbook_reader.h"

#include "archive/zip_archive.h"
#include "shared/workbook/xlsx_part_writer.h"

#include <QXmlStreamReader>

#include <map>

namespace pellorin::commercial {

namespace workbook_reader::detail {

namespace {

// A sheet or its shared strings inflates to at most this; anything larger is refused unread.
constexpr qint64 maxPartBytes = qint64(64) << 20;

[[noreturn]] void unreadablePart() { throw CommercialWorkbookFormatError(workbook_reader::unreadable); }

// Runs after each readNext in the two outer loops. cellContent needs no such check, because XML
// allows a document type only before the root element.
void checkNoDocumentType(const QXmlStreamReader &reader) {
    if (reader.tokenType() == QXmlStreamReader::DTD) {
        unreadablePart(); // workbooks never declare one; entity declarations stay out
    }
}

// What an element holds: its text runs (`t`) joined, phonetic guides (`rPh`) left out, and its first
// value (`v`). Leaves the reader on the element's end.
struct CellContent {
    bool hasChildren = false;
    QString runs;
    std::optional<QString> firstValue;
};

// Expects the reader on the element's start tag, which is the 1 that depth begins with.
// readElementText and skipCurrentElement consume their own end tag, so only other wrappers, such
// as a rich text run, change the depth. An `si` with two runs "Ap" and "proved" gives "Approved"
// as depth goes 1, 2, 1, 2, 1, 0. On broken XML the loop stops with partial content, and the
// caller's finish() then throws.
CellContent cellContent(QXmlStreamReader &reader) {
    CellContent content;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            content.hasChildren = true;
            const QStringView name = reader.name();
            if (name == QLatin1String("t")) {
                content.runs += reader.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == QLatin1String("v")) {
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // The optional keeps an empty `v`, which is a value, apart from no `v` at all,
                // which makes the caller drop the cell.
                if (!content.firstValue) {
                    content.firstValue = value;
                }
            } else if (name == QLatin1String("rPh")) {
                reader.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return content;
}

// Column letters A-Z followed by row digits, nothing else ("O12"; not "o12", "$O$12" or "O").
bool isCellReference(QStringView reference) {
    // For "O12" the first loop stops at 1 and the second at 3, the full size. A cell without a
    // reference arrives as an empty string and fails on letters > 0.
    qsizetype at = 0;
    while (at < reference.size() && reference.at(at) >= u'A' && reference.at(at) <= u'Z') {
        ++at;
    }
    const qsizetype letters = at;
    while (at < reference.size() && reference.at(at) >= u'0' && reference.at(at) <= u'9') {
        ++at;
    }
    return letters > 0 && at > letters && at == reference.size();
}

// atEnd() is also true after a parse error, so a loop over a truncated part ends just like a
// complete one. Call this after the loop, before the result is used.
void finish(const QXmlStreamReader &reader) {
    if (reader.hasError()) {
        unreadablePart();
    }
}

} // namespace

WorkbookCells readWorksheetCells(const QByteArray &sheet, const QStringList &sharedStrings) {
    WorkbookCells cells;
    QXmlStreamReader reader(sheet);
    while (!reader.atEnd()) {
        reader.readNext();
        checkNoDocumentType(reader);
        if (!reader.isStartElement() || reader.name() != QLatin1String("c")) {
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString reference = attributes.value(QLatin1String("r")).toString();
        const QString type = attributes.value(QLatin1String("t")).toString();
        const CellContent content = cellContent(reader);
        // A cell without content (written self-closing) counts as missing.
        if (!isCellReference(reference) || !content.hasChildren) {
            // Skipped before anything is stored, so an empty repeat of a reference does not wipe
            // the text found earlier.
            continue;
        }
        QString text;
        if (type == QLatin1String("inlineStr")) {
            text = content.runs;
        } else {
            // Numbers, dates and formula results have their stored form in `v`; a date cell
            // therefore yields its serial number as text here and is converted later.
            if (!content.firstValue) {
                continue;
            }
            if (type == QLatin1String("s")) {
                bool whole = false;
                const qint64 index = content.firstValue->trimmed().toLongLong(&whole);
                // An index that is no number or out of range gives an empty text instead of an
                // error, and the cell is still recorded. With three strings, "2" takes the last
                // and "3" gives empty. The `whole` flag matters because a failed conversion
                // returns 0, which would otherwise pick the first string.
                text = whole && index >= 0 && index < sharedStrings.size() ? sharedStrings.at(qsizetype(index))
                                                                           : QString();
            } else {
                text = *content.firstValue;
            }
        }
        // Must come before the insert, which would make the reference look already known and leave
        // it out of the order.
        if (!cells.text.contains(reference)) {
            cells.order.append(reference);
        }
        cells.text.insert(reference, text);
    }
    finish(reader);
    return cells;
}

QStringList readSharedStrings(const QByteArray &text) {
    QStringList strings;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
        checkNoDocumentType(reader);
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            // Appends even an empty item, since cells address strings by position and a gap would
            // shift all later ones.
            strings.append(cellContent(reader).runs);
        }
    }
    finish(reader);
    return strings;
}

} // namespace workbook_reader::detail

namespace {

using workbook_reader::detail::WorkbookCells;

// The part's bytes as stored; the XML reader decodes them and refuses what is not UTF-8.
std::optional<QByteArray> readPart(const archive::ZipReader &archive, const QString &name) {
    try {
        return archive.read(name, workbook_reader::detail::maxPartBytes);
    } catch (const archive::ArchiveError &error) {
        // Only the size limit keeps its own message; other archive errors are reported as
        // unreadable.
        throw CommercialWorkbookFormatError(error.kind() == archive::ArchiveError::Kind::TooLarge
                                                ? workbook_reader::tooLarge
                                                : workbook_reader::unreadable);
    }
}

// The row of a reference in `column` followed by digits only; 0 otherwise.
int rowIn(const QString &reference, const QString &column) {
    // "O12" in column "O" gives 12, while "OA12" leaves "A12", which is no number, and gives 0. A
    // row too large for int also gives 0, so 0 can stand for "not in this column".
    if (!reference.startsWith(column) || reference.size() == column.size()) {
        return 0;
    }
    bool ok = false;
    const int row = reference.mid(column.size()).toInt(&ok);
    return ok && reference.at(column.size()).isDigit() ? row : 0;
}

// Rows of the section titles in column A, so that a line's section is the nearest title at or above it.
std::map<int, QString> sectionTitles(const WorkbookCells &cells) {
    std::map<int, QString> titles;
    for (const QString &reference : cells.order) {
        const int row = rowIn(reference, QStringLiteral("A"));
        if (row == 0) {
            continue;
        }
        // Compared in upper case, so "Variations" matches too. Other text in column A neither
        // starts nor ends a section.
        const QString title = cells.value(reference).trimmed().toUpper();
        if (title == QLatin1String("PROVISIONAL SUMS")) {
            titles[row] = QStringLiteral("provisional");
        } else if (title == QLatin1String("VARIATIONS")) {
            titles[row] = QStringLiteral("variation");
        }
    }
    return titles;
}

QString sectionForRow(const std::map<int, QString> &titles, int row) {
    // upper_bound finds the first title below the row, so the one before it is the nearest at or
    // above. With titles at 5 (provisional) and 12 (variation), row 9 gives provisional, row 12
    // gives variation and row 3 gives an empty section.
    auto it = titles.upper_bound(row);
    if (it == titles.begin()) {
        return QString();
    }
    return std::prev(it)->second;
}

} // namespace

CommercialFinancialXlsxImport parseCommercialFinancialStatementXlsx(const QByteArray &bytes) {
    // The optional lets the reader be constructed inside the try block and still be used after it.
    std::optional<archive::ZipReader> archive;
    try {
        archive.emplace(bytes);
    } catch (const archive::ArchiveError &) {
        throw CommercialWorkbookFormatError(workbook_reader::unreadable);
    }
    const std::optional<QByteArray> sheet = readPart(*archive, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!sheet) {
        throw CommercialWorkbookFormatError(workbook_reader::noFinancialSheet);
    }
    // This part may be absent: a workbook with only inline strings and numbers does not need it.
    const std::optional<QByteArray> shared = readPart(*archive, QStringLiteral("xl/sharedStrings.xml"));
    const QStringList sharedStrings = shared ? workbook_reader::detail::readSharedStrings(*shared) : QStringList();
    const WorkbookCells cells = workbook_reader::detail::readWorksheetCells(*sheet, sharedStrings);

    // O1 is tested first because column N is filled in both layouts: it holds comments in the
    // current one and the ids in the older one.
    const bool currentLayout = !cells.value(QStringLiteral("O1")).trimmed().isEmpty();
    const QString idColumn = currentLayout ? QStringLiteral("O") : QStringLiteral("N");
    CommercialFinancialXlsxImport result;
    result.projectId = cells.value(idColumn + u'1').trimmed();
    result.statementId = cells.value(idColumn + u'2').trimmed();
    if (result.projectId.isEmpty() || result.statementId.isEmpty()) {
        throw CommercialWorkbookFormatError(workbook_reader::notClientResponse);
    }

    const std::map<int, QString> titles = sectionTitles(cells);
    for (const QString &reference : cells.order) {
        const int row = rowIn(reference, idColumn);
        const QString lineId = cells.value(reference).trimmed();
        // rowIn gives 0 for cells of other columns, and rows 1 and 2 hold the project and
        // statement ids, so one comparison drops both.
        if (row <= 2 || lineId.isEmpty()) {
            continue;
        }
        // A missing cell reads as empty text, so a row the client left blank still produces a
        // response.
        auto at = [&](const char *column) {
            return cells.value(QLatin1String(column) + QString::number(row)).trimmed();
        };
        CommercialXlsxClientResponse response;
        response.lineId = lineId;
        response.section = sectionForRow(titles, row);
        response.clientApprovalStatus = at("L");
        if (currentLayout) {
            response.clientResponseDate = XlsxPartWriter::normaliseClientResponseDate(at("M"));
            response.clientComments = at("N");
        } else {
            // The older layout leaves clientResponseDate empty, which responseDiffers takes as no
            // date to compare.
            response.clientComments = at("M");
        }
        result.responses.append(response);
    }
    return result;
}

} // namespace pellorin::commercial
