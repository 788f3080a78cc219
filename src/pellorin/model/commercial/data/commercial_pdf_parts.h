#pragma once

// The frame both commercial PDFs share: the first-page title block, the header of later pages, the
// footer, the cell and text styles. Landscape A4 with 22-point margins.

#include "model/projects/domain/project.h"
#include "pdfkit/pdfkit.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace pellorin::commercialpdf {

pdfkit::PageFormat pageFormat();

// Text styles in the statement's ink: bold of a size; bold 8 in slate grey; plain of a size.
pdfkit::TextStyle bold(qreal size);
pdfkit::TextStyle mutedBold();
pdfkit::TextStyle plain(qreal size, QColor colour = QColor());

// A table cell of text size 7.5 that shows "-" when the trimmed text is empty.
pdfkit::TableCell cell(const QString &text, bool isBold = false);

// The title block of page 1: the logo panel (when there are logo bytes), the title, the project
// name, the statement label (when given and not blank), the client name (unless blank or "pellorin"
// in any case), the site address, and the panel of issue date, project status and project week.
struct HeaderOptions {
    bool forClientReview = false;
    std::optional<QString> statementLabel;
    std::optional<QString> titleOverride;
    QDateTime now = QDateTime::currentDateTime();
};
pdfkit::Block pageHeader(const Project &project, const QByteArray &logo, const HeaderOptions &options);
// The header of later pages: "<project> | <label>" and the title at the right, over a rule.
pdfkit::Block continuationHeader(const Project &project, const QString &label, const QString &title);
// "Produced with Pellorin" and "Page n of N".
pdfkit::Block pageFooter(const pdfkit::PageInfo &page);

// The title defaults' logo bytes, or none; the layout fails when bytes are given that do not decode.
QByteArray logoBytes(const std::optional<QByteArray> &stored);

} // namespace pellorin::commercialpdf
