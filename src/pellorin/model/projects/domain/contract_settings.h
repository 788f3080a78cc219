#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin {

// A project's contract settings: the free-form set-up details of the project form and the three
// weather thresholds that decide which days count as inclement or need a wind or cold review. A
// threshold that is not set means the effective default.
struct ProjectContractSettings {
    static constexpr double defaultRainfallThresholdMm = 3.0;
    static constexpr double defaultWindThresholdMph = 23.0;
    static constexpr double defaultColdThresholdC = 3.0;

    QJsonObject projectSetupDetails;
    std::optional<double> inclementWeatherRainfallThresholdMm;
    std::optional<double> windSafetyReviewThresholdMph;
    std::optional<double> coldWeatherReviewThresholdC;

    // Each threshold from its camel-case key, else its snake-case one; numbers or numeric text.
    // Rainfall and wind thresholds of 0 or below mean "not set" (every day would count); a cold
    // threshold below zero is a real temperature and is kept. Set-up details that are neither an
    // object nor null make the read fail (AppError).
    static ProjectContractSettings fromJson(const QJsonObject &map);
    QJsonObject toJson() const;

    double rainfallThresholdMm() const {
        return inclementWeatherRainfallThresholdMm.value_or(defaultRainfallThresholdMm);
    }
    double windThresholdMph() const { return windSafetyReviewThresholdMph.value_or(defaultWindThresholdMph); }
    double coldThresholdC() const { return coldWeatherReviewThresholdC.value_or(defaultColdThresholdC); }

    bool operator==(const ProjectContractSettings &) const = default;
};

} // namespace pellorin
