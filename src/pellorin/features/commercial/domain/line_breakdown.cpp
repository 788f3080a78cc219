/*
 * Supplies the lists, figures and checks behind editing a commercial line's cost breakdown, and
 * the file types its attachments may have. Amounts are stored as text and turned into numbers each
 * time they are needed, so nothing is cached and no call depends on an earlier one. For a
 * resubmission, the line's target, the rows' total and the filtered rows meet in the refusal
 * check, and the same total then goes into the journal comment. Differences up to a penny pass,
 * and values up to 0.0001 count as zero.
 */
#include "features/commercial/domain/line_breakdown.h"

#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"

#include <QHash>
#include <QJsonValue>

#include <cmath>

namespace pellorin::commercial {

namespace line_breakdown {
namespace {

// Wraps the text in a QJsonValue because that is what `moneyValue` takes; every amount here is
// read this way, so rows and lines follow one parsing rule.
double money(const QString &text) { return moneyValue(QJsonValue(text)); }

// "Plan.V2.PDF" gives "pdf"; a name without a dot, or ending in one, gives an empty text, which
// sends both content type lookups to their default.
QString extension(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

} // namespace
} // namespace line_breakdown

const QStringList &breakdownCategories() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList list{
        QStringLiteral("Labour"),        QStringLiteral("Materials"),          QStringLiteral("Plant"),
        QStringLiteral("Subcontractor"), QStringLiteral("Overheads & profit"), QStringLiteral("Other")};
    return list;
}

const QStringList &breakdownUnits() {
    static const QStringList list{QStringLiteral("hours"), QStringLiteral("days"),    QStringLiteral("items"),
                                  QStringLiteral("m"),     QStringLiteral("m\u00B2"), QStringLiteral("m\u00B3"),
                                  QStringLiteral("kg"),    QStringLiteral("tonnes"),  lumpSumUnit};
    return list;
}

QString shownBreakdownCategory(const QString &category) {
    // The match is exact, case included: a stored "labour" shows as "Other".
    return breakdownCategories().contains(category) ? category : QStringLiteral("Other");
}

QString shownBreakdownUnit(const QString &unit) {
    return breakdownUnits().contains(unit) ? unit : QStringLiteral("items");
}

double breakdownTarget(const CommercialLine &line) {
    const double add = std::abs(line_breakdown::money(line.add));
    // With add "0" and omit "-250" the target is 250. When both are filled the addition wins and
    // the omission is ignored.
    return add > 0.0001 ? add : std::abs(line_breakdown::money(line.omit));
}

double breakdownRowValue(const CommercialBreakdownItem &item) {
    return line_breakdown::money(item.quantity) * line_breakdown::money(item.rate);
}

double breakdownRowsTotal(const QList<CommercialBreakdownItem> &items) {
    double total = 0;
    for (const CommercialBreakdownItem &item : items) {
        total += breakdownRowValue(item);
    }
    return total;
}

bool breakdownDifferenceFlagged(double target, double total) { return std::abs(target - total) > 0.01; }

QList<CommercialBreakdownItem> keptBreakdownRows(const QList<CommercialBreakdownItem> &items) {
    QList<CommercialBreakdownItem> kept;
    for (const CommercialBreakdownItem &item : items) {
        // The absolute value keeps undescribed credit rows too: quantity 2 at rate -50 is worth
        // -100 and stays, while a row with neither text nor value is dropped.
        if (!item.description.trimmed().isEmpty() || std::abs(breakdownRowValue(item)) > 0.0001) {
            kept.append(item);
        }
    }
    return kept;
}

std::optional<QString> breakdownResubmitRefusal(const QList<CommercialBreakdownItem> &kept, double total,
                                                double target) {
    // Tested before the target so that an empty breakdown gets its own message. Described rows
    // that cancel out, such as 100 and -100, are refused here as well.
    if (kept.isEmpty() || std::abs(total) <= 0.0001) {
        return QStringLiteral("Add at least one described breakdown row with a value before resubmitting.");
    }
    // A line without a value has nothing to compare with, so any non-zero total passes. Otherwise
    // the signed total is held against the target's magnitude: for a target of 500, 499.995 passes
    // and 499.98 is refused.
    if (target > 0.0001 && std::abs(total - target) > 0.01) {
        return QStringLiteral("The breakdown totals ") + moneyText(total) +
               QStringLiteral(", but the client review value is ") + moneyText(target) +
               QStringLiteral(". Correct the rows before resubmitting.");
    }
    return std::nullopt;
}

QString breakdownResubmittedComment(double total, const QString &explanation) {
    QString comment =
        QStringLiteral("Cost breakdown resubmitted for client review. Total ") + moneyText(total) + QStringLiteral(".");
    const QString note = explanation.trimmed();
    if (!note.isEmpty()) {
        comment += QStringLiteral(" ") + note;
    }
    return comment;
}

const QStringList &breakdownAttachmentExtensions() {
    static const QStringList list{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("png"), QStringLiteral("webp")};
    return list;
}

QString breakdownAttachmentContentType(const QString &fileName) {
    const QString extension = line_breakdown::extension(fileName);
    if (extension == QLatin1String("pdf")) {
        return QStringLiteral("application/pdf");
    }
    if (extension == QLatin1String("png")) {
        return QStringLiteral("image/png");
    }
    if (extension == QLatin1String("webp")) {
        return QStringLiteral("image/webp");
    }
    // Covers "jpg" and "jpeg", and equally any extension not handled above.
    return QStringLiteral("image/jpeg");
}

const QStringList &variationEvidenceExtensions() {
    static const QStringList list{QStringLiteral("pdf"),  QStringLiteral("eml"),  QStringLiteral("msg"),
                                  QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                  QStringLiteral("xlsx"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                  QStringLiteral("png")};
    return list;
}

QString variationEvidenceContentType(const QString &fileName) {
    // "jpg" and "jpeg" have no entry because the default below already gives their type. An
    // extension added to the accepted list needs an entry here, or its files are labelled as JPEG
    // images.
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("eml"), QStringLiteral("message/rfc822")},
        {QStringLiteral("msg"), QStringLiteral("application/vnd.ms-outlook")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
    };
    return types.value(line_breakdown::extension(fileName), QStringLiteral("image/jpeg"));
}

} // namespace pellorin::commercial
