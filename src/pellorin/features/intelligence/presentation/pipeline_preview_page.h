#pragma once

#include "features/intelligence/domain/lead_register.h"
#include "features/intelligence/domain/pipeline_sections.h"
#include "features/intelligence/domain/tender_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace pellorin {

class DesktopPortalShell;
class PellorinButton;

// The pre-construction pipeline on demonstration data ("/pre-construction-preview", open without
// signing in): the Leads, Tenders and Tender Submitted registers with their counts, the lead search
// and the tender rows. It makes no backend request; everything it shows is held in memory.
class PipelinePreviewPage : public QWidget {
    Q_OBJECT

public:
    // `sectionQuery` is the route's "section" value ("tenders", "submitted"; anything else Leads).
    explicit PipelinePreviewPage(const QString &sectionQuery = {}, QWidget *parent = nullptr);

    intelligence::PreconstructionSection section() const { return m_section; }
    void selectSection(intelligence::PreconstructionSection section);

    // What the page shows (tests).
    DesktopPortalShell *shell() const { return m_shell; }
    QList<PellorinButton *> sectionButtons() const { return m_sectionButtons; }
    QLineEdit *searchField() const { return m_search; }
    PellorinButton *masterProgrammeButton() const { return m_masterProgramme; }
    QStringList listedLeadNames() const;
    QStringList tenderRowNames() const;

private:
    void render();
    void renderLeads();
    QWidget *leadsSection();
    QWidget *tenderSection(bool submitted);
    intelligence::PipelineSections sections() const;

    QList<IntelligenceOpportunity> m_leads;
    QList<intelligence::TenderRecord> m_tenders;
    intelligence::LeadRegisterState m_leadState;
    intelligence::PreconstructionSection m_section = intelligence::PreconstructionSection::leads;

    DesktopPortalShell *m_shell = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QList<PellorinButton *> m_sectionButtons;
    PellorinButton *m_masterProgramme = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_sectionHost = nullptr;
    QVBoxLayout *m_sectionLayout = nullptr;
    QWidget *m_leadRows = nullptr;
    QVBoxLayout *m_leadRowsLayout = nullptr;
};

} // namespace pellorin
