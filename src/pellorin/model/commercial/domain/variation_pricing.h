#pragma once

#include "core/session/access_records.h"
#include "core/values/instant.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace pellorin::site {

// The six sections a variation is priced in, in their order; a section's name is also the category
// of its price rows.
const QStringList &pricingSections();

// Who prices and removes variations in the site app: an active member who is a company
// administrator or manager, or a quantity surveyor. `mayPriceProject` adds that the member belongs
// to the project's workspace.
bool canPriceMobileVariations(const std::optional<WorkspaceMember> &member);
bool mayPriceProject(const std::optional<WorkspaceMember> &member, const QString &projectWorkspaceId);

// Where a listed variation sits in a document's variation lines now, or -1: the first line naming
// its site note, else the listed position when a line stands there that names no other site note
// and whose description or item is the listed title. Comparisons are exact.
int mobileVariationRowIndex(const QList<std::optional<StoredCommercialLine>> &variations, int rowIndex,
                            const QString &description, const QString &sourceActionId);

// Readers of the sheet's typed numbers. A quantity drops ",", a price "£", "," and white space;
// a plain decimal is read as typed ("15%" does not read).
std::optional<double> pricingQuantity(QStringView text);
std::optional<double> pricingPrice(QStringView text);
std::optional<double> pricingDecimal(QStringView text);

// Money as the sheet shows and writes it: rounded to the penny by the app's money rule, two
// decimals, no separators ("-12.50" below zero).
QString pricingMoneyText(double pounds);
// A markup line's rate: the percentage / 100 in its shortest plain form with at least one decimal
// ("0.15", "1.0").
QString markupRateText(double percent);
// A stored markup rate back as the percentage typed: x 100 to four decimals, trailing zeros
// dropped (0.15 -> "15", 0.125 -> "12.5").
QString markupPercentText(double rate);

// One priced cost line; its texts are what the user typed.
struct PriceRow {
    QString id;
    QString category = QStringLiteral("Labour");
    QString description;
    QString quantity = QStringLiteral("1");
    QString unit = QStringLiteral("item");
    QString rate;

    // A row of a stored item; an absent id takes `newId`, other absent texts the defaults.
    static PriceRow fromItem(const LinePriceItem &item, const QString &newId);
    std::optional<double> qty() const { return pricingQuantity(quantity); }
    std::optional<double> price() const { return pricingPrice(rate); }
    double total() const { return qty().value_or(0) * price().value_or(0); }
    // The row as written back: its texts trimmed.
    LinePriceItem item() const;
};

// Price rows made from the site team's estimate: labour in hours (people x hours), materials and
// plant as estimated, no rates.
QList<PriceRow> siteResourcePricingLines(const VariationResourceEstimate &estimate);

// What the sheet was opened on.
struct PricingInputs {
    QString projectId;
    QString projectWorkspaceId;
    QString projectName;
    QString financialStatementId;
    int rowIndex = -1;
    QString rowDescription;
    QString reference;
    QString sourceActionId;
    QString initialDescription;
};

namespace pricing_messages {
inline const QString noDocument = QStringLiteral("Open and save the Financial Statement on desktop first.");
inline const QString rowChanged =
    QStringLiteral("The variation has changed. Reopen it from the latest list before pricing.");
inline const QString decided = QStringLiteral(
    "This variation has a recorded decision. Revise its pricing to prepare a new submission. The previous price "
    "and decision will remain in its history.");
inline const QString issued = QStringLiteral(
    "This pricing has already been issued. Revise it to prepare a new submission while retaining the previous "
    "issue in its history.");
inline const QString loadFailed = QStringLiteral("Unable to load pricing. Please try again.");
inline const QString estimateUnread = QStringLiteral(
    "Site resource estimates could not be loaded. Reopen before pricing if you need the site team\u2019s estimate.");
inline const QString noPermission = QStringLiteral("You no longer have permission to price this project.");
inline const QString noDescription = QStringLiteral("Enter a variation description.");
inline const QString badLine = QStringLiteral("Enter a description, valid quantity and rate for each line.");
inline const QString badMarkup = QStringLiteral("Enter a valid non-negative markup percentage.");
inline const QString badOmit = QStringLiteral("Enter a valid, non-negative Omit amount.");
inline const QString badStatementNumbers = QStringLiteral("Enter valid Financial Statement numbers.");
inline const QString noClientLink = QStringLiteral("Price saved, but the client link is unavailable.");
inline const QString shareFailed =
    QStringLiteral("Unable to complete sharing. Your entries are still here; please try again.");
inline const QString savedForReview = QStringLiteral("Variation saved for client review.");
inline const QString savedPricing = QStringLiteral("Pricing saved to the Financial Statement.");
} // namespace pricing_messages

// The variation row a load found or made, or the refusal that ends the load. `position` is where
// the row stands in the loaded list (-1 for a new row); an id-less row is written back there.
struct PricingRowLoad {
    std::optional<QString> refusal;
    bool decisionLocked = false;
    StoredCommercialLine row;
    int position = -1;
};
// `newId` is the id of a row made for a variation known only from its site note.
PricingRowLoad pricingRowOf(const StoredCommercialDocument &document, const PricingInputs &inputs, bool revising,
                            qint64 newId);

// The sheet's editable state and its figures.
struct PricingDraft {
    QString variationDescription;
    std::optional<StoredCommercialDocument> document; // as loaded (with its read marker), or as last saved
    StoredCommercialLine row;
    int rowPosition = -1;
    QList<PriceRow> priceRows;
    QMap<QString, QString> markupTexts; // by section
    QSet<QString> touchedMarkupSections;
    bool markupSeeded = false;
    std::optional<QString> markupLeadSection;
    QMap<QString, QString> statementFields; // "bq_ref", "quantity", "unit", "rate", "omit"
    QString status = QStringLiteral("Pending");
    bool includeBreakdown = false;
    bool revising = false;
    std::optional<VariationResourceEstimate> estimate;
    int rowsMade = 0;

    PricingDraft();
    // A new row of that section with the defaults and the sheet's next id ("price-row-N").
    PriceRow newRow(const QString &category);
    // The rows and markups stored on the variation row (markup lines back into percentages), or its
    // older per-section amounts when it has no items.
    void readPriceRows(const StoredCommercialLine &row);

    double sectionCost(const QString &section) const;
    double sectionMarkup(const QString &section) const;
    double sectionTotal(const QString &section) const { return sectionCost(section) + sectionMarkup(section); }
    double cost() const;
    double markup() const;
    double markupPercentage() const;
    double omit() const;
    double clientValue() const { return cost() + markup() - omit(); }
    int sectionRowCount(const QString &section) const;

    // A markup typed into a section: the first readable one leads, and while it is edited every
    // section nobody typed in follows it. Answers the sections whose text it changed.
    QStringList markupChanged(const QString &section, const QString &text);
};

// Applies a successful row load: the row, the statement fields and (unless revising) its status.
// `estimate` is the site team's estimate when one was read; its lines price an unpriced row.
void applyPricingLoad(PricingDraft &draft, const StoredCommercialDocument &document, const PricingRowLoad &load,
                      const std::optional<VariationResourceEstimate> &estimate);

// The refusals a save meets before anything is written (permission, description, lines).
std::optional<QString> pricingSaveRefusal(const PricingDraft &draft, const std::optional<WorkspaceMember> &member,
                                          const QString &projectWorkspaceId);

// A save worked out: the row to write and the loaded document with the row in place among its
// variation lines. A row read without an id goes back to the position it was loaded from
// (`linePosition`), never onto another id-less entry.
struct PricingSave {
    std::optional<QString> refusal;
    StoredCommercialLine row;
    StoredCommercialDocument document;
    int position = -1;               // where the row stands among the document's variation lines
    std::optional<int> linePosition; // the stored position an id-less row is written at
};
PricingSave buildPricingSave(const PricingDraft &draft, const QString &responder, const Instant &now, bool share);

// "<project> - Financial Statement - dd-MM-yyyy".
QString pricingShareTitle(const QString &projectName, const QDate &today);
// The client approval link: the web app's address at "/" with "clientReview", "token" and (when
// given) "financialStatement", each value percent-encoded.
QUrl clientApprovalLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                        const QString &financialStatementId);
// The four lines shared with the link: title, description, "£" client value, link.
QString clientApprovalText(const QString &title, const QString &description, double clientValue, const QUrl &link);

// The site note of a priced variation: its title and its link to the statement's item.
ProjectActionItem pricedMobileVariationSource(const ProjectActionItem &record, const QString &title,
                                              const QString &itemReference);
// The item a priced row is named by: its "item" text, else its "id" text.
QString pricedRowItemReference(const StoredCommercialLine &row);

namespace removal_messages {
inline const QString notPricer = QStringLiteral("Only QS, Admin and Manager members can remove pending variations.");
inline const QString changed = QStringLiteral("This variation has changed. Reopen it before removing it.");
inline const QString decided =
    QStringLiteral("This variation has already been decided or issued. Use the pricing revision process instead.");
inline const QString failed = QStringLiteral("Could not remove the variation. Please try again.");
} // namespace removal_messages

// Why a found row may not be removed (decided or issued), or none.
std::optional<QString> pendingRemovalRefusal(const StoredCommercialLine &row);
// The site note of a removed variation: a meeting note again, unlinked, tagged as removed, with a
// journal entry naming who removed it.
ProjectActionItem removedVariationNote(const ProjectActionItem &record, const QString &memberName, const Instant &now);

// The text of a JSON id or item ("1700000000000001" for a whole number).
QString pricingIdText(const QJsonValue &value);

} // namespace pellorin::site
