#pragma once

#include "model/projects/domain/variations.h"

#include <QCborValue>
#include <QList>
#include <QString>
#include <QStringView>

namespace pellorin::site {

// A typed resource quantity: commas are thousands separators ("1,200" is 1200, "2,5" is 25); text
// without a decimal part is a whole number (shown "2", not "2.0"), text with one a decimal number;
// empty text and text that is no number are 0.
QCborValue mobileResourceNumber(QStringView text);

// One resource line as its card edits it; the type is fixed when the line is made.
struct MobileVariationResourceDraft {
    VariationResourceType type = VariationResourceType::labour;
    QString description;
    QString quantity = QStringLiteral("1");
    QString hoursPerPerson; // labour lines only
    QString unit;           // material and plant lines only

    explicit MobileVariationResourceDraft(VariationResourceType lineType = VariationResourceType::labour)
        : type(lineType) { }
    // The line read: texts trimmed, numbers by mobileResourceNumber, a field the type never shows
    // left empty (0 hours for material and plant, no unit for labour).
    VariationResourceItem toResourceItem() const;
};

// The lines of one estimate by type, and the resource notes for the QS; owned by the sheet that
// edits them.
struct MobileVariationResourceLists {
    QList<MobileVariationResourceDraft> labour;
    QList<MobileVariationResourceDraft> materials;
    QList<MobileVariationResourceDraft> plant;
    QString notes;

    int lineCount() const { return int(labour.size() + materials.size() + plant.size()); }
    // Labour, then materials, then plant, each in list order, without the lines whose description
    // is blank.
    QList<VariationResourceItem> itemsToStore() const;
};

// The panel's subtitle for this many lines (blank ones counted).
QString resourcesSubtitle(int lineCount);

} // namespace pellorin::site
