#pragma once

#include "model/commercial/domain/variation_statuses.h"

#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>

#include <optional>

namespace pellorin::site {

// What the Change Control screen shows for its merged list, the statement
// chosen (none for all) and the search text.
struct ChangeControlView {
    enum class Body { loading, noVariations, noStatementVariations, groups, noSearchResults };

    // Statement id and name of the merged list, in order of first appearance (a
    // later name wins).
    QList<QPair<QString, QString>> statements;
    // The filter shows only when more than one statement is named.
    bool showsStatementFilter = false;
    // Counts over the statement-filtered list, before the search.
    int total = 0;
    int approved = 0;
    int pending = 0;
    int notRequired = 0;
    Body body = Body::noVariations;
    // The searched list's groups, each in the site order; the not-required group
    // is shown only when it has members.
    QList<MobileVariationStatus> approvedGroup;
    QList<MobileVariationStatus> pendingGroup;
    QList<MobileVariationStatus> notRequiredGroup;
};

ChangeControlView changeControlView(const QList<MobileVariationStatus> &merged,
                                    const std::optional<QString> &selectedStatement, const QString &search,
                                    bool loading);

// The colour role that shows a status: approved green, not required and
// rejected red, waiting amber, anything else cyan.
QRgb variationStatusColourRole(const QString &status);

} // namespace pellorin::site
