/*
 * Reads a project's contract settings from JSON and writes them back. Reading accepts two
 * spellings of each threshold key, while writing uses only the camel-case one. An unset threshold
 * is written as null, which reads back as unset.
 */
#include "model/projects/domain/contract_settings.h"

#include "core/errors/app_error.h"
#include "core/values/json_number.h"

#include <cmath>

namespace pellorin {

namespace {

std::optional<double> threshold(const QJsonObject &map, const char *camel, const char *snake) {
    // The snake-case key is consulted only when the camel-case one is missing or null. A
    // camel-case 0 therefore wins over a snake-case 5, because the test is for presence, not for a
    // non-zero value.
    const QJsonValue first = map.value(QLatin1String(camel));
    return jsonReal(first.isUndefined() || first.isNull() ? map.value(QLatin1String(snake)) : first,
                    NumberText::finite);
}

QJsonValue written(const std::optional<double> &value) { return value ? QJsonValue(*value) : QJsonValue(); }

} // namespace

ProjectContractSettings ProjectContractSettings::fromJson(const QJsonObject &map) {
    ProjectContractSettings settings;
    const QJsonValue details = map.value(QLatin1String("projectSetupDetails"));
    if (details.isObject()) {
        // Missing or null details are accepted and leave the member as constructed; any other
        // non-object, such as text or an array, throws, so the caller gets no partly read
        // settings.
        settings.projectSetupDetails = details.toObject();
    } else if (!details.isNull() && !details.isUndefined()) {
        throw AppError(QStringLiteral("The project's set-up details could not be read."));
    }
    // A stored threshold is taken as stored, 0 included; only an unset one takes its default.
    settings.inclementWeatherRainfallThresholdMm =
        threshold(map, "inclementWeatherRainfallThresholdMm", "inclement_weather_rainfall_threshold_mm");
    settings.windSafetyReviewThresholdMph =
        threshold(map, "windSafetyReviewThresholdMph", "wind_safety_review_threshold_mph");
    settings.coldWeatherReviewThresholdC =
        threshold(map, "coldWeatherReviewThresholdC", "cold_weather_review_threshold_c");
    return settings;
}

// Keeps all four keys present even when a threshold has no value.
QJsonObject ProjectContractSettings::toJson() const {
    return QJsonObject{
        {QStringLiteral("projectSetupDetails"), projectSetupDetails},
        {QStringLiteral("inclementWeatherRainfallThresholdMm"), written(inclementWeatherRainfallThresholdMm)},
        {QStringLiteral("windSafetyReviewThresholdMph"), written(windSafetyReviewThresholdMph)},
        {QStringLiteral("coldWeatherReviewThresholdC"), written(coldWeatherReviewThresholdC)},
    };
}

} // namespace pellorin
