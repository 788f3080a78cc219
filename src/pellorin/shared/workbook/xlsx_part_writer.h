#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace pellorin {

// A cell's number with its kind: integers are written as plain digits, reals in their shortest
// decimal text that reads back the same (whole reals keep ".0").
class XlsxNumber {
public:
    XlsxNumber() : m_value(qint64(0)) { }
    XlsxNumber(int value) : m_value(qint64(value)) { }
    XlsxNumber(qint64 value) : m_value(value) { }
    XlsxNumber(double value) : m_value(value) { }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    double toDouble() const;
    // The text of the `v` element; a real that is not finite is "0".
    QString text() const;

private:
    std::variant<qint64, double> m_value;
};

struct XlsxImageSize {
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const XlsxImageSize &) const = default;
};

// Logo bytes that passed the PNG or JPEG test, with the extension and content subtype they are
// stored under ("jpg"/"jpeg" for JPEG, "png"/"png" otherwise).
struct XlsxLogo {
    QByteArray bytes;
    QString extension;
    QString subtype;
};

// Where a logo sits: its anchor cell (0-based), offsets in EMU, and the box in pixels that it is
// fitted into with its proportions kept. The defaults are the financial statement's title block.
struct XlsxLogoAnchor {
    int column = 0;
    qint64 columnOffset = 57150;
    int row = 0;
    qint64 rowOffset = 28575;
    double boxWidth = 330;
    double boxHeight = 62;
};

struct XlsxSheet {
    QString name;
    QString xml;
};

// Everything a workbook brings of its own; the package parts around it are the same for every
// workbook of the app. With a logo, the first sheet's text must end with `<drawing r:id="rId1"/>`
// and `drawingXml` holds the drawing part (XlsxPartWriter::drawingXml).
struct XlsxWorkbookContent {
    QString title;
    QList<XlsxSheet> sheets;
    QString stylesXml;
    std::optional<XlsxLogo> logo;
    QString drawingXml;
    QString bookViewsXml = QStringLiteral(
        R"(<bookViews><workbookView xWindow="0" yWindow="0" windowWidth="24000" windowHeight="14000"/></bookViews>)");
    QString calcPrXml = QStringLiteral(R"(<calcPr calcId="191029" fullCalcOnLoad="1" forceFullCalc="1"/>)");
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    // Sheet names listed as the titles of parts in docProps/app.xml; none are listed when empty.
    QStringList titlesOfParts;
};

// The hand-written parts of the app's XLSX workbooks (Office Open XML, transitional namespaces):
// every part is UTF-8 text from fixed templates and small cell functions, packed with Deflate in a
// fixed order. Pure functions, shared by every workbook the app writes.
class XlsxPartWriter {
public:
    static constexpr auto declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                        "\n";

    // The text with every character XML 1.0 forbids removed (C0 controls other than tab, line feed
    // and carriage return, unpaired surrogates, U+FFFE and U+FFFF) and & < > " ' escaped.
    static QString xml(const QString &text);
    // The same characters removed, nothing escaped: text for a writer that escapes by itself.
    static QString xmlCharacters(const QString &text);
    // Column letters of a 1-based column number: 1 A, 26 Z, 27 AA.
    static QString column(int number);

    static QString textCell(const QString &column, int row, const QString &text, int style);
    static QString numberCell(const QString &column, int row, XlsxNumber value, int style);
    // `formula` without a leading "="; `cached` is the figure the app computed, shown by readers that
    // do not recalculate.
    static QString formulaCell(const QString &column, int row, const QString &formula, XlsxNumber cached, int style);
    // A date serial cell when the text reads as a date, else an empty text cell.
    static QString dateCell(const QString &column, int row, const QString &dateText, int style);
    // `<row r=".." [ht=".." customHeight="1"]>cells</row>`.
    static QString row(int number, const QString &cells, std::optional<int> height = std::nullopt);

    // A returned date (serial, ISO 8601, or d/m/yy[yy]) as its day; none when it reads as no date.
    static std::optional<QDate> clientResponseDay(const QString &text);
    // That day's UTC midnight as "yyyy-MM-ddT00:00:00.000Z", or the empty text.
    static QString normaliseClientResponseDate(const QString &text);
    // Days from 30 December 1899 (the spreadsheet date serial).
    static qint64 dateSerial(const QDate &day);

    // Six upper-case hex digits RRGGBB of an ARGB colour.
    static QString rgb(quint32 argb);

    static bool isPng(const QByteArray &bytes);
    static bool isJpeg(const QByteArray &bytes);
    static std::optional<XlsxImageSize> imageDimensions(const QByteArray &bytes);
    // The logo to store, or none when the bytes are neither PNG nor JPEG.
    static std::optional<XlsxLogo> logoOf(const std::optional<QByteArray> &bytes);
    // The logo's extent in EMU: fitted into the anchor's box, 5 to 1 when its size cannot be read.
    static XlsxImageSize logoExtent(const QByteArray &bytes, const XlsxLogoAnchor &anchor = {});
    static QString drawingXml(const QByteArray &logoBytes, const XlsxLogoAnchor &anchor = {});
    static QString drawingRelationshipsXml(const QString &imageExtension);

    static QString packageRelationshipsXml();
    static QString appPropertiesXml(const QStringList &titlesOfParts = {});
    static QString corePropertiesXml(const QString &title, const QDateTime &at = QDateTime::currentDateTimeUtc());
    static QString contentTypesXml(bool hasLogo, const QString &imageExtension, const QString &imageSubtype,
                                   int sheetCount = 1);
    static QString workbookXml(const QStringList &sheetNames, const QString &bookViewsXml, const QString &calcPrXml);
    static QString workbookRelationshipsXml(int sheetCount);
    static QString sheetDrawingRelationshipsXml();

    // The whole package as ZIP bytes, parts in the fixed order. Throws archive::ArchiveError when the
    // archive cannot be written.
    static QByteArray package(const XlsxWorkbookContent &content);
};

} // namespace pellorin
