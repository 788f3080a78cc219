#pragma once

#include "core/theme/series_palette.h"

#include <QByteArray>
#include <QJsonObject>
#include <QRgb>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pellorin {

// A stored defaults document holding a value of the wrong type (a flag that is not a boolean, a
// colour that is not an integer, an image that is not text).
class ProgrammeDefaultsFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The company's title-block and report defaults: what every PDF the app issues puts in its title
// block. One document per workspace, edited by company administrators, read by every member.
//
// Editors copy the current value and change only the fields they offer (names, titles, note,
// flags, page size, orientation and the logo). `revisionReference`, `accentColour` and
// `quantitySurveyorSignatureBase64` are never changed by an editor: they ride along in the copy.
// The Pellorin logo is never shown on a company's documents, so it is a constant, not a field.
struct ProgrammeTitleDefaults {
    static constexpr bool showPellorinLogo = false;
    static constexpr QRgb defaultAccentColour = seriesRgb(SeriesHue::Violet);

    QString companyName = QStringLiteral("Pellorin");
    QString subtitle = QStringLiteral("Programme of Works"); // the document title
    QString revisionReference = QStringLiteral("Draft 1");
    QString defaultPageNote = QStringLiteral("Current programme position"); // the title note
    QString projectManagerTitle = QStringLiteral("Project Manager");        // first contact role title
    QString siteManagerTitle = QStringLiteral("Site Manager");              // second contact role title
    bool showProgrammeFocus = true;
    bool showTradeKey = true;
    QString pageSize = QStringLiteral("A3");           // "A4", "A3" or "A1" as offered; others are kept
    QString orientation = QStringLiteral("Landscape"); // "Landscape" or "Portrait" as offered
    QRgb accentColour = defaultAccentColour;           // ARGB
    std::optional<QString> companyLogoBase64;          // standard Base64 of the logo image
    std::optional<QString> quantitySurveyorSignatureBase64;

    // The built-in defaults: no logo, no signature.
    static ProgrammeTitleDefaults builtIn() { return {}; }

    // Tolerant of missing keys and blank texts (they read as the defaults); throws
    // ProgrammeDefaultsFormatError for a value of the wrong type.
    static ProgrammeTitleDefaults fromJson(const QJsonObject &json);
    // The defaults a company keeps as JSON text; the built-in ones when there is no text, or it
    // holds no map, or the map cannot be read.
    static ProgrammeTitleDefaults fromStoredText(const std::optional<QString> &text);
    // Every key; the logo and signature are null when absent, the colour is its ARGB integer.
    QJsonObject toJson() const;

    // The decoded logo image, or none when there is no logo or its text is not valid Base64.
    std::optional<QByteArray> companyLogoBytes() const;
    bool hasCompanyLogo() const { return companyLogoBytes().has_value(); }

    bool operator==(const ProgrammeTitleDefaults &) const = default;
};

} // namespace pellorin
