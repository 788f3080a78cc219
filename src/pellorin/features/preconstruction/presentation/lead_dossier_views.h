#pragma once

#include "features/preconstruction/domain/lead_dossier.h"
#include "model/preconstruction/domain/intelligence_opportunity.h"
#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::preconstruction {

// Tiles laid out in rows by the width they are given: `perRowWide` from `wideFrom`, else
// `perRowNarrow`, with `gap` between tiles and rows.
class TileGrid : public QWidget {
    Q_OBJECT

public:
    TileGrid(QList<QWidget *> tiles, int wideFrom, int perRowWide, int perRowNarrow, int gap,
             QWidget *parent = nullptr);
    int perRow() const { return m_perRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int perRow);

    QList<QWidget *> m_tiles;
    int m_wideFrom;
    int m_perRowWide;
    int m_perRowNarrow;
    int m_gap;
    int m_perRow = 0;
    QGridLayout *m_grid = nullptr;
};

// The fit score in a ring filled to score / 100: the success colour from 90, else the accent.
class FitRing : public QWidget {
    Q_OBJECT

public:
    explicit FitRing(int score, QWidget *parent = nullptr);
    int score() const { return m_score; }
    QString tone() const { return fitRingSucceeds(m_score) ? QStringLiteral("success") : QStringLiteral("accent"); }
    QSize sizeHint() const override { return {76, 76}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_score;
};

// A thin bar filled to `share` (0 to 1) in a tone.
class ShareBar : public QWidget {
    Q_OBJECT

public:
    ShareBar(double share, QString tone, QWidget *parent = nullptr);
    double share() const { return m_share; }
    QString tone() const { return m_tone; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share;
    QString m_tone;
};

// What the brief's buttons do (each left empty is not offered).
struct BriefActions {
    std::function<void(DossierSection)> sectionChanged;
    std::function<void()> pursue;
    std::function<void()> assignOwner;
    std::function<void()> recordContact;
    std::function<void()> addUpdate;
    std::function<void()> viewJournal;
    std::function<void()> recordOutcome;
    std::function<void()> tenderReceived;
    std::function<void(IntelligenceContact)> findContact;
    // organisation (empty when not named), label, sector, location
    std::function<void(QString, QString, QString, QString)> findPractices;
};

// What the brief shows of one lead.
struct BriefInputs {
    IntelligenceOpportunity lead;
    OpportunityDossier dossier;
    DossierSection section = DossierSection::overview;
    std::optional<OpportunityDecision> decision;
    std::optional<QString> outcome;
    std::optional<QString> ownerName;
    DossierJournal journal;
};

// The lead's dossier: header with the fit ring, the action position, the footer, the section
// navigation and the chosen section. Built from its inputs; rebuilt, never changed.
QWidget *intelligenceBrief(const BriefInputs &inputs, const BriefActions &actions);

// The sections on their own (the brief places them).
QWidget *overviewDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier);
QWidget *contactsDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier,
                         const BriefActions &actions);
QWidget *timelineDossier(const OpportunityDossier &dossier);
QWidget *deliveryDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier);
QWidget *learningDossier(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier,
                         const std::optional<QString> &outcome, const BriefActions &actions);
QWidget *leadProgrammeWindow(const IntelligenceOpportunity &lead, const OpportunityDossier &dossier);

} // namespace pellorin::preconstruction
