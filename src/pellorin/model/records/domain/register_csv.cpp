/*
 * Turns project records into the text of a CSV register, and supplies the names that exports use
 * for a section. The label lookups go through one table, and a label it does not hold falls back
 * to general wording instead of failing. For the register, each record becomes one row of quoted
 * cells, set out in the same order as the header titles. Typed text goes through textCell, while
 * numbers and dates the code formats itself go through plainCell. Nothing is written to disk here:
 * the caller gets one string, and a file name from a separate call.
 */
#include "model/records/domain/register_csv.h"

#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_text.h"

#include <QStringList>

#include <array>
#include <utility>

namespace pellorin::registerexport {

namespace {
namespace registercsv {

struct SectionNames {
    const char *label;
    const char *slug;
    const char *pdfTitle;
};

// "All" carries the same slug as the fallback in sectionSlug, but its PDF title differs from the
// fallback in sectionPdfTitle, so an unlisted label is not simply treated as "All".
constexpr std::array<SectionNames, 11> sectionNames{{
    {"All", "project-records", "Progress Meeting Report"},
    {"Meeting Notes", "meeting-notes", "Meeting Notes Report"},
    {"RFIs", "rfis", "RFI Register"},
    {"Actions", "actions", "Actions Register"},
    {"Snag List", "snag-list", "Snag List Report"},
    {"Site Survey", "site-survey", "Site Survey Report"},
    {"Daily Site Diary", "daily-site-diary", "Daily Site Diary Report"},
    {"Early Warnings", "early-warnings", "Early Warnings Report"},
    {"Variations", "variations", "Variations Report"},
    {"Photo Evidence", "photo-evidence", "Photo Log Report"},
    {"H&S", "health-safety", "H&S / Incident Report"},
}};

// The label must match exactly, case included: "RFIs" is found, "rfis" is not. The pointer leads
// into the constant table, so it stays valid and is not owned by the caller; both callers test it
// for null.
const SectionNames *namesOf(const QString &label) {
    for (const SectionNames &names : sectionNames) {
        if (label == QLatin1String(names.label)) {
            return &names;
        }
    }
    return nullptr;
}

// Titles and cells are tied by position alone: the nth title here heads the nth cell in
// projectRecordsCsv. A column added, moved or removed here needs the same change there, or later
// values sit under the wrong heading.
const std::array<const char *, 24> csvHeaders{"Reference",
                                              "Category",
                                              "Status",
                                              "RAG",
                                              "Title",
                                              "Owner",
                                              "Owner company",
                                              "Raised by",
                                              "Raised date",
                                              "Due date",
                                              "Days overdue",
                                              "Risk allocation",
                                              "Commercial reference",
                                              "Delay days claimed",
                                              "Delay days agreed",
                                              "Cost impact",
                                              "Details",
                                              "Evidence",
                                              "Photo references",
                                              "Client status",
                                              "Client comment",
                                              "Client responder",
                                              "Client responded at",
                                              "Client journal"};

// "yyyy-MM-dd" of the time as held: the UTC day of a zoned time, the written day otherwise.
QString csvDate(const std::optional<Instant> &time) {
    return time && time->isValid() ? time->calendarDate().toString(Qt::ISODate) : QString();
}

// The stored cost may be an integer or a floating-point CBOR value; anything else, text included,
// counts as zero. So 1250 gives "1250.00" and a missing amount "0.00", with no thousands
// separator.
QString costImpactText(const QCborValue &value) {
    const double amount = value.isInteger() ? double(value.toInteger()) : value.isDouble() ? value.toDouble() : 0;
    return QString::number(amount, 'f', 2);
}

} // namespace registercsv
} // namespace

QString sectionSlug(const QString &sectionLabel) {
    const auto *names = registercsv::namesOf(sectionLabel);
    return QString::fromLatin1(names ? names->slug : "project-records");
}

QString sectionPdfTitle(const QString &sectionLabel) {
    const auto *names = registercsv::namesOf(sectionLabel);
    return QString::fromLatin1(names ? names->pdfTitle : "Project Records Report");
}

QString csvFileName(const QString &projectName, const QString &sectionLabel) {
    return records::slug(projectName) + QLatin1Char('-') + sectionSlug(sectionLabel) + QStringLiteral(".csv");
}

QString plainCell(const QString &value) {
    QString cell = value;
    // A quote inside the value is doubled before the outer quotes go on, so 5" pipe becomes "5""
    // pipe". Commas and line breaks need no change, since the cell is always quoted.
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString textCell(const QString &value) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && formulaStarts.contains(value.front())) {
        // The apostrophe is added before quoting, so it ends up inside the cell: =1+1 becomes
        // "'=1+1". An empty value skips the test because front() needs at least one character.
        return plainCell(QLatin1Char('\'') + value);
    }
    return plainCell(value);
}

QString projectRecordsCsv(const QList<ProjectActionItem> &records, const QDate &today) {
    using namespace registercsv;
    QStringList rows;
    rows.reserve(records.size() + 1);
    QStringList header;
    for (const char *title : csvHeaders) {
        header << plainCell(QString::fromLatin1(title));
    }
    rows << header.join(QLatin1Char(','));
    for (const ProjectActionItem &r : records) {
        // Counts and amounts use plainCell because a negative number would otherwise get an
        // apostrophe for its minus sign and reach the spreadsheet as text. An absent optional text
        // still gives an empty quoted cell, which keeps the columns aligned.
        const QString text =
            QStringList{
                textCell(r.displayReference()),
                textCell(r.category),
                textCell(r.status),
                textCell(records::normalisedRag(r.priority)),
                textCell(r.title),
                textCell(r.ownerName.value_or(QString())),
                textCell(r.ownerCompany.value_or(QString())),
                textCell(r.raisedBy.value_or(QString())),
                plainCell(csvDate(r.raisedAt)),
                plainCell(csvDate(r.dueAt)),
                plainCell(QString::number(r.daysOverdue(today))),
                textCell(r.riskAllocation),
                textCell(r.linkedCommercialReference.value_or(QString())),
                plainCell(QString::number(r.delayDaysClaimed)),
                plainCell(QString::number(r.delayDaysAgreed)),
                plainCell(costImpactText(r.costImpact)),
                textCell(r.details.value_or(QString())),
                textCell(r.evidenceNote.value_or(QString())),
                textCell(r.photoUrls.join(QStringLiteral(" | "))),
                textCell(r.clientStatus),
                textCell(r.clientComment.value_or(QString())),
                textCell(r.clientResponder.value_or(QString())),
                plainCell(csvDate(r.clientRespondedAt)),
                textCell(records::formatActionJournal(r)),
            }
                .join(QLatin1Char(','));
        rows << text;
    }
    // With no records the result is the header row alone.
    return rows.join(QStringLiteral("\r\n"));
}

} // namespace pellorin::registerexport
