/*
 * Builds one register of the statement as a header, a grid of lines and a painted totals row, and
 * keeps the figures in step with the lines. Lines and estimates arrive through separate setters;
 * the panel stores the latest of each and hands both to the grid together, so either may come
 * first. The section totals are taken from the caller and shown twice, in the header's pills and
 * in the totals row. That row holds no column layout of its own: it asks the grid for its column
 * positions at each paint.
 */
#include "features/commercial/presentation/commercial_section_panel.h"

#include "core/theme/commercial_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/presentation/commercial_requested_by_dialog.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/register/register_line_fit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace section_panel {
namespace {

constexpr int kTotalsHeight = 46;
constexpr int kPillWidth = 122;
constexpr int kTooltipDelay = 550;

QLabel *text(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    // Plain text keeps Qt from reading a caption or amount that contains tags as rich text.
    label->setTextFormat(Qt::PlainText);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

void setText(QLabel *label, const QString &text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

// A register's row of pills and figures: the label above the amount.
QWidget *pill(const QString &label, QLabel *&value) {
    // Hands the amount's label back through `value` for later updates; the pill's widget owns that
    // label, so the pointer lasts as long as the pill.
    auto *pill = new QWidget;
    // At least the pill's width, wider for a larger amount so that it shows whole.
    pill->setMinimumWidth(kPillWidth);
    // A fixed policy holds the pill at its size hint, so spare width in the row doesn't stretch
    // it.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pill->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(pill, "surface", QStringLiteral("lightTile"));
    auto *column = new QVBoxLayout(pill);
    column->setContentsMargins(insets::chip);
    column->setSpacing(space::none);
    column->addWidget(section_panel::text(label, QStringLiteral("caption")));
    value = section_panel::text(QString(), QStringLiteral("title"));
    column->addWidget(value);
    return pill;
}

} // namespace
} // namespace section_panel

// The totals row: "SUB TOTALS" under the first four columns, the omit and add totals under their
// columns and the net movement under the last three, drawn where the grid's columns stand (they
// scroll sideways with it).
class CommercialRegisterTotalsRow : public QWidget {
public:
    explicit CommercialRegisterTotalsRow(CommercialLineRegister *grid) : m_grid(grid) {
        setObjectName(QStringLiteral("gridTotalsRow"));
        setFixedHeight(section_panel::kTotalsHeight);
        // Column positions are read while painting and not stored, so a resized column or a
        // sideways scroll needs nothing but a repaint. Without these connections the totals would
        // stay where the columns used to be.
        const auto repaint = [this] { update(); };
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    }
    // The order is omit, add, net: paintEvent picks the texts by index.
    void setTexts(QStringList texts) {
        if (texts != m_texts) {
            m_texts = std::move(texts);
            update();
        }
    }
    const QStringList &texts() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(commercialpalette::gridTotalsBand));
        // Where each text stands: its first and last column.
        static constexpr int spans[5][2] = {{0, 3}, {4, 6}, {7, 7}, {8, 8}, {9, 11}};
        // The grid reports column positions relative to its viewport, so the viewport's left edge
        // is first mapped into this widget. A column scrolled off to the left has a negative
        // position and its total moves out with it.
        const QPoint origin = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint()));
        // One text for each span: the second stays blank and the last three come from m_texts.
        // value() gives an empty string for a missing index, so painting before the first setTexts
        // draws no figures.
        const QStringList shown{QStringLiteral("SUB TOTALS"), QString(), m_texts.value(0), m_texts.value(1),
                                m_texts.value(2)};
        for (int i = 0; i < 5; ++i) {
            // A span runs from the left of its first column to the right of its last. With columns
            // 9 and 11 at 600 and 860 and the last one 40 wide, the net text has 600 to 900, less
            // space::tight at each side.
            const int left = m_grid->columnViewportPosition(spans[i][0]);
            const int right = m_grid->columnViewportPosition(spans[i][1]) + m_grid->columnWidth(spans[i][1]);
            const QRect cell(origin.x() + left + space::tight, 0, right - left - 2 * space::tight, height());
            QFont font = this->font();
            // The weight is set before the text is measured, since bold text can be wider than
            // normal.
            font.setWeight(i == 0 || i == 4 ? QFont::Bold : QFont::Normal);
            // The totals are figures: drawn smaller when their columns are narrow rather than cut
            // short ("GBP 80,0…" says nothing), and cut only below a legible size, as a cell's are.
            RegisterFittedLine fitted{font, shown[i]};
            if (i >= 2) {
                fitted = registerFittedLine(font, shown[i], cell.width());
            } else {
                fitted.text = QFontMetrics(font).elidedText(shown[i], Qt::ElideRight, cell.width());
            }
            painter.setFont(fitted.font);
            painter.setPen(QColor(commercialpalette::gridInk));
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fitted.text);
        }
    }

private:
    // Not owned: the grid has to outlive every paint of this row.
    CommercialLineRegister *m_grid;
    QStringList m_texts;
};

CommercialSectionPanel::CommercialSectionPanel(CommercialSection section, CommercialRowCallbacks callbacks,
                                               std::function<void()> add, QWidget *parent)
    : QWidget(parent), m_section(section) {
    const bool variations = section == CommercialSection::variations;
    setObjectName(variations ? QStringLiteral("changeControlRegister") : QStringLiteral("allowancesRegister"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    header->addWidget(new CommercialAccentBar(
        QColor(variations ? commercialpalette::changeRegister : commercialpalette::allowancesRegister)));
    auto *titlesBox = new QWidget;
    auto *titles = new QVBoxLayout(titlesBox);
    titles->setContentsMargins(insets::flush);
    titles->addWidget(section_panel::text(variations ? QStringLiteral("Change control register")
                                                     : QStringLiteral("Allowances register"),
                                          QStringLiteral("section")));
    m_caption = section_panel::text(QString(), QStringLiteral("muted"));
    m_caption->setWordWrap(true);
    titles->addWidget(m_caption);
    // The pills and the add button go under the titles in a narrow panel, the button under the
    // pills in a narrower one.
    auto *pillsBox = new QWidget;
    auto *figures = new QHBoxLayout(pillsBox);
    figures->setContentsMargins(insets::flush);
    figures->setSpacing(space::items);
    // These labels are also the keys under which setLines and pill() find the amounts. setLines
    // uses the label it finds without a null check, so a renamed pill must be renamed there too.
    for (const QString &label : {QStringLiteral("Omit"), QStringLiteral("Add"), QStringLiteral("Net")}) {
        QLabel *value = nullptr;
        figures->addWidget(section_panel::pill(label, value));
        m_pills.insert(label, value);
    }
    m_add = primaryButton(variations ? QStringLiteral("Add variation") : QStringLiteral("Add allowance"),
                          QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("addLine"));
    m_add->setToolTip(QStringLiteral("Add a new row to this section."));
    m_add->setProperty(kTooltipDelayProperty, section_panel::kTooltipDelay);
    connect(m_add, &QPushButton::clicked, this, [add = std::move(add)] {
        // An empty callback leaves the button without effect.
        if (add) {
            add();
        }
    });
    header->addWidget(new CommercialWrapRow(titlesBox, new CommercialWrapRow(pillsBox, m_add)), 1);
    column->addLayout(header);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);

    m_grid = new CommercialLineRegister(section, std::move(callbacks));
    // The default prompt for the grid; the panel's setTextPrompt replaces it.
    m_grid->setTextPrompt(
        [](QWidget *parent, QString current) { return showRequestedByDialog(parent, std::move(current)); });
    auto *grid = new QVBoxLayout;
    grid->setSpacing(space::none);
    grid->addWidget(m_grid);
    // The grid must exist first, as the row connects to its header and scroll bar on construction.
    m_totals = new CommercialRegisterTotalsRow(m_grid);
    grid->addWidget(m_totals);
    column->addLayout(grid);
}

void CommercialSectionPanel::setLines(const QString &caption, const QList<CommercialLine> &lines,
                                      const commercial::SectionTotals &totals, bool canAdd) {
    section_panel::setText(m_caption, caption);
    m_add->setEnabled(canAdd);
    // Stored before showLines, which reads it, and kept so that new estimates can be shown without
    // the caller sending the lines again.
    m_shown = lines;
    showLines();
    section_panel::setText(m_pills.value(QStringLiteral("Omit")), commercial::moneyText(totals.omitTotal));
    section_panel::setText(m_pills.value(QStringLiteral("Add")), commercial::moneyText(totals.addTotal));
    // Net is add less omit: an omit of 1,200 and an add of 500 give -700. The totals row below
    // repeats the same sum, so both must change together.
    section_panel::setText(m_pills.value(QStringLiteral("Net")),
                           commercial::moneyText(totals.addTotal - totals.omitTotal));
    m_totals->setTexts({commercial::moneyText(totals.omitTotal), commercial::moneyText(totals.addTotal),
                        QStringLiteral("Net movement ") + commercial::moneyText(totals.addTotal - totals.omitTotal)});
}

void CommercialSectionPanel::setEstimates(const QMap<QString, VariationResourceEstimate> &estimates) {
    // Equal estimates leave the grid untouched; different ones are kept for later setLines calls
    // as well.
    if (estimates == m_estimates) {
        return;
    }
    m_estimates = estimates;
    showLines();
}

void CommercialSectionPanel::showLines() { m_grid->setLines(m_shown, m_estimates); }

QStringList CommercialSectionPanel::rowKeys() const {
    QStringList keys;
    // Read from the grid's model and not from m_shown, so the keys describe the rows the grid
    // really holds, in its order.
    for (const CommercialRegisterRow &row : m_grid->lines()->records()) {
        keys << commercialSectionName(m_section) + u'-' + QString::number(row.line.id);
    }
    return keys;
}

QString CommercialSectionPanel::pill(const QString &label) const {
    // An unknown label finds a null pointer and reads as an empty string.
    const QLabel *value = m_pills.value(label);
    return value ? value->text() : QString();
}

// Empty until the first setLines, then the three texts in the order omit, add, net.
QStringList CommercialSectionPanel::totalsRow() const { return m_totals->texts(); }

} // namespace pellorin::commercial
