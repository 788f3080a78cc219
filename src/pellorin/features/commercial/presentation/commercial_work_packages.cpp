/*
 * Works out the money figures of each funding package and shows them as selectable cards in a
 * collapsible section. setDocument is the one way in for data: it updates the subtitle, gathers
 * what each card would show, and rebuilds the cards only when a text signature of that differs
 * from the last one. User actions go out through the callbacks and change nothing here, so a new
 * selection appears once setDocument is called with it. The cards carry object names and
 * properties that cards() reads back, so the two have to be changed together.
 */
#include "features/commercial/presentation/commercial_work_packages.h"

#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/commercial_totals.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::commercial {

namespace work_packages {
namespace {

constexpr int kPackageCardWidth = 260;

// A card the user selects by clicking it.
class Card : public QWidget {
public:
    Card(std::function<void()> onClick) : m_onClick(std::move(onClick)) {
        setObjectName(QStringLiteral("fundingPackageCard"));
        setCursor(Qt::PointingHandCursor);
        // A plain QWidget subclass does not paint a style sheet's background or border without
        // this attribute.
        setAttribute(Qt::WA_StyledBackground);
        setFixedWidth(kPackageCardWidth);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Selecting on release inside the card lets the user back out of a press by dragging off
        // it before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onClick();
        }
    }

private:
    std::function<void()> m_onClick;
};

QLabel *text(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

} // namespace
} // namespace work_packages

double CommercialPackageFigures::agreedOutstanding() const {
    // Authorised 1000 with 200 of approved movement and 900 invoiced leaves 300; with 1500
    // invoiced the sum is -300 and 0 is returned.
    return std::max(0.0, authorised + approvedMovement - netInvoiced);
}

CommercialPackageFigures commercialPackageFigures(const CommercialDocument &document,
                                                  const commercial::StatementLineFigures &lines,
                                                  const std::optional<ProjectFinancialStatement> &statement) {
    CommercialPackageFigures figures;
    if (statement) {
        figures.authorised = statement->authorisedValue;
        for (const CommercialValuationEntry &entry : document.valuationEntries) {
            // An entry whose work package matches no statement id is left out of every package
            // card but still counts in the combined figure, so the combined net invoiced can
            // exceed the sum of the cards.
            if (entry.workPackage == statement->id) {
                figures.netInvoiced += commercial::moneyValue(QJsonValue(entry.value));
            }
        }
        figures.approvedMovement = lines.approvedMovement(statement->id);
    } else {
        for (const ProjectFinancialStatement &each : document.financialStatements) {
            figures.authorised += each.authorisedValue;
        }
        for (const CommercialValuationEntry &entry : document.valuationEntries) {
            figures.netInvoiced += commercial::moneyValue(QJsonValue(entry.value));
        }
        figures.approvedMovement = lines.approvedMovement(std::nullopt);
    }
    return figures;
}

CommercialWorkPackagePanel::CommercialWorkPackagePanel(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("fundingPackages"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *heading = new QHBoxLayout;
    m_toggle = new QToolButton;
    m_toggle->setObjectName(QStringLiteral("fundingPackagesToggle"));
    m_toggle->setCheckable(true);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setText(QStringLiteral("Funding packages"));
    // The click and a direct call to setExpanded take the same path, so the arrow, the checked
    // state and the content stay in step.
    connect(m_toggle, &QToolButton::toggled, this, &CommercialWorkPackagePanel::setExpanded);
    heading->addWidget(m_toggle);
    heading->addStretch(1);
    PellorinButton *add = outlinedButton(QStringLiteral("Add financial statement"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addFinancialStatement"));
    connect(add, &QPushButton::clicked, this, [this] { m_callbacks.add(); });
    heading->addWidget(add);
    column->addLayout(heading);
    m_subtitle = work_packages::text(QString(), QStringLiteral("muted"));
    m_subtitle->setObjectName(QStringLiteral("fundingPackagesSubtitle"));
    column->addWidget(m_subtitle);
    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(insets::flush);
    content->addWidget(work_packages::text(
        QStringLiteral("Select a package to review its authorised value, payment position, changes and allowances."),
        QStringLiteral("muted")));
    auto *cards = new QWidget;
    m_flow = new FlowLayout(cards, space::items);
    content->addWidget(cards);
    // Hidden explicitly, which isExpanded relies on: showing the panel later does not bring the
    // content up with it.
    m_content->hide();
    column->addWidget(m_content);
}

// isHidden reports the content's own state. isVisible would also be false while the panel or a
// parent of it is not on screen, and an expanded section would then read as collapsed.
bool CommercialWorkPackagePanel::isExpanded() const { return !m_content->isHidden(); }

void CommercialWorkPackagePanel::setExpanded(bool expanded) {
    m_content->setVisible(expanded);
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // Called from code, setChecked emits toggled and so enters this method a second time; by then
    // the states agree and it stops there.
    if (m_toggle->isChecked() != expanded) {
        m_toggle->setChecked(expanded);
    }
}

void CommercialWorkPackagePanel::setDocument(const CommercialDocument &document,
                                             const commercial::StatementLineFigures &lines,
                                             const std::optional<QString> &selected) {
    const QList<ProjectFinancialStatement> &statements = document.financialStatements;
    QString name = QStringLiteral("Combined project");
    if (selected) {
        const auto found = std::find_if(statements.cbegin(), statements.cend(),
                                        [&](const ProjectFinancialStatement &s) { return s.id == *selected; });
        // An id that is not among the statements gets this general name. No card is marked as
        // selected then, because the combined card is marked only when there is no selected id at
        // all.
        name = found != statements.cend() ? found->name : QStringLiteral("Funding package");
    }
    const qsizetype count = statements.size();
    // Reads, for example, "Selected: Roof · 1 funding package". The combined card is not part of
    // the count.
    const QString subtitle = QStringLiteral("Selected: ") + name + QStringLiteral(" \u00B7 ") + QString::number(count) +
                             QStringLiteral(" funding package") + (count == 1 ? QString() : QStringLiteral("s"));
    if (m_subtitle->text() != subtitle) {
        m_subtitle->setText(subtitle);
    }

    // The cards: rebuilt only when what they show changes (they hold no typing).
    struct CardData {
        // No statement marks the combined project's card, which gets no edit button and selects
        // with an empty optional.
        std::optional<ProjectFinancialStatement> statement;
        QString title;
        CommercialPackageFigures figures;
        QRgb accent;
        bool selected;
    };
    QList<CardData> data;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        data.append({statements[i], statements[i].name, commercialPackageFigures(document, lines, statements[i]),
                     i % 2 == 0 ? commercialpalette::packageEven : commercialpalette::packageOdd,
                     selected && *selected == statements[i].id});
    }
    // The combined card comes last, so its index in card() and cards() equals the number of
    // statements.
    data.append({std::nullopt, QStringLiteral("Combined project"),
                 commercialPackageFigures(document, lines, std::nullopt), commercialpalette::packageCombined,
                 !selected});
    QStringList parts;
    for (const CardData &card : data) {
        // One line per card, such as "P1|Roof|1000.0000|250.0000|0.0000|1". The outstanding amount
        // follows from the three figures, and the accent from the card's place in the list, so
        // neither needs a part of its own. Anything new that a card shows has to be added here, or
        // a change to it will not reach the screen.
        parts << (card.statement ? card.statement->id : QString()) + u'|' + card.title + u'|' +
                     QString::number(card.figures.authorised, 'f', 4) + u'|' +
                     QString::number(card.figures.netInvoiced, 'f', 4) + u'|' +
                     QString::number(card.figures.approvedMovement, 'f', 4) + u'|' + QString::number(card.selected);
    }
    const QString signature = parts.join(u'\n');
    if (signature == m_signature) {
        return;
    }
    m_signature = signature;
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The widget is deleted later because the select callback of a card may be what led here, and
    // that card's mouse handler must still return. Hiding it at once keeps old cards from showing
    // among the new ones until then.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const CardData &card : data) {
        // Copied into the click handler by value, since the card data is local to this call and
        // gone before a click.
        const std::optional<QString> id =
            card.statement ? std::optional<QString>(card.statement->id) : std::optional<QString>();
        auto *view = new work_packages::Card([this, id] { m_callbacks.select(id); });
        const QColor accent(card.accent);
        view->setProperty("accent", accent.name());
        view->setProperty("selected", card.selected);
        QColor tint = accent;
        tint.setAlphaF(0.08);
        // QString::arg fills the lowest-numbered marker left, not the first one in the text. In
        // the unselected style the three colour parts therefore go to %1 to %3 in the border, and
        // the card face goes to %4 although that stands first. The selector by object name keeps
        // the border off the labels and the button inside the card.
        view->setStyleSheet(
            card.selected
                ? QStringLiteral("#fundingPackageCard { background: rgba(%1,%2,%3,%4); border: 2px solid %5; "
                                 "border-radius: 12px; }")
                      .arg(tint.red())
                      .arg(tint.green())
                      .arg(tint.blue())
                      .arg(tint.alphaF())
                      .arg(accent.name())
                : QStringLiteral("#fundingPackageCard { background: %4; border: 1px solid rgba(%1,%2,%3,0.35); "
                                 "border-radius: 12px; }")
                      .arg(accent.red())
                      .arg(accent.green())
                      .arg(accent.blue())
                      .arg(QColor(commercialpalette::packageCardFace).name()));
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(insets::card);
        column->setSpacing(space::tight);
        auto *titleRow = new QHBoxLayout;
        auto *dot = new QLabel;
        dot->setPixmap([&] {
            QPixmap pixmap(10, 10);
            pixmap.fill(accent);
            return pixmap;
        }());
        titleRow->addWidget(dot);
        QLabel *title = work_packages::text(card.title, QStringLiteral("title"));
        title->setObjectName(QStringLiteral("packageTitle"));
        titleRow->addWidget(title, 1);
        if (card.statement) {
            auto *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Rename or update authorised value"));
            edit->setObjectName(QStringLiteral("editFinancialStatement"));
            const ProjectFinancialStatement statement = *card.statement;
            connect(edit, &QToolButton::clicked, this, [this, statement] { m_callbacks.edit(statement); });
            titleRow->addWidget(edit);
        }
        column->addLayout(titleRow);
        // The order matters to cards(), which collects the amounts in the order their labels were
        // added.
        const QList<std::pair<QString, double>> rows{
            {QStringLiteral("Authorised"), card.figures.authorised},
            {QStringLiteral("Net invoiced"), card.figures.netInvoiced},
            {QStringLiteral("Agreed outstanding"), card.figures.agreedOutstanding()}};
        for (const auto &[label, amount] : rows) {
            auto *row = new QHBoxLayout;
            row->addWidget(work_packages::text(label, QStringLiteral("muted")), 1);
            QLabel *value = work_packages::text(commercial::moneyText(amount));
            value->setObjectName(QStringLiteral("packageFigure"));
            row->addWidget(value);
            column->addLayout(row);
        }
        m_flow->addWidget(view);
    }
}

QString CommercialWorkPackagePanel::subtitle() const { return m_subtitle->text(); }

QStringList CommercialWorkPackagePanel::cards() const {
    QStringList result;
    for (int i = 0; i < m_flow->count(); ++i) {
        QWidget *view = m_flow->itemAt(i)->widget();
        if (!view) {
            continue;
        }
        QStringList texts;
        texts << view->findChild<QLabel *>(QStringLiteral("packageTitle"))->text();
        for (const QLabel *figure : view->findChildren<QLabel *>(QStringLiteral("packageFigure"))) {
            texts << figure->text();
        }
        // The selected flag becomes "1" or "0", so a card's text ends like "#rrggbb|1".
        texts << view->property("accent").toString() << QString::number(view->property("selected").toBool());
        result << texts.join(u'|');
    }
    return result;
}

QWidget *CommercialWorkPackagePanel::card(int index) const {
    QLayoutItem *item = m_flow->itemAt(index);
    return item ? item->widget() : nullptr;
}

} // namespace pellorin::commercial
