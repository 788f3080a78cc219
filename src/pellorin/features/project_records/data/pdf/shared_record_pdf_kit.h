#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "pdfkit/document.h"
#include "pdfkit/pdfkit.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace pellorin::project_records::shared_record_pdf_kit {

// The drawn pieces of the photo log and the progress meeting record, kept apart from the register
// documents' kit: their colours, text styles, page header and footer and section heading. Sizes in
// points.

struct Colours {
    QColor ink;
    QColor muted;
    QColor line;
    QColor accent;
    QColor success;
    QColor warning;
    QColor danger;
    QColor headingFill; // section and day headings
    QColor softFill;    // the issue box, summary band, owner headings, image, note and metadata boxes
    QColor paper;
};
Colours colours();

// A text style of the document's theme; without a colour, the theme's own (black).
pdfkit::TextStyle style(qreal size, std::optional<QColor> colour = std::nullopt, bool bold = false);
// A box outlined `width` in `outline`, filled when a fill is given.
pdfkit::BoxStyle outlined(qreal width, QColor outline, std::optional<QColor> fill, qreal radius, qreal padding);

// The workspace's logo when it holds one that decodes.
std::optional<QByteArray> resolvedLogo(const ProgrammeTitleDefaults &defaults);

// The page header: the logo panel (the logo, else the company's name), the title (its first line
// large, the rest joined beneath it), the project's name and site address, the caller's info line,
// and the issue box with the day and local time the document was made; a rule beneath.
pdfkit::Block header(const Colours &colours, const ProgrammeTitleDefaults &defaults, const QDateTime &issuedAt,
                     const std::optional<QByteArray> &logo, const Project &project, const QString &info,
                     const QString &title);
// "Page n of N" over the whole document, right-aligned.
pdfkit::Block footer(const pdfkit::PageInfo &page, const Colours &colours);
// A full-width band with an accent bar on its left.
pdfkit::Block sectionHeading(const QString &text, const Colours &colours);

// A photo's box, `height` high with its outline: the photo fitted inside a 3 pt inset and centred,
// decoded upright at its print size when its page is drawn; without bytes, "Image unavailable".
pdfkit::Block photoBox(const std::optional<QByteArray> &bytes, qreal height, qreal outlineWidth, qreal placeholderSize,
                       const Colours &colours);

// The document's frame: its theme's page, "Page n of N" in every footer.
pdfkit::Document document(const QString &title, const QMarginsF &margins, const Colours &colours);

} // namespace pellorin::project_records::shared_record_pdf_kit
