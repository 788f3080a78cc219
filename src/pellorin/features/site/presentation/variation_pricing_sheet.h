#pragma once

#include "features/site/presentation/variation_editor_services.h"
#include "model/commercial/domain/variation_pricing.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class Dropdown;
class PellorinButton;
class TextField;
} // namespace pellorin

namespace pellorin::site {

// "Price Variation": the QS prices one variation in six sections with a markup
// each, may deduct an omit and sees the client value; the save writes the
// priced line into the financial statement under the marker of the sheet's load
// (a change made meanwhile is refused), then renames the site note, then (on
// "Save & Share") sends the client the approval link or the statement PDF.
class MobileVariationPricingSheet : public QWidget {
    Q_OBJECT

public:
    MobileVariationPricingSheet(VariationEditorServices services, Project project, site::PricingInputs inputs,
                                QWidget *parent = nullptr);

    const site::PricingDraft &draft() const { return m_draft; }
    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> estimateWarning() const { return m_estimateWarning; }
    bool decisionLocked() const { return m_decisionLocked; }
    QWidget *footer() const { return m_footer; }

    TextField *descriptionField() const { return m_description; }
    TextField *markupField(const QString &section) const { return m_markups.value(section); }
    TextField *statementField(const QString &key) const { return m_statementFields.value(key); }
    // A price row's field ("description", "quantity", "unit", "rate") by the
    // row's place.
    TextField *rowField(int row, const QString &field) const;
    // A figure as shown: "cost", "markup", "client" or a section name (its
    // total).
    QString figureText(const QString &figure) const;

    void addRow(const QString &section);
    void removeRow(int row);
    void setStatus(const QString &status);
    void setIncludeBreakdown(bool include);

    QCoro::Task<> load();
    QCoro::Task<> revise();
    // "Save Pricing" (no share) and the two ways of "Save & Share".
    QCoro::Task<> save(bool share, bool pdf = false);
    QCoro::Task<> chooseShare();

Q_SIGNALS:
    // Saved (and shared when asked): the sheet closes and the message is shown
    // beneath it.
    void saved(QString message);

private:
    void render();
    void rebuildBody();
    void refreshFigures();
    void setError(std::optional<QString> message);
    QWidget *sectionPanel(const QString &section);
    QWidget *totalsPanel();
    QWidget *estimateCard(const VariationResourceEstimate &estimate);
    QWidget *statementDetails();

    VariationEditorServices m_services;
    Project m_project;
    site::PricingInputs m_inputs;
    site::PricingDraft m_draft;
    bool m_busy = true;
    bool m_decisionLocked = false;
    bool m_applyingMarkup = false;
    std::optional<QString> m_error;
    std::optional<QString> m_estimateWarning;
    QMap<QString, bool> m_expanded;

    TextField *m_description;
    QWidget *m_errorHolder;
    QWidget *m_reviseHolder;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    QWidget *m_footer;
    PellorinButton *m_savePricing;
    PellorinButton *m_saveShare;
    QMap<QString, TextField *> m_markups;
    QMap<QString, TextField *> m_statementFields;
    QList<QMap<QString, TextField *>> m_rowFields;
    QList<QLabel *> m_rowCosts;
    QMap<QString, QLabel *> m_sectionSubtitles;
    QMap<QString, QList<QLabel *>> m_sectionFigures;
    QMap<QString, QLabel *> m_totals;
};

// Opens the pricing sheet over `context` when the member may price the
// project's variations (otherwise nothing is shown) and completes when it
// closes.
QCoro::Task<> showMobileVariationPricing(QWidget *context, VariationEditorServices services, Project project,
                                         site::PricingInputs inputs);

} // namespace pellorin::site
