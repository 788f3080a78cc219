/*
 * Turns the period's project rows into an Excel workbook of summary blocks above a filterable
 * project table, and returns its bytes. workbookData first flattens the domain rows into
 * display-ready data, then FinancialPeriodSheet writes that data from top to bottom through
 * libxlsxwriter. The blocks share a running row number, while the summary formulas point down at
 * table rows not yet written, so the position predicted by headerRow must match what the blocks
 * use. Formulas carry results worked out in C++ beside them. Library errors are collected and
 * surface at close, and the background variant runs the same build on a worker thread and rethrows
 * its failure to the awaiting caller.
 */
#include "features/dashboard/data/financial_period_workbook.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/theme/dashboard_palette.h"
#include "core/values/en_gb_format.h"
#include "model/projects/domain/project_status.h"
#include "shared/workbook/xlsx_part_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <array>
#include <cmath>
#include <ctime>
#include <exception>
#include <variant>

namespace pellorin::dashboard {

// Adds up the whole list, ignoring any filter the reader later sets in the sheet. The results
// serve as the cached values of the sheet's total formulas, so a change to the arithmetic here
// needs the same change in those formulas.
DashboardFinancialPeriodTotals DashboardFinancialPeriodTotals::of(const QList<DashboardFinancialPeriodXlsxRow> &rows) {
    DashboardFinancialPeriodTotals t;
    // Income of the projects with a CVR only, kept apart from the income totals, which take in
    // every row.
    double cvrIncome = 0;
    for (const DashboardFinancialPeriodXlsxRow &row : rows) {
        t.contractSum += row.contractSum;
        t.agreedVariations += row.agreedVariations;
        t.pendingVariations += row.pendingVariations;
        // A project without a CVR has no known cost. It counts towards income but stays out of the
        // outgoings, the profit and the margin.
        if (row.hasCvr) {
            ++t.cvrProjects;
            t.paidOutgoings += row.paidOutgoings;
            t.pendingOutgoings += row.pendingOutgoings;
            t.forecastOutgoings += row.forecastOutgoings;
            cvrIncome += row.contractSum + row.agreedVariations;
        }
    }
    t.approvedIncome = t.contractSum + t.agreedVariations;
    // Profit sets like against like. With one CVR project of 100,000 income and 80,000 forecast
    // cost, and another of 50,000 without a CVR, approved income is 150,000 but profit is 20,000
    // and margin 0.2. Using approved income here would report 70,000, as if the second project
    // cost nothing.
    t.forecastProfit = cvrIncome - t.forecastOutgoings;
    // Without CVR income there is nothing to divide by, so the margin is 0. The sheet's margin
    // formulas make the same choice.
    t.forecastMargin = cvrIncome == 0 ? 0.0 : t.forecastProfit / cvrIncome;
    return t;
}

namespace period_workbook {

namespace {

// A missing name, an empty one and one of spaces only all become "TBC"; other names lose their
// outer spaces.
QString orTbc(const std::optional<QString> &text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("TBC") : trimmed;
}

QString sheetDate(const QDate &day) { return formatDateNumericFull(day); }

} // namespace

// Resolves everything to display text or plain figures, so the sheet writer needs no domain types.
// Sections keep the order of periodCvrSections, and projects are put in start date order whatever
// order the rows arrive in.
DashboardFinancialPeriodXlsxData workbookData(const QMap<QString, QString> &accountManagers,
                                              const DashboardReportingPeriod &period,
                                              const QList<PeriodCommercialRow> &rows,
                                              const ProgrammeTitleDefaults &defaults, QByteArray logo,
                                              const QDateTime &generatedAt) {
    DashboardFinancialPeriodXlsxData data;
    data.companyName = defaults.companyName;
    data.periodStart = sheetDate(period.start);
    data.periodEnd = sheetDate(period.end);
    data.generated = formatDateTimePattern(generatedAt.toLocalTime(), u"dd/MM/yyyy HH:mm");
    data.accentColour = defaults.accentColour;
    data.logo = std::move(logo);
    for (const PeriodCvrSectionTotal &section : periodCvrSections(rows)) {
        data.sections << DashboardFinancialPeriodXlsxSection{section.label, section.paid, section.pending,
                                                             section.forecast};
    }
    for (const PeriodCommercialRow &row : rowsByStartDate(rows)) {
        const FinancialPeriodLine line = periodLine(row);
        DashboardFinancialPeriodXlsxRow out;
        out.projectName = row.project.projectName;
        out.jobNumber = line.jobNumber;
        // Looked up with constFind because a project may have no entry in the map; that case ends
        // as "TBC" like a blank name.
        const auto manager = accountManagers.constFind(row.project.id);
        out.accountManager = orTbc(manager == accountManagers.cend() ? std::nullopt : std::optional<QString>(*manager));
        out.projectManager = orTbc(row.project.projectManagerName);
        out.quantitySurveyor = orTbc(row.project.quantitySurveyorName);
        out.status = projectstatus::label(row.project.status);
        // The dates are written as text, and a project without a window says "Not set" in both
        // columns. Its day counts may be absent as well and are passed on as they are; projectRow
        // shows an absent count as 0.
        out.projectStart = line.window ? sheetDate(line.window->first) : QStringLiteral("Not set");
        out.projectEnd = line.window ? sheetDate(line.window->last) : QStringLiteral("Not set");
        out.liveDays = line.liveDays;
        out.totalDays = line.totalDays;
        out.contractSum = line.contractSum;
        out.agreedVariations = line.agreedVariations;
        out.pendingVariations = line.pendingVariations;
        out.hasCvr = line.hasCvr;
        out.paidOutgoings = line.paidOutgoings;
        out.pendingOutgoings = line.pendingOutgoings;
        out.forecastOutgoings = line.forecastOutgoings;
        data.rows << out;
    }
    return data;
}

// Year-first dates let the files of successive periods sort by period start when listed by name.
QString fileName(const DashboardReportingPeriod &period) {
    return QStringLiteral("pellorin-financial-period-") + period.start.toString(u"yyyy-MM-dd") +
           QStringLiteral("-to-") + period.end.toString(u"yyyy-MM-dd") + QStringLiteral(".xlsx");
}

// The 1-based row of the table headings. The title takes rows 1 to 3, income 5 to 7, and outgoings
// starts at 9 with one row per section; each block is followed by a blank row. With 3 sections the
// outgoings total is row 14, profit takes 16 to 18 and the headings land on 20, which is 3 + 17.
// Adding or removing a row in any block above the table means changing the 17.
int headerRow(const DashboardFinancialPeriodXlsxData &data) { return int(data.sections.size()) + 17; }

} // namespace period_workbook

namespace {

// Column numbers, 1-based as the sheet's letters count them.
enum SheetColumn : int {
    colA = 1,
    colB,
    colC,
    colD,
    colE,
    colF,
    colG,
    colH,
    colI,
    colJ,
    colK,
    colL,
    colM,
    colN,
    colO,
    colP,
    colQ,
    colR,
    colS,
    colT,
    colU,
    colV,
    colW,
    // The last column, 24. It bounds the loop in tableHeader and the full-width merges, and its
    // cells hold the 1 or 0 from which the CVR coverage is counted.
    colX
};

// The cell formats of the sheet, by the numbers the layout names them with.
enum SheetStyle : int {
    styleTitle = 1,
    styleSubtitle,
    styleSummaryHeading,
    styleSummaryCount,
    styleSummaryAmount,
    styleTableHeading,
    styleText,
    styleStatus,
    styleCentred,
    styleCount,
    styleAmount,
    styleComputed,
    styleMargin,
    styleNote,
    styleLabel,
    styleValue,
    styleTotal,
    stylePendingHeading,
    stylePendingSummary,
    stylePendingAmount,
    stylePendingTotal,
    // Not a style but the size of sheetStyles and of the format array, so it must stay last. A new
    // style goes before it, with its StyleSpec at the same position in sheetStyles. A spec left
    // off the end still compiles and gives a plain default format.
    styleCount_
};

// Three sections: positive, negative and zero. 1234.5 shows as GBP 1,234.50, -1234.5 as (GBP
// 1,234.50) in red, and zero as a dash.
constexpr auto moneyFormat = R"("GBP "#,##0.00;[Red]("GBP "#,##0.00);-)";
// libxlsxwriter's cell limit.
constexpr qsizetype maxCellText = 32767;

const char *const periodClosingNote =
    "Approved income excludes pending client variations. Paid outgoings are CVR costs entered; pending outgoings "
    "are the remaining forecast cost. Values are apportioned by calendar days inside the reporting period.";

struct FontSpec {
    bool bold;
    double size;
    const char *name;
    lxw_color_t colour;
};

// A colour as the workbook writes it: its red, green and blue.
constexpr lxw_color_t sheetColour(QRgb colour) { return lxw_color_t(colour & 0xFFFFFFu); }

namespace periodSheet = docpalette::financialPeriod;

// StyleSpec picks a font by its position here, so reordering the entries changes the look of every
// style that names them. Entry 0 is the regular body font.
constexpr std::array<FontSpec, 7> sheetFonts{{
    {false, 10, "Aptos", sheetColour(periodSheet::ink)},
    {true, 20, "Aptos Display", sheetColour(periodSheet::ink)},
    {true, 12, "Aptos", sheetColour(periodSheet::headingInk)},
    {true, 10, "Aptos", sheetColour(periodSheet::onBand)},
    {true, 15, "Aptos Display", sheetColour(periodSheet::ink)},
    {true, 10, "Aptos", sheetColour(periodSheet::ink)},
    {true, 10, "Aptos", sheetColour(periodSheet::amberInk)},
}};

// Solid fills 2 to 7; 0 and 1 are the workbook's own.
constexpr std::array<lxw_color_t, 8> sheetFills{0,
                                                0,
                                                sheetColour(periodSheet::darkBand),
                                                sheetColour(periodSheet::grey),
                                                sheetColour(periodSheet::slateFill),
                                                sheetColour(periodSheet::skyFill),
                                                sheetColour(periodSheet::amberFill),
                                                sheetColour(periodSheet::blueFill)};

enum class Align { none, vcentre, centred, centredWrapped, vcentreWrapped, right };

// One cell format described by positions in the tables above; addFormats turns each into a library
// format.
struct StyleSpec {
    int numberFormat; // 0 general, 164 money, 165 percent
    // Position in sheetFonts.
    int font;
    // Position in sheetFills; values below 2 mean no fill.
    int fill;
    int border; // 0 none, 1 thin all round, 2 medium top and double bottom
    Align align;
};

// Indexed by SheetStyle; entry 0 is the default format.
constexpr std::array<StyleSpec, styleCount_> sheetStyles{{
    {0, 0, 0, 0, Align::none},           {0, 1, 0, 0, Align::vcentre},        {0, 2, 0, 0, Align::vcentre},
    {0, 3, 3, 1, Align::centredWrapped}, {0, 4, 5, 1, Align::centred},        {164, 4, 5, 1, Align::centred},
    {0, 3, 2, 1, Align::centredWrapped}, {0, 0, 0, 1, Align::vcentreWrapped}, {0, 5, 7, 1, Align::centred},
    {0, 0, 0, 1, Align::centred},        {0, 0, 0, 1, Align::right},          {164, 0, 0, 1, Align::right},
    {164, 5, 7, 1, Align::right},        {165, 0, 0, 1, Align::right},        {0, 0, 0, 0, Align::vcentreWrapped},
    {0, 5, 4, 1, Align::vcentre},        {0, 5, 4, 1, Align::vcentre},        {164, 5, 4, 2, Align::right},
    {0, 6, 6, 1, Align::centredWrapped}, {164, 6, 6, 1, Align::centred},      {164, 6, 6, 1, Align::right},
    {164, 6, 6, 2, Align::right},
}};

// A number cell cannot hold NaN or infinity, so such a figure is written as 0 rather than spoiling
// the file.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// Takes the 1-based numbers used throughout the layout: column colL and row 21 give "L21".
QString periodCellRef(int column, int row) { return XlsxPartWriter::column(column) + QString::number(row); }

// PNG (pHYs) or JFIF density in dots per inch as the library reads it; 96 when the file has none.
std::pair<double, double> imageDpi(const QByteArray &bytes) {
    // The step through quint8 matters where char is signed: byte 0xFF would otherwise widen to
    // 0xFFFFFFFF and corrupt the shifted sums. Both formats store their numbers with the high byte
    // first.
    const auto u8 = [&bytes](qsizetype i) { return quint32(quint8(bytes.at(i))); };
    const auto be16 = [&u8](qsizetype i) { return (u8(i) << 8) | u8(i + 1); };
    const auto be32 = [&u8](qsizetype i) { return (u8(i) << 24) | (u8(i + 1) << 16) | (u8(i + 2) << 8) | u8(i + 3); };
    double x = 0;
    double y = 0;
    if (XlsxPartWriter::isPng(bytes)) {
        // Walks the chunks from just behind the 8-byte PNG signature. The condition guarantees
        // that the length and type fields of the next chunk can be read.
        for (qsizetype at = 8; at + 8 <= bytes.size();) {
            const quint32 length = be32(at);
            const QByteArray type = bytes.mid(at + 4, 4);
            // Behind length and type come the two densities of 4 bytes each and a unit byte, 17
            // bytes in all from the start of the chunk. Only unit 1, pixels per metre, gives a
            // real density; otherwise the chunk states just an aspect ratio and is passed over.
            if (type == "pHYs" && at + 17 <= bytes.size() && u8(at + 16) == 1) {
                // Metres to inches: 3780 pixels per metre is about 96 dots per inch.
                x = be32(at + 8) * 0.0254;
                y = be32(at + 12) * 0.0254;
                break;
            }
            // A pHYs chunk has to stand before the image data, so there is no point in searching
            // further.
            if (type == "IDAT" || type == "IEND") {
                break;
            }
            // The length counts the chunk's data only; the 12 covers its length, type and checksum
            // fields.
            at += 12 + qsizetype(length);
        }
    } else if (bytes.size() > 18 && bytes.mid(2, 2) == "\xFF\xE0" && bytes.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        const quint32 units = u8(13);
        if (units == 1) {
            x = be16(14);
            y = be16(16);
        } else if (units == 2) {
            // Unit 2 is dots per centimetre, hence the 2.54. With any other unit the densities
            // stay 0 and take the fallback below.
            x = be16(14) * 2.54;
            y = be16(16) * 2.54;
        }
    }
    // The fallback applies to each axis on its own. It also keeps logo() from dividing by a zero
    // density.
    return {x > 0 ? x : 96.0, y > 0 ? y : 96.0};
}

// The sheet as the library writes it; the first failure is kept and reported when the book closes.
class FinancialPeriodSheet {
public:
    // Keeps a reference to the data, which must therefore outlive this object. The row numbers
    // build on one another in the initialiser list, which works because the members are declared
    // in the same order. With no projects m_last is one less than m_first, and the other methods
    // recognise an empty table by that.
    FinancialPeriodSheet(const DashboardFinancialPeriodXlsxData &data, const QString &path, const QString &tempDir)
        : m_data(data), m_totals(DashboardFinancialPeriodTotals::of(data.rows)),
          m_headerRow(period_workbook::headerRow(data)), m_first(m_headerRow + 1),
          m_last(m_headerRow + int(data.rows.size())) {
        // Held in a member so that the path bytes last as long as the book that was given them.
        m_tempDir = tempDir.toLocal8Bit();
        lxw_workbook_options options{};
        options.tmpdir = m_tempDir.data();
        m_book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
        if (!m_book) {
            // The destructor does not run when a constructor throws, but here there is no book to
            // release yet.
            throw AppError(QStringLiteral("The workbook could not be started."));
        }
        m_sheet = workbook_add_worksheet(m_book, period_workbook::sheetName);
        addFormats();
    }
    // Covers the path where build() throws before close(): the book is still closed, which frees
    // the library's memory, and the result is dropped because an exception is already on its way.
    // After close() there is nothing left to do.
    ~FinancialPeriodSheet() {
        if (m_book) {
            workbook_close(m_book);
        }
    }
    FinancialPeriodSheet(const FinancialPeriodSheet &) = delete;
    FinancialPeriodSheet &operator=(const FinancialPeriodSheet &) = delete;

    void build() {
        // Tested here and not in the constructor: once the object is complete, its destructor
        // closes the book when this throws.
        if (!m_sheet) {
            throw AppError(QStringLiteral("The workbook sheet could not be added."));
        }
        // The order below is the layout. Each block starts at the m_row left by the one before it
        // and moves it past its own rows.
        sheetSettings();
        title();
        incomeSummary();
        outgoingsSummary();
        profitSummary();
        tableHeader();
        for (const DashboardFinancialPeriodXlsxRow &row : m_data.rows) {
            projectRow(row);
        }
        setHeight(m_row, 6); // the spacer before the total row
        ++m_row;
        totalRow();
        setHeight(m_row, 26);
        merge(colA, colX, QString::fromUtf8(periodClosingNote), styleNote);
        logo();
        properties();
    }

    // Writes the package; throws AppError with the first failure met.
    void close() {
        // Taking the pointer out first leaves the destructor nothing to close twice. The sheet and
        // format pointers belong to the book and must not be used after this.
        lxw_workbook *book = std::exchange(m_book, nullptr);
        const lxw_error closed = workbook_close(book);
        // An error noted while filling the cells is the likelier cause, so it takes precedence
        // over the one from closing.
        if (m_error == LXW_NO_ERROR) {
            m_error = closed;
        }
        if (m_error != LXW_NO_ERROR) {
            throw AppError(QStringLiteral("The workbook could not be written: ") +
                           QString::fromUtf8(lxw_strerror(m_error)));
        }
    }

private:
    // Later calls go on after a failure, and only the first code is kept. This spares each cell
    // write its own error handling; close() is where the failure comes out.
    void check(lxw_error error) {
        if (error != LXW_NO_ERROR && m_error == LXW_NO_ERROR) {
            m_error = error;
        }
    }

    // Creates the formats in SheetStyle order, entry 0 included, so that a style number is also
    // the position in m_formats.
    void addFormats() {
        for (int s = 0; s < styleCount_; ++s) {
            const StyleSpec &spec = sheetStyles.at(s);
            lxw_format *format = workbook_add_format(m_book);
            const FontSpec &font = sheetFonts.at(spec.font);
            format_set_font_name(format, font.name);
            format_set_font_size(format, font.size);
            format_set_font_color(format, font.colour);
            if (font.bold) {
                format_set_bold(format);
            }
            if (spec.numberFormat == 164) {
                format_set_num_format(format, moneyFormat);
            } else if (spec.numberFormat == 165) {
                format_set_num_format(format, "0.00%");
            }
            if (spec.fill >= 2) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, sheetFills.at(spec.fill));
            }
            if (spec.border == 1) {
                format_set_border(format, LXW_BORDER_THIN);
                format_set_border_color(format, sheetColour(periodSheet::rule));
            } else if (spec.border == 2) {
                format_set_top(format, LXW_BORDER_MEDIUM);
                format_set_bottom(format, LXW_BORDER_DOUBLE);
                format_set_top_color(format, sheetColour(periodSheet::totalRule));
                format_set_bottom_color(format, sheetColour(periodSheet::totalRule));
            }
            // The wrapped variants switch on text wrapping and then fall through to the alignment
            // they share with the unwrapped ones.
            switch (spec.align) {
            case Align::none: break;
            case Align::vcentreWrapped: format_set_text_wrap(format); [[fallthrough]];
            case Align::vcentre: format_set_align(format, LXW_ALIGN_VERTICAL_CENTER); break;
            case Align::centredWrapped: format_set_text_wrap(format); [[fallthrough]];
            case Align::centred:
                format_set_align(format, LXW_ALIGN_CENTER);
                format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
                break;
            case Align::right:
                format_set_align(format, LXW_ALIGN_RIGHT);
                format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
                break;
            }
            m_formats.at(s) = format;
        }
    }

    void sheetSettings() {
        worksheet_gridlines(m_sheet, LXW_HIDE_ALL_GRIDLINES);
        worksheet_set_default_row(m_sheet, 18, LXW_FALSE);
        // Takes 1-based, inclusive columns and shifts them to the library's 0-based ones. The
        // sheet's other helpers do the same, so the layout code can speak in sheet letters
        // throughout.
        const auto width = [this](int first, int last, double chars, bool hidden = false) {
            lxw_row_col_options options{};
            options.hidden = hidden ? 1 : 0;
            check(worksheet_set_column_opt(m_sheet, first - 1, last - 1, chars, nullptr, &options));
        };
        // The widths of A and B are repeated as numbers in logo(), which must change along with
        // them.
        width(colA, colA, 29);
        width(colB, colB, 15);
        width(colC, colE, 20);
        width(colF, colF, 14);
        width(colG, colH, 13);
        width(colI, colI, 11);
        width(colJ, colJ, 22);
        width(colK, colK, 3, true);
        width(colL, colM, 18);
        width(colN, colN, 22);
        width(colO, colR, 18);
        width(colS, colS, 12);
        width(colT, colT, 16);
        width(colU, colU, 18);
        // Hidden, yet needed: X feeds the CVR coverage formula through its 1 or 0 per project.
        width(colV, colX, 3, true);
        // The library takes the first row that scrolls, counted from 0, so the 1-based heading row
        // fits unchanged: with headings in row 20, rows 1 to 20 stay in place.
        worksheet_freeze_panes(m_sheet, lxw_row_t(m_headerRow), 0);
        // Without projects the filter covers the heading row alone, since m_last would lie above
        // nothing but itself. With projects it ends at the last of them, leaving the spacer and
        // total rows outside so that filtering does not hide them.
        const int filterLast = m_data.rows.isEmpty() ? m_headerRow : m_last;
        check(worksheet_autofilter(m_sheet, lxw_row_t(m_headerRow - 1), 0, lxw_row_t(filterLast - 1), colU - 1));
        worksheet_set_landscape(m_sheet);
        worksheet_set_paper(m_sheet, 8);
        // One page wide and as many pages long as the table needs.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        worksheet_set_margins(m_sheet, 0.25, 0.25, 0.4, 0.4);
        lxw_header_footer_options margin{};
        margin.margin = 0.2;
        check(worksheet_set_header_opt(m_sheet, "", &margin));
        check(worksheet_set_footer_opt(m_sheet, "", &margin));
    }

    lxw_format *format(int style) const { return m_formats.at(style); }

    // Text beyond the limit is cut, because the library rejects a longer string and that error
    // would fail the whole export. QString counts UTF-16 units, never fewer than the characters,
    // so the cut text is within the limit.
    static std::string utf8(const QString &text) {
        return XlsxPartWriter::xmlCharacters(text).left(maxCellText).toStdString();
    }

    void setHeight(int row, double height) { check(worksheet_set_row(m_sheet, lxw_row_t(row - 1), height, nullptr)); }

    void text(int column, int row, const QString &value, int style) {
        check(worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8(value).c_str(),
                                     format(style)));
    }
    void number(int column, int row, double value, int style) {
        check(worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), finiteOrZero(value),
                                     format(style)));
    }
    // The cached value is what a program shows when it does not recalculate the formula, so it has
    // to equal the formula's result with no filter set.
    void formula(int column, int row, const QString &expression, double cached, int style) {
        check(worksheet_write_formula_num(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8(expression).c_str(),
                                          format(style), finiteOrZero(cached)));
    }
    // A merged range of the current row; the first cell holds the text (written after the merge).
    void merge(int first, int last, const QString &value, int style) {
        check(worksheet_merge_range(m_sheet, lxw_row_t(m_row - 1), lxw_col_t(first - 1), lxw_row_t(m_row - 1),
                                    lxw_col_t(last - 1), "", format(style)));
        text(first, m_row, value, style);
    }
    void mergeFormula(int first, int last, const QString &expression, double cached, int style) {
        check(worksheet_merge_range(m_sheet, lxw_row_t(m_row - 1), lxw_col_t(first - 1), lxw_row_t(m_row - 1),
                                    lxw_col_t(last - 1), "", format(style)));
        formula(first, m_row, expression, cached, style);
    }
    void mergeNumber(int first, int last, double value, int style) {
        check(worksheet_merge_range(m_sheet, lxw_row_t(m_row - 1), lxw_col_t(first - 1), lxw_row_t(m_row - 1),
                                    lxw_col_t(last - 1), "", format(style)));
        number(first, m_row, value, style);
    }

    // Sums only the rows a filter leaves visible; "0" without project rows.
    QString subtotal(int column) const {
        if (m_last < m_first) {
            return QStringLiteral("0");
        }
        return QStringLiteral("SUBTOTAL(109,%1:%2)").arg(periodCellRef(column, m_first), periodCellRef(column, m_last));
    }

    // A and B stay empty in the first two rows to make room for the logo. The heights of those
    // rows, 30 and 24, are also used in logo(). Leaves m_row at 5, with row 4 blank.
    void title() {
        setHeight(m_row, 30);
        merge(colA, colB, QString(), styleTitle);
        merge(colC, colX, m_data.companyName, styleTitle);
        ++m_row;
        setHeight(m_row, 24);
        merge(colA, colB, QString(), styleSubtitle);
        merge(colC, colX, QStringLiteral("FINANCIAL PERIOD REPORT"), styleSubtitle);
        ++m_row;
        setHeight(m_row, 22);
        merge(colA, colB, QStringLiteral("Reporting period"), styleLabel);
        merge(colC, colL, m_data.periodStart + QStringLiteral(" – ") + m_data.periodEnd, styleValue);
        merge(colM, colN, QStringLiteral("Generated"), styleLabel);
        merge(colO, colX, m_data.generated, styleValue);
        m_row += 2;
    }

    // These formulas sum table columns L to O further down, so they follow the reader's filter;
    // the cached values are those of the full list. Pending variations are shown but are not part
    // of the approved total.
    void incomeSummary() {
        merge(colA, colX, QStringLiteral("INCOME · WHAT THE COMPANY IS BEING PAID"), styleSubtitle);
        ++m_row;
        setHeight(m_row, 22);
        merge(colA, colF, QStringLiteral("Original contract sum"), styleSummaryHeading);
        merge(colG, colL, QStringLiteral("Agreed variations"), styleSummaryHeading);
        merge(colM, colR, QStringLiteral("Pending variations · excluded"), stylePendingHeading);
        merge(colS, colX, QStringLiteral("Approved income total"), styleSummaryHeading);
        ++m_row;
        setHeight(m_row, 29);
        mergeFormula(colA, colF, subtotal(colL), m_totals.contractSum, styleSummaryAmount);
        mergeFormula(colG, colL, subtotal(colM), m_totals.agreedVariations, styleSummaryAmount);
        mergeFormula(colM, colR, subtotal(colN), m_totals.pendingVariations, stylePendingSummary);
        mergeFormula(colS, colX, subtotal(colO), m_totals.approvedIncome, styleSummaryAmount);
        m_row += 2;
    }

    // Unlike the income and profit figures, the section lines are fixed amounts and do not react
    // to the filter, because the table has no column for sections.
    void outgoingsSummary() {
        merge(colA, colX, QStringLiteral("OUTGOINGS · PAID AND REMAINING FORECAST COST"), styleSubtitle);
        ++m_row;
        setHeight(m_row, 28);
        merge(colA, colL, QStringLiteral("CVR summary"), styleTableHeading);
        merge(colM, colP, QStringLiteral("Paid / costs entered"), styleTableHeading);
        merge(colQ, colT, QStringLiteral("Pending / remaining"), styleTableHeading);
        merge(colU, colX, QStringLiteral("Forecast outgoing"), styleTableHeading);
        ++m_row;
        const int firstSection = m_row;
        for (const DashboardFinancialPeriodXlsxSection &section : m_data.sections) {
            setHeight(m_row, 24);
            merge(colA, colL, section.label, styleText);
            mergeNumber(colM, colP, section.paid, styleAmount);
            mergeNumber(colQ, colT, section.pending, styleAmount);
            // Only the first cell of a merged range holds a value, so the formula refers to M and
            // Q, where the paid and pending ranges begin.
            mergeFormula(colU, colX, periodCellRef(colM, m_row) + QLatin1Char('+') + periodCellRef(colQ, m_row),
                         section.forecast, styleComputed);
            ++m_row;
        }
        const int lastSection = m_row - 1;
        // With no sections the total sits in row 11 itself, and SUM(M11:M10) would include its own
        // cell, a circular reference; "0" avoids that.
        const auto sum = [&](int column) {
            return lastSection < firstSection
                       ? QStringLiteral("0")
                       : QStringLiteral("SUM(%1:%2)")
                             .arg(periodCellRef(column, firstSection), periodCellRef(column, lastSection));
        };
        setHeight(m_row, 27);
        merge(colA, colL, QStringLiteral("OUTGOINGS TOTAL"), styleTotal);
        // The cached totals come from the project rows while the formulas add the section lines,
        // so the two agree only as long as periodCvrSections splits the same amounts.
        mergeFormula(colM, colP, sum(colM), m_totals.paidOutgoings, styleTotal);
        mergeFormula(colQ, colT, sum(colQ), m_totals.pendingOutgoings, styleTotal);
        mergeFormula(colU, colX, periodCellRef(colM, m_row) + QLatin1Char('+') + periodCellRef(colQ, m_row),
                     m_totals.forecastOutgoings, styleTotal);
        m_row += 2;
    }

    // Forecast outgoings plus forecast profit gives back the income of the visible CVR projects:
    // 84,000 + 21,000 = 105,000, a margin of 20%. The approved income column will not do as the
    // divisor, since it also holds projects without a CVR.
    QString marginOfSubtotals() const {
        if (m_last < m_first) {
            return QStringLiteral("0");
        }
        const QString r = subtotal(colR);
        const QString s = subtotal(colS);
        return QStringLiteral("IF(%1+%2=0,0,%2/(%1+%2))").arg(r, s);
    }

    // Coverage is the sum of the flags in hidden column X, which counts the visible projects with
    // a CVR. Leaves m_row at the heading row, one blank row below the figures.
    void profitSummary() {
        merge(colA, colX, QStringLiteral("PROFIT · APPROVED INCOME LESS FORECAST OUTGOINGS"), styleSubtitle);
        ++m_row;
        setHeight(m_row, 22);
        merge(colA, colD, QStringLiteral("CVR coverage"), styleSummaryHeading);
        merge(colE, colH, QStringLiteral("Paid outgoings"), styleSummaryHeading);
        merge(colI, colL, QStringLiteral("Pending outgoings"), styleSummaryHeading);
        merge(colM, colP, QStringLiteral("Forecast outgoings"), styleSummaryHeading);
        merge(colQ, colT, QStringLiteral("Forecast profit"), styleSummaryHeading);
        merge(colU, colX, QStringLiteral("Forecast margin"), styleSummaryHeading);
        ++m_row;
        setHeight(m_row, 29);
        mergeFormula(colA, colD, subtotal(colX), double(m_totals.cvrProjects), styleSummaryCount);
        mergeFormula(colE, colH, subtotal(colP), m_totals.paidOutgoings, styleSummaryAmount);
        mergeFormula(colI, colL, subtotal(colQ), m_totals.pendingOutgoings, styleSummaryAmount);
        mergeFormula(colM, colP, subtotal(colR), m_totals.forecastOutgoings, styleSummaryAmount);
        mergeFormula(colQ, colT, subtotal(colS), m_totals.forecastProfit, styleSummaryAmount);
        mergeFormula(colU, colX, marginOfSubtotals(), m_totals.forecastMargin, styleMargin);
        m_row += 2;
    }

    void tableHeader() {
        // One heading per column from A to X, in sheet order; the hidden columns keep their places
        // so that the positions match.
        static const std::array<const char *, 24> headings{"Project",
                                                           "Job number",
                                                           "Account Manager",
                                                           "Project Manager",
                                                           "Quantity Surveyor",
                                                           "Status",
                                                           "Project start",
                                                           "Project end",
                                                           "Live days",
                                                           "Total days",
                                                           "Financial spacer",
                                                           "Contract sum",
                                                           "Agreed variations",
                                                           "Pending variations · excluded",
                                                           "Approved income",
                                                           "Paid outgoings",
                                                           "Pending outgoings",
                                                           "Forecast outgoings",
                                                           "Forecast profit",
                                                           "Forecast margin",
                                                           "CVR status",
                                                           "",
                                                           "",
                                                           "CVR included flag"};
        // The formulas written above already rely on this row. The check exists in debug builds
        // only; elsewhere a mismatch would go unnoticed and the sums would cover the wrong rows.
        Q_ASSERT(m_row == m_headerRow);
        setHeight(m_row, 34);
        for (int column = colA; column <= colX; ++column) {
            text(column, m_row, QString::fromUtf8(headings.at(column - 1)), styleTableHeading);
        }
        ++m_row;
    }

    // Inputs are written as numbers and derived figures as formulas on the same row, so an edited
    // amount carries through. For a contract of 100,000, agreed variations of 5,000, paid 60,000
    // and pending 24,000: O is 105,000, R 84,000, S 21,000 and T 20%.
    void projectRow(const DashboardFinancialPeriodXlsxRow &row) {
        const int r = m_row;
        setHeight(r, 27);
        text(colA, r, row.projectName, styleText);
        text(colB, r, row.jobNumber, styleText);
        text(colC, r, row.accountManager, styleText);
        text(colD, r, row.projectManager, styleText);
        text(colE, r, row.quantitySurveyor, styleText);
        text(colF, r, row.status, styleStatus);
        text(colG, r, row.projectStart, styleCentred);
        text(colH, r, row.projectEnd, styleCentred);
        number(colI, r, double(row.liveDays.value_or(0)), styleCount);
        number(colJ, r, double(row.totalDays.value_or(0)), styleCount);
        number(colL, r, row.contractSum, styleAmount);
        number(colM, r, row.agreedVariations, styleAmount);
        number(colN, r, row.pendingVariations, stylePendingAmount);
        const double income = row.contractSum + row.agreedVariations;
        formula(colO, r, periodCellRef(colL, r) + QLatin1Char('+') + periodCellRef(colM, r), income, styleComputed);
        // Without a CVR, P to T stay empty instead of showing 0, which would read as a project
        // without costs. The subtotals skip empty cells.
        if (row.hasCvr) {
            const double profit = income - row.forecastOutgoings;
            number(colP, r, row.paidOutgoings, styleAmount);
            number(colQ, r, row.pendingOutgoings, styleAmount);
            formula(colR, r, periodCellRef(colP, r) + QLatin1Char('+') + periodCellRef(colQ, r), row.forecastOutgoings,
                    styleComputed);
            formula(colS, r, periodCellRef(colO, r) + QLatin1Char('-') + periodCellRef(colR, r), profit, styleComputed);
            formula(colT, r, QStringLiteral("IF(%1=0,0,%2/%1)").arg(periodCellRef(colO, r), periodCellRef(colS, r)),
                    income == 0 ? 0.0 : profit / income, styleMargin);
        }
        text(colU, r, row.hasCvr ? QStringLiteral("Included") : QStringLiteral("Not prepared"), styleCentred);
        // Must be 1 or 0, as the coverage figure is the sum of this column.
        number(colX, r, row.hasCvr ? 1 : 0, styleCount);
        ++m_row;
    }

    // Repeats the table's sums at its foot, using the same filter-aware formulas and cached values
    // as the summaries above.
    void totalRow() {
        const int t = m_row;
        setHeight(t, 28);
        merge(colA, colK, QStringLiteral("VISIBLE SUBTOTAL"), styleTotal);
        const std::array<std::pair<int, double>, 8> sums{{
            {colL, m_totals.contractSum},
            {colM, m_totals.agreedVariations},
            {colN, m_totals.pendingVariations},
            {colO, m_totals.approvedIncome},
            {colP, m_totals.paidOutgoings},
            {colQ, m_totals.pendingOutgoings},
            {colR, m_totals.forecastOutgoings},
            {colS, m_totals.forecastProfit},
        }};
        for (const auto &[column, cached] : sums) {
            formula(column, t, subtotal(column), cached, column == colN ? stylePendingTotal : styleTotal);
        }
        const QString r = periodCellRef(colR, t);
        const QString s = periodCellRef(colS, t);
        // The same calculation as marginOfSubtotals, but taken from this row's own R and S cells.
        // Without projects both are 0 and the margin is 0.
        formula(colT, t, QStringLiteral("IF(%1+%2=0,0,%2/(%1+%2))").arg(r, s), m_totals.forecastMargin, styleMargin);
        text(colU, t, QString::number(m_totals.cvrProjects) + QStringLiteral(" CVR projects"), styleTotal);
        ++m_row;
    }

    // Stretched over A1:B2; a logo the library cannot read is left out.
    void logo() {
        const QByteArray &bytes = m_data.logo;
        // Only PNG and JPEG go further. A report without a logo is preferred to a failed export,
        // so nothing here reports an error, and the result of the insert is not passed to check()
        // either.
        if (!XlsxPartWriter::isPng(bytes) && !XlsxPartWriter::isJpeg(bytes)) {
            return;
        }
        const std::optional<XlsxImageSize> size = XlsxPartWriter::imageDimensions(bytes);
        if (!size || size->width <= 0 || size->height <= 0) {
            return;
        }
        // Columns A and B (29 and 15 characters) and rows 1 and 2 (30 and 24 points) in pixels, as the
        // library measures them; a hair over, so that the picture ends exactly at C3.
        const double boxWidth = (29 * 7 + 5) + (15 * 7 + 5);
        // Points to pixels at 96 per inch: 54 points are 72 pixels. The width above comes to 208 +
        // 110 = 318.
        const double boxHeight = (30 + 24) * 4.0 / 3.0;
        const auto [xDpi, yDpi] = imageDpi(bytes);
        lxw_image_options options{};
        // The library sizes a picture by its density, so the scale starts from that size. A logo
        // 636 pixels wide counts as 636 at 96 dpi and is scaled by 0.5; at 192 dpi it counts as
        // 318 and is scaled by 1. Width and height are scaled separately, so the proportions are
        // not kept.
        options.x_scale = boxWidth / (double(size->width) * 96.0 / xDpi) * (1 + 1e-9);
        options.y_scale = boxHeight / (double(size->height) * 96.0 / yDpi) * (1 + 1e-9);
        options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        options.description = const_cast<char *>("Company logo");
        worksheet_insert_image_buffer_opt(m_sheet, 0, 0, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                          size_t(bytes.size()), &options);
    }

    void properties() {
        // A member and not a local, so the text the properties point to lasts as long as the book.
        m_title = utf8(m_data.companyName + QStringLiteral(" Financial Period Report"));
        lxw_doc_properties properties{};
        properties.title = m_title.data();
        properties.author = const_cast<char *>("Pellorin");
        properties.created = std::time(nullptr);
        check(workbook_set_properties(m_book, &properties));
    }

    const DashboardFinancialPeriodXlsxData &m_data;
    const DashboardFinancialPeriodTotals m_totals;
    const int m_headerRow;
    const int m_first;
    const int m_last;
    // The row being written, 1-based; the helpers subtract 1 for the library.
    int m_row = 1;
    QByteArray m_tempDir;
    std::string m_title;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::array<lxw_format *, styleCount_> m_formats{};
    lxw_error m_error = LXW_NO_ERROR;
};

} // namespace

// Throws AppError when the folder, the book or the reading back fails. The temporary folder and
// the workbook in it are removed on every way out, exceptions included.
QByteArray buildDashboardFinancialPeriodXlsx(const DashboardFinancialPeriodXlsxData &data) {
    // This version of the library writes only to a file: a private folder, read back and removed.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        throw AppError(QStringLiteral("A temporary folder for the workbook could not be created."));
    }
    const QString path = folder.filePath(QStringLiteral("financial-period.xlsx"));
    {
        // The inner scope ends the sheet before the file is read. The explicit close() is needed
        // as well, since only it reports errors; the destructor would swallow them.
        FinancialPeriodSheet sheet(data, path, folder.path());
        sheet.build();
        sheet.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("The workbook could not be read back."));
    }
    return file.readAll();
}

// Takes the data by value and moves it into the task, so the worker depends on nothing of the
// caller's that could end first.
QCoro::Task<QByteArray> buildDashboardFinancialPeriodXlsxInBackground(DashboardFinancialPeriodXlsxData data) {
    using Outcome = std::variant<QByteArray, std::exception_ptr>;
    // The exception travels as a value. Qt would otherwise hand over an exception that is not a
    // QException wrapped in its own type, and a caller catching AppError would miss it.
    auto future = QtConcurrent::run([data = std::move(data)]() -> Outcome {
        try {
            return buildDashboardFinancialPeriodXlsx(data);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto *error = std::get_if<std::exception_ptr>(&outcome)) {
        // Rethrown in the awaiting coroutine with its original type, so callers handle errors just
        // as with the direct call.
        std::rethrow_exception(*error);
    }
    co_return std::get<QByteArray>(std::move(outcome));
}

} // namespace pellorin::dashboard
