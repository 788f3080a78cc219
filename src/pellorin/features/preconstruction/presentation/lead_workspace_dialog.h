#pragma once

#include "features/preconstruction/domain/lead_dossier.h"

#include <QDialog>

#include <functional>

class QScrollArea;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::preconstruction {

// The lead workspace: a panel over the window (at most 1280 × 860, 24 in from its edges) headed
// "Lead details", with the lead's dossier in a scrolling body that is built again from the page's
// state whenever it is rebuilt. A click outside the panel closes it. It keeps one thing of its own,
// the section shown, which starts at the overview.
class LeadWorkspaceDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int maxWidth = 1280;
    static constexpr int maxHeight = 860;
    static constexpr int inset = 24;

    using Builder = std::function<QWidget *(DossierSection section)>;
    LeadWorkspaceDialog(QWidget *parent, bool offerHealthCheck, Builder build);

    DossierSection section() const { return m_section; }
    void setSection(DossierSection section);
    void rebuild();
    void setBuilderAndRebuild(Builder build) {
        m_build = std::move(build);
        rebuild();
    }
    // The panel inside the backdrop; null when no health check is offered for the button.
    QWidget *panel() const { return m_panel; }
    PellorinButton *healthCheckButton() const { return m_healthCheck; }
    QWidget *body() const { return m_body; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();

    Builder m_build;
    DossierSection m_section = DossierSection::overview;
    QWidget *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    PellorinButton *m_healthCheck = nullptr;
};

} // namespace pellorin::preconstruction
