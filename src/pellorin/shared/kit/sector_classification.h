#pragma once

#include <QString>

#include <optional>

namespace pellorin {

enum class SectorIcon {
    Hospital,
    Bed,
    Cutlery,
    ShopFront,
    Stadium,
    Attractions,
    School,
    House,
    Warehouse,
    PublicBuilding,
    OfficeBlock,
    Construction
};

struct ProjectSectorClassification {
    QString label;
    SectorIcon icon = SectorIcon::Construction;
};

// Classifies a project by the words of its sector, type, name and client (in that order): the first
// sector rule whose keyword occurs in the joined, lower-cased text wins.
ProjectSectorClassification projectSectorClassification(const std::optional<QString> &client = std::nullopt,
                                                        const std::optional<QString> &name = std::nullopt,
                                                        const std::optional<QString> &projectType = std::nullopt,
                                                        const std::optional<QString> &sector = std::nullopt);

// The label read out for a sector: "<label> project", unless the label already ends in "project".
QString sectorAccessibleLabel(const QString &label);

} // namespace pellorin
