#pragma once

#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace pellorin {

// How well a lead fits the company: six whole-number components whose sum is the fit score.
// Ranges: sector 0..25, value 0..20, geography 0..20, project type 0..15, relationships 0..10,
// capacity 0..10. A component outside its range is kept as given; the score is clamped instead.
struct FitBreakdown {
    int sector = 0;
    int value = 0;
    int geography = 0;
    int projectType = 0;
    int relationships = 0;
    int capacity = 0;

    int total() const { return sector + value + geography + projectType + relationships + capacity; }
    // The total clamped to 0..100: the score a dossier shows.
    int score() const;

    bool operator==(const FitBreakdown &) const = default;
};

// A known relationship of a lead: the organisation it is with.
struct RelationshipSignal {
    QString organisation;

    bool operator==(const RelationshipSignal &) const = default;
};

// One source behind a lead; `link` may be a note that the source was not captured.
struct IntelligenceSourceEvidence {
    QString title;
    QString link;
    QString sourceType;
    QDateTime checkedAt;

    bool operator==(const IntelligenceSourceEvidence &) const = default;
};

// A lead as the pipeline holds it: an immutable value; changes are copies.
struct IntelligenceOpportunity {
    QString id;
    QString canonicalName;
    QString sector;
    QString projectType;
    QString region;
    QString address;
    double estimatedValue = 0; // pounds
    OpportunityStage stage = OpportunityStage::discovered;
    QDateTime expectedStart;
    QString summary;
    QList<QString> selectionReasons;
    QList<QString> cautions;
    FitBreakdown fitBreakdown;
    QList<RelationshipSignal> relationshipSignals;
    QString sourceLabel;
    QDateTime lastVerifiedAt;

    bool operator==(const IntelligenceOpportunity &) const = default;
};

} // namespace pellorin
