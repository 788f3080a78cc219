/*
 * Converts title-block defaults to and from their JSON document and decodes the logo text. Reading
 * goes field by field through small helpers that share one policy: a missing or null key gives the
 * default, and a flag, colour or image of the wrong type throws ProgrammeDefaultsFormatError.
 * fromJson lets that error out, whereas fromStoredText turns every unreadable document into the
 * built-in defaults. toJson writes the same keys that fromJson reads, plus the constant logo flag,
 * which is not read back.
 */
#include "model/company/domain/programme_title_defaults.h"

#include "core/values/json_value_text.h"
#include "core/values/tolerant_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace pellorin {

namespace {

bool isAbsent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

// Blank text counts as missing and the rest is trimmed, so " A4 " reads as "A4" and "  " as the
// fallback.
QString readText(const QJsonObject &json, const char *key, const QString &fallback) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (isAbsent(value)) {
        return fallback;
    }
    const QString text = jsonValueText(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

// The fallback is fixed at true, which has to agree with the initial values of both flags in the
// struct. The text "false" is not accepted as a boolean and throws.
bool readFlag(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (isAbsent(value)) {
        return true;
    }
    if (!value.isBool()) {
        throw ProgrammeDefaultsFormatError(std::string("\"") + key + "\" is not a boolean.");
    }
    return value.toBool();
}

QRgb readColour(const QJsonObject &json, const char *key, QRgb fallback) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (isAbsent(value)) {
        return fallback;
    }
    const double number = value.toDouble(std::nan(""));
    // A value that is no number is refused by isDouble. The 9.0e15 bound lies just under 2^53, so
    // every accepted integer is exact in a double and fits the qint64 cast below.
    if (!value.isDouble() || std::floor(number) != number || std::abs(number) > 9.0e15) {
        throw ProgrammeDefaultsFormatError(std::string("\"") + key + "\" is not an integer.");
    }
    // The colour is the integer's low 32 bits: alpha, red, green, blue from the top byte down.
    return QRgb(quint64(qint64(number)) & 0xFFFFFFFFu);
}

// The text is returned untrimmed, and an empty string stays a present value; companyLogoBytes is
// what treats a blank logo as none.
std::optional<QString> readOptionalText(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw ProgrammeDefaultsFormatError(std::string("\"") + key + "\" is not text.");
    }
    return value.toString();
}

// A default QJsonValue is null, so the key stays in the document and readOptionalText turns it
// back into an empty optional.
QJsonValue optionalJson(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

} // namespace

ProgrammeTitleDefaults ProgrammeTitleDefaults::fromJson(const QJsonObject &json) {
    // An untouched instance supplies the fallbacks, so the default texts and colour are defined
    // only in the struct.
    const ProgrammeTitleDefaults d;
    ProgrammeTitleDefaults out;
    out.companyName = readText(json, "companyName", d.companyName);
    out.subtitle = readText(json, "subtitle", d.subtitle);
    out.revisionReference = readText(json, "revisionReference", d.revisionReference);
    out.defaultPageNote = readText(json, "defaultPageNote", d.defaultPageNote);
    out.projectManagerTitle = readText(json, "projectManagerTitle", d.projectManagerTitle);
    out.siteManagerTitle = readText(json, "siteManagerTitle", d.siteManagerTitle);
    out.showProgrammeFocus = readFlag(json, "showProgrammeFocus");
    out.showTradeKey = readFlag(json, "showTradeKey");
    out.pageSize = readText(json, "pageSize", d.pageSize);
    out.orientation = readText(json, "orientation", d.orientation);
    out.accentColour = readColour(json, "accentColour", d.accentColour);
    out.companyLogoBase64 = readOptionalText(json, "companyLogoBase64");
    out.quantitySurveyorSignatureBase64 = readOptionalText(json, "quantitySurveyorSignatureBase64");
    return out;
}

ProgrammeTitleDefaults ProgrammeTitleDefaults::fromStoredText(const std::optional<QString> &text) {
    // Missing text and text without a JSON object both end up as nullopt here and share one exit.
    const std::optional<QJsonObject> stored = text ? parseJsonObject(*text) : std::nullopt;
    if (!stored) {
        return builtIn();
    }
    try {
        return fromJson(*stored);
    } catch (const std::exception &) {
        return builtIn();
    }
}

// The colour is widened to qint64 because an opaque one exceeds a signed 32-bit int: 0xFFFF0000 is
// stored as 4294901760, not as a negative number.
QJsonObject ProgrammeTitleDefaults::toJson() const {
    return QJsonObject{
        {QStringLiteral("companyName"), companyName},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("revisionReference"), revisionReference},
        {QStringLiteral("defaultPageNote"), defaultPageNote},
        {QStringLiteral("projectManagerTitle"), projectManagerTitle},
        {QStringLiteral("siteManagerTitle"), siteManagerTitle},
        {QStringLiteral("showPellorinLogo"), showPellorinLogo},
        {QStringLiteral("showProgrammeFocus"), showProgrammeFocus},
        {QStringLiteral("showTradeKey"), showTradeKey},
        {QStringLiteral("pageSize"), pageSize},
        {QStringLiteral("orientation"), orientation},
        {QStringLiteral("accentColour"), qint64(accentColour)},
        {QStringLiteral("companyLogoBase64"), optionalJson(companyLogoBase64)},
        {QStringLiteral("quantitySurveyorSignatureBase64"), optionalJson(quantitySurveyorSignatureBase64)},
    };
}

std::optional<QByteArray> ProgrammeTitleDefaults::companyLogoBytes() const {
    if (!companyLogoBase64) {
        return std::nullopt;
    }
    // Characters outside Latin-1 become '?', which is not Base64 either.
    const QByteArray text = companyLogoBase64->trimmed().toLatin1();
    // Empty input would decode successfully to zero bytes and pass for a logo, so it is ruled out
    // first.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The abort option rejects the text at the first invalid character instead of skipping it.
    // "TWFu" gives the three bytes "Man", while "TW*u" gives no logo; a line break inside the text
    // also fails, as trimming only removes those at the ends.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return decoded.decoded;
}

} // namespace pellorin
