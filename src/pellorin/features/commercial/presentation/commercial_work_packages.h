#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "features/commercial/domain/statement_line_figures.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace pellorin {
class FlowLayout;
class PellorinButton;
} // namespace pellorin

namespace pellorin::commercial {

// One funding package card's figures: authorised, net invoiced and agreed outstanding (never below 0).
struct CommercialPackageFigures {
    double authorised = 0;
    double netInvoiced = 0;
    double approvedMovement = 0;
    double agreedOutstanding() const;
};
// A package's figures: its entries by exact work package, its lines by financial statement id. With
// no statement, the combined project: every statement, entry and line. The lines' figures come from
// `lines`, brought up to `document`.
CommercialPackageFigures commercialPackageFigures(const CommercialDocument &document,
                                                  const commercial::StatementLineFigures &lines,
                                                  const std::optional<ProjectFinancialStatement> &statement);

// The funding packages above the statement view: a collapsible section (collapsed at first) with a
// card per financial statement and one for the combined project; a card selects its package.
class CommercialWorkPackagePanel : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(std::optional<QString>)> select;
        std::function<void()> add;
        std::function<void(ProjectFinancialStatement)> edit;
    };
    explicit CommercialWorkPackagePanel(Callbacks callbacks, QWidget *parent = nullptr);
    // `lines` holds the figures of the document's lines.
    void setDocument(const CommercialDocument &document, const commercial::StatementLineFigures &lines,
                     const std::optional<QString> &selected);

    QString subtitle() const;
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // Each card as "title|authorised|net invoiced|agreed outstanding|accent|selected".
    QStringList cards() const;
    QWidget *card(int index) const;

private:
    Callbacks m_callbacks;
    QToolButton *m_toggle = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_content = nullptr;
    FlowLayout *m_flow = nullptr;
    QString m_signature;
};

} // namespace pellorin::commercial
