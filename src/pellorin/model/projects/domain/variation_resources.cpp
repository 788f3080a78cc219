/*
 * Turns the text typed on resource cards into the numbers and items an estimate stores. Each draft
 * line sends its number fields through mobileResourceNumber, and itemsToStore gathers the lines
 * that were read and drops those left without a description.
 */
#include "model/projects/domain/variation_resources.h"

#include <cmath>

namespace pellorin::site {

QCborValue mobileResourceNumber(QStringView text) {
    QString plain = text.toString();
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    bool whole = false;
    // The integer reading comes first, so "1,200" becomes the integer 1200, while "2.50" fails
    // here and becomes the decimal 2.5 below.
    const qint64 integer = plain.toLongLong(&whole);
    if (whole) {
        return QCborValue(integer);
    }
    bool decimal = false;
    const double number = plain.toDouble(&decimal);
    if (decimal && std::isfinite(number)) {
        return QCborValue(number);
    }
    return QCborValue(qint64(0));
}

VariationResourceItem MobileVariationResourceDraft::toResourceItem() const {
    VariationResourceItem item;
    item.type = type;
    item.description = description.trimmed();
    item.quantity = mobileResourceNumber(quantity).toDouble();
    item.hoursPerPerson = type == VariationResourceType::labour ? mobileResourceNumber(hoursPerPerson).toDouble() : 0;
    item.unit = type == VariationResourceType::labour ? QString() : unit.trimmed();
    return item;
}

QList<VariationResourceItem> MobileVariationResourceLists::itemsToStore() const {
    QList<VariationResourceItem> items;
    for (const QList<MobileVariationResourceDraft> *lines : {&labour, &materials, &plant}) {
        for (const MobileVariationResourceDraft &line : *lines) {
            VariationResourceItem item = line.toResourceItem();
            // toResourceItem has already trimmed the description, so a line holding only spaces is
            // dropped too.
            if (!item.description.isEmpty()) {
                items.append(std::move(item));
            }
        }
    }
    return items;
}

QString resourcesSubtitle(int lineCount) {
    if (lineCount <= 0) {
        return QStringLiteral("PM / Site Manager: add an estimate if known");
    }
    return QString::number(lineCount) + QStringLiteral(" resource line") +
           (lineCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" · internal only");
}

} // namespace pellorin::site
