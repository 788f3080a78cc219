/*
 * Turns lists of tenders and leads into the clickable rows of the dashboard's pipeline groups.
 * tenderRows and leadRows return functions that, when called, describe a list by keys, heights, a
 * minimum width and a factory; tenderGroup and leadGroup hand such a function to a PortfolioGroup
 * under a tinted header. A row widget comes into being when the factory is called with an index,
 * and it works on its own copy of the summary. Clicks on a row go to the page of its tender or
 * lead, while its buttons run the callbacks passed in through the factory. Heights are stated
 * apart from the widgets, so a change to a row's content may need a change to its height.
 */
#include "features/dashboard/presentation/pipeline_rows_view.h"
#include "shared/kit/symbol_label.h"
#include "core/theme/dashboard_palette.h"

#include "core/theme/pellorin_theme.h"
#include "features/dashboard/domain/project_portfolio.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/project_portfolio_panel.h"
#include "shared/kit/badges.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace pipeline_rows_view {
namespace {

// One line gives a label that cuts its text with an ellipsis; more lines give a wrapping label
// whose height is capped, so extra text is clipped. Four lines at a spacing of 16 allow 66 pixels.
// An empty role leaves the style alone, for a caller that sets its own colour.
QLabel *textLine(const QString &text, const QString &role, const QString &name, int lines = 1) {
    QLabel *label = nullptr;
    if (lines == 1) {
        label = new ElidingLabel(text);
    } else {
        label = new QLabel(text);
        label->setWordWrap(true);
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    }
    label->setObjectName(name);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

// Stacks the children from the top, with the stretch below taking up spare height. A width of 0
// means the column isn't fixed and follows the stretch its layout gives it.
QWidget *rowColumn(const QList<QWidget *> &children, int width) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::hairline);
    for (QWidget *child : children) {
        layout->addWidget(child);
    }
    layout->addStretch(1);
    if (width > 0) {
        host->setFixedWidth(width);
    }
    return host;
}

QString labelText(const QWidget *widget) {
    // This test has to come first: an ElidingLabel is a QLabel too, and its whole text is wanted
    // here rather than what a cut line shows.
    if (const auto *eliding = qobject_cast<const ElidingLabel *>(widget)) {
        return eliding->fullText();
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        return label->text();
    }
    return {};
}

// The texts of the labels, pills, figure stacks and buttons under `root`, in creation order.
QStringList textsUnder(const QWidget *root) {
    QStringList texts;
    // The search goes through all levels, so labels nested in columns and stacks are found. Empty
    // labels are skipped, but pills, bars, values and buttons add an entry even when their text is
    // empty. A bar contributes its figure and not its label.
    for (const QObject *child : root->findChildren<QObject *>()) {
        if (const auto *pill = qobject_cast<const PipelinePill *>(child)) {
            texts << pill->text();
        } else if (const auto *bar = qobject_cast<const PipelineBarStack *>(child)) {
            texts << bar->figure();
        } else if (const auto *value = qobject_cast<const FittedValue *>(child)) {
            texts << value->text();
        } else if (const auto *button = qobject_cast<const QPushButton *>(child)) {
            texts << button->text();
        } else if (const auto *widget = qobject_cast<const QWidget *>(child)) {
            const QString text = labelText(widget);
            if (!text.isEmpty()) {
                texts << text;
            }
        }
    }
    return texts;
}

QPushButton *smallTextButton(const QString &text, const QString &name, const QString &symbol = {}) {
    PellorinButton *button = textButton(text, symbol);
    button->setObjectName(name);
    return button;
}

} // namespace
} // namespace pipeline_rows_view

PipelinePill::PipelinePill(const QString &text, const QColor &fill, const QColor &ink, QWidget *parent)
    : QWidget(parent), m_text(text), m_fill(fill), m_ink(ink) {
    setObjectName(QStringLiteral("pipelinePill"));
    QFont small = font();
    small.setBold(true);
    // The smaller font is set on the widget itself, because sizeHint measures with it and
    // paintEvent draws with it; 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    // Fixed in both directions, so a layout can't stretch the pill beyond its text and padding.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PipelinePill::sizeHint() const {
    // Ten pixels of padding at either side and four above and below, since the text is drawn
    // centred: a text of 60 by 14 gives a pill of 80 by 22.
    return {fontMetrics().horizontalAdvance(m_text) + 20, fontMetrics().height() + 8};
}

void PipelinePill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // A radius of half the height makes the ends full half circles at any font size.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setPen(m_ink);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// The fraction is held to 0 to 1 so that the coloured part can't run past its track: 1.2 is drawn
// as a full bar, -0.1 as an empty one. The figure is shown as given, whatever the fraction.
PipelineBarStack::PipelineBarStack(const QString &label, double fraction, const QString &figure, const QColor &accent,
                                   QWidget *parent)
    : QWidget(parent), m_label(label), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_figure(figure), m_accent(accent) {
    setObjectName(QStringLiteral("pipelineBarStack"));
    setFixedWidth(150);
}

QSize PipelineBarStack::sizeHint() const { return {150, fontMetrics().height() * 2 + 14}; }

// Draws the label on the first text line, then the track with the figure to its right. With a
// width of 150, a text height of 16 and a figure that fits in 42 pixels, the figure starts at 108
// and the track is 102 wide; a fraction of 0.5 colours 51 of it.
void PipelineBarStack::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = PortalTheme::mutedText(this);
    const int line = fontMetrics().height();
    painter.setPen(muted);
    painter.drawText(QRect(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_label, Qt::ElideRight, width()));
    const QRect figure = figureRect();
    // The track ends six pixels before the figure. When the figure takes the whole width this
    // would be -6, so it is held at 0 and no track is drawn.
    const QRectF track(0, line + 4, std::max(0, figure.left() - 6), 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PortalTheme::softSurface(this));
    painter.drawRoundedRect(track, 3, 3);
    painter.setBrush(m_accent);
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_fraction, track.height())), 3, 3);
    painter.setFont(figureFont());
    painter.setPen(PortalTheme::titleText(this));
    painter.drawText(figure, Qt::AlignRight | Qt::AlignVCenter, m_figure);
}

// Shared by the measuring in figureRect and the drawing in paintEvent; with two different fonts
// the reserved width would not fit the figure.
QFont PipelineBarStack::figureFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QRect PipelineBarStack::figureRect() const {
    // At least the room "100%" takes, and the whole figure when it is longer ("Not set").
    const int needed = QFontMetrics(figureFont()).horizontalAdvance(m_figure);
    // A figure 60 pixels wide takes 60 and pushes the end of the track left, while a short one
    // still takes 42, so the tracks of short figures end at the same place. The widget's width is
    // the upper limit.
    const int figureWidth = std::min(width(), std::max(42, needed));
    const int line = fontMetrics().height();
    return {width() - figureWidth, line - 2, figureWidth, line + 8};
}

// Needed before any row exists, as tenderRows states the heights up front. It asks the same
// question as the constructor's choice of layout; if the two differed, a row would get the height
// of the other kind.
int PreconstructionTenderRow::heightFor(const PreconstructionTenderSummary &tender) {
    return isSubmittedOrWon(tender) ? submittedHeight : pricedHeight;
}

PreconstructionTenderRow::PreconstructionTenderRow(PreconstructionTenderSummary tender,
                                                   std::function<void(QWidget *)> updateFollowUp,
                                                   std::function<void(QWidget *)> viewJournal, QWidget *parent)
    : QFrame(parent), m_tender(std::move(tender)), m_accent(dashboardAccentColour(tenderAccent(m_tender))) {
    setObjectName(QStringLiteral("preconstructionTenderRow"));
    setAccessibleName(m_tender.name);
    setCursor(Qt::PointingHandCursor);
    // Picks between two layouts: a submitted or won tender shows margin, follow-up, buttons and
    // likelihood, any other a plain value and its readiness.
    const bool submitted = isSubmittedOrWon(m_tender);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::row);
    layout->setSpacing(space::items);
    layout->addWidget(
        new ProjectSectorBadge(m_accent, m_tender.name, m_tender.client, std::nullopt, m_tender.workstream, 40, 10), 0,
        Qt::AlignVCenter);
    // The text columns have fixed widths, so a long name or client is cut with an ellipsis instead
    // of pushing the columns after it to the right.
    layout->addWidget(pipeline_rows_view::rowColumn(
        {pipeline_rows_view::textLine(m_tender.name, QStringLiteral("title"), QStringLiteral("tenderName")),
         pipeline_rows_view::textLine(m_tender.client, QStringLiteral("muted"), QStringLiteral("tenderClient")),
         pipeline_rows_view::textLine(m_tender.workstream, QStringLiteral("muted"),
                                      QStringLiteral("tenderWorkstream"))},
        250));
    auto *pill =
        new PipelinePill(tenderStageLabel(m_tender.status), dashboardAccentColour(stagePillAccent(m_tender.status)),
                         QColor::fromRgba(dashboardpalette::inkOnAccent));
    pill->setObjectName(QStringLiteral("tenderStagePill"));
    layout->addWidget(pipeline_rows_view::rowColumn({pill}, 130));
    // Today's date is read once, when the row is built; a row that stays open past midnight keeps
    // its timing text until it is built again.
    const TimingText timing = submissionTiming(m_tender, QDate::currentDate());
    QLabel *timingLabel = pipeline_rows_view::textLine(timing.text, QString(), QStringLiteral("tenderTiming"), 2);
    // The timing colour depends on the tender, so it is set through the palette, and the label was
    // made without a text role.
    QPalette palette = timingLabel->palette();
    palette.setColor(QPalette::WindowText, dashboardAccentColour(timing.accent));
    timingLabel->setPalette(palette);
    layout->addWidget(pipeline_rows_view::rowColumn(
        {pipeline_rows_view::textLine(returnStackLabel(m_tender), QStringLiteral("caption"),
                                      QStringLiteral("returnLabel")),
         pipeline_rows_view::textLine(returnDateText(m_tender.returnDate), QStringLiteral("title"),
                                      QStringLiteral("returnDate")),
         timingLabel},
        200));
    if (submitted) {
        layout->addWidget(pipeline_rows_view::rowColumn(
            {pipeline_rows_view::textLine(QStringLiteral("PROPOSED PROJECT VALUE"), QStringLiteral("caption"),
                                          QStringLiteral("valueHeading")),
             pipeline_rows_view::textLine(dashboard_texts::money(m_tender.value), QStringLiteral("title"),
                                          QStringLiteral("tenderValue")),
             pipeline_rows_view::textLine(proposedMarginText(m_tender.tenderMargin), QStringLiteral("muted"),
                                          QStringLiteral("tenderMargin"))},
            190));
    } else {
        layout->addWidget(pipeline_rows_view::rowColumn(
            {new SmallStack(QStringLiteral("Tender value"), dashboard_texts::money(m_tender.value))}, 190));
    }
    // Trimmed before the test, so an estimator made of blanks counts as missing and shows "Not
    // allocated".
    const QString estimator = m_tender.estimator.value_or(QString()).trimmed();
    layout->addWidget(pipeline_rows_view::rowColumn(
        {new SmallStack(QStringLiteral("Estimator"),
                        estimator.isEmpty() ? QStringLiteral("Not allocated") : estimator)},
        140));
    if (submitted) {
        m_update = pipeline_rows_view::smallTextButton(QStringLiteral("Update status / return"),
                                                       QStringLiteral("updateFollowUp"));
        m_journal = pipeline_rows_view::smallTextButton(QStringLiteral("View journal"), QStringLiteral("viewJournal"));
        // The handlers pass the row itself to the callback as a widget. Both buttons are there
        // even when a callback is empty; a click then does nothing.
        const QPointer<PreconstructionTenderRow> self(this);
        connect(m_update, &QPushButton::clicked, this, [self, updateFollowUp] {
            if (self && updateFollowUp) {
                updateFollowUp(self);
            }
        });
        connect(m_journal, &QPushButton::clicked, this, [self, viewJournal] {
            if (self && viewJournal) {
                viewJournal(self);
            }
        });
        auto *buttons = new QWidget;
        auto *buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(insets::flush);
        buttonRow->addWidget(m_update);
        buttonRow->addWidget(m_journal);
        buttonRow->addStretch(1);
        layout->addWidget(pipeline_rows_view::rowColumn(
            {pipeline_rows_view::textLine(QStringLiteral("LATEST FOLLOW-UP"), QStringLiteral("caption"),
                                          QStringLiteral("followUpHeading")),
             pipeline_rows_view::textLine(followUpStatusText(m_tender), QStringLiteral("title"),
                                          QStringLiteral("followUpStatus")),
             pipeline_rows_view::textLine(nextFollowUpText(m_tender.nextFollowUpAt, QStringLiteral("Not set")),
                                          QStringLiteral("muted"), QStringLiteral("nextFollowUp")),
             buttons},
            300));
        layout->addWidget(
            new PipelineBarStack(QStringLiteral("Likelihood of securing"),
                                 likelihoodPercent(m_tender.masterProgrammeProbability).value_or(0) / 100.0,
                                 likelihoodText(m_tender.masterProgrammeProbability), m_accent));
    } else {
        layout->addWidget(new PipelineBarStack(QStringLiteral("Readiness"), readinessFraction(m_tender.progress),
                                               readinessText(m_tender.progress), m_accent));
    }
    // Independent of the layout chosen above, so either kind of row can end in this pill.
    if (m_tender.isProvisional()) {
        auto *provisional = new PipelinePill(QStringLiteral("PROVISIONAL"), QColor(dashboardpalette::provisionalFill),
                                             QColor(dashboardpalette::provisionalInk));
        provisional->setObjectName(QStringLiteral("provisionalPill"));
        layout->addWidget(provisional, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    layout->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 20), 0,
                      Qt::AlignVCenter);
}

QStringList PreconstructionTenderRow::texts() const { return pipeline_rows_view::textsUnder(this); }

void PreconstructionTenderRow::open() { dashboardGo(tenderRoute(m_tender.id)); }

// Opens on release, and only while the pointer is still over the row, so a press can be called off
// by dragging away. Qt's buttons keep their own mouse events, so a click on "View journal" doesn't
// open the tender as well.
void PreconstructionTenderRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        open();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void PreconstructionTenderRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = m_accent;
    border.setAlphaF(0.35f);
    QLinearGradient fill(0, 0, width(), 0);
    QColor start = m_accent;
    start.setAlphaF(0.08f);
    // Fades from a faint tint of the accent at the left edge to the panel's background at the
    // right.
    fill.setColorAt(0, start);
    fill.setColorAt(1, PortalTheme::panelBackground(this));
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays crisp and isn't
    // cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// Creates the header, the five fields and the open button once; arrange then only moves them
// between two layouts as the width changes. All of them must exist before the call to arrange at
// the end.
PotentialLeadProjectRow::PotentialLeadProjectRow(PotentialLeadSummary lead, std::function<void()> updateAction,
                                                 QWidget *parent)
    : QFrame(parent), m_lead(std::move(lead)) {
    setObjectName(QStringLiteral("potentialLeadRow"));
    setAccessibleName(m_lead.name);
    setCursor(Qt::PointingHandCursor);
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::related);
    headerRow->addWidget(new ProjectSectorBadge(dashboardAccentColour(DashboardAccent::leadRows), m_lead.name,
                                                m_lead.client, std::nullopt, m_lead.workstream, 40, 10),
                         0, Qt::AlignTop);
    headerRow->addWidget(
        pipeline_rows_view::rowColumn(
            {pipeline_rows_view::textLine(m_lead.name, QStringLiteral("title"), QStringLiteral("leadName"), 2),
             pipeline_rows_view::textLine(m_lead.client + QStringLiteral(" · ") + m_lead.workstream,
                                          QStringLiteral("muted"), QStringLiteral("leadClient"))},
            0),
        1);
    const auto field = [](const QString &label, QWidget *content) {
        return pipeline_rows_view::rowColumn({pipeline_rows_view::textLine(label.toUpper(), QStringLiteral("caption"),
                                                                           QStringLiteral("leadFieldLabel"), 2),
                                              content},
                                             0);
    };
    // An empty value is shown as "To confirm", so the field keeps its place in the row.
    const auto valueField = [&field](const QString &label, const QString &value) {
        return field(label, pipeline_rows_view::textLine(value.isEmpty() ? QStringLiteral("To confirm") : value,
                                                         QStringLiteral("title"), QStringLiteral("leadFieldValue"), 4));
    };
    QString expected = expectedTenderText(m_lead);
    // The field's own label already says "Expected tender", so the nine characters of the prefix
    // are dropped: "Expected in spring" becomes "in spring". A text without the prefix stays
    // whole, and one that is nothing but the prefix ends up as "To confirm".
    if (expected.startsWith(QStringLiteral("Expected "))) {
        expected = expected.mid(9);
    }
    auto *followUp = new QWidget;
    auto *followColumn = new QVBoxLayout(followUp);
    followColumn->setContentsMargins(insets::flush);
    followColumn->setSpacing(space::hairline);
    followColumn->addWidget(
        pipeline_rows_view::textLine(latestFollowUpSummary(m_lead), QString(), QStringLiteral("latestSummary"), 4));
    const QString contact = contactLine(m_lead.latestActionContactName);
    if (!contact.isEmpty()) {
        followColumn->addWidget(
            pipeline_rows_view::textLine(contact, QStringLiteral("muted"), QStringLiteral("latestContact")));
    }
    followColumn->addWidget(
        pipeline_rows_view::textLine(nextFollowUpText(m_lead.nextFollowUpAt, QStringLiteral("Not scheduled")),
                                     QStringLiteral("muted"), QStringLiteral("latestNextFollowUp")));
    // Unlike a tender row's buttons, this one is left out altogether when there is no callback, so
    // an empty function has to reach the row empty.
    if (updateAction) {
        m_update = pipeline_rows_view::smallTextButton(QStringLiteral("Update action"),
                                                       QStringLiteral("updateLeadAction"), QStringLiteral("edit_note"));
        connect(m_update, &QPushButton::clicked, this, [updateAction] { updateAction(); });
        followColumn->addWidget(m_update, 0, Qt::AlignLeft);
    }
    followColumn->addStretch(1);
    m_header = header;
    // arrange addresses the fields by position: the order sets their weights on one line and their
    // cells in the grid, and the last one, the follow-up, gets the most room.
    m_fields = {valueField(QStringLiteral("Expected tender"), expected),
                valueField(QStringLiteral("Project value"), leadValueText(m_lead)),
                valueField(QStringLiteral("Contact"), m_lead.contactRoute),
                valueField(QStringLiteral("Owner"), leadOwnerText(m_lead)),
                field(QStringLiteral("Latest follow-up"), followUp)};
    // The row owns the fields from here on, so they outlive any layout that holds them for a
    // while.
    for (QWidget *each : std::as_const(m_fields)) {
        each->setParent(this);
    }
    m_open = new PellorinButton(PellorinButton::Kind::text, QString(), QStringLiteral("chevron_right"), this);
    m_open->setObjectName(QStringLiteral("openLead"));
    m_open->setToolTip(QStringLiteral("Open lead opportunity"));
    connect(m_open, &QPushButton::clicked, this, [this] { open(); });
    // Gives the row a layout before its first resize. It works only if m_stacked starts at
    // something other than 0, as arrange would otherwise take the row as already laid out.
    arrange(false);
}

// Rebuilds the layout only when the arrangement changes. resizeEvent calls this at every new size,
// and the early return keeps most resizes cheap and stops a resize caused by the new layout from
// starting over.
void PotentialLeadProjectRow::arrange(bool stacked) {
    if (m_stacked == int(stacked)) {
        return;
    }
    m_stacked = int(stacked);
    // A widget accepts a new layout only when it has none, so the old one goes first. On the first
    // call there is none, and deleting a null pointer does nothing.
    delete layout(); // the widgets stay the row's children
    if (!stacked) {
        // Header and fields on one line, 4 : 1 : 2 : 2 : 2 : 4, then the chevron.
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(insets::row);
        line->setSpacing(space::items);
        line->addWidget(m_header, 4);
        // One weight per entry of m_fields, in the same order; a sixth field needs a sixth weight
        // here and a cell in the grid below.
        const int weights[] = {1, 2, 2, 2, 4};
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            line->addWidget(m_fields.at(i), weights[i]);
        }
        line->addWidget(m_open, 0, Qt::AlignVCenter);
        return;
    }
    // The header with the chevron above the fields, which wrap onto two lines.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::row);
    column->setSpacing(space::related);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::items);
    top->addWidget(m_header, 1);
    top->addWidget(m_open, 0, Qt::AlignVCenter);
    column->addLayout(top);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(space::items);
    fields->setVerticalSpacing(space::related);
    fields->addWidget(m_fields.at(0), 0, 0);
    fields->addWidget(m_fields.at(1), 0, 1);
    fields->addWidget(m_fields.at(2), 0, 2);
    fields->addWidget(m_fields.at(3), 1, 0);
    // The grid is three columns wide with three fields in its first line; the fifth field spans
    // two columns, so the second line is filled as well.
    fields->addWidget(m_fields.at(4), 1, 1, 1, 2);
    column->addLayout(fields, 1);
}

void PotentialLeadProjectRow::resizeEvent(QResizeEvent *event) {
    // A row exactly stackBelow wide stays on one line. leadRows reports heights through heightAt,
    // which has to change over at the same width as this test, or the fields get a height meant
    // for the other arrangement.
    arrange(event->size().width() < stackBelow);
    QFrame::resizeEvent(event);
}

QStringList PotentialLeadProjectRow::texts() const { return pipeline_rows_view::textsUnder(this); }

void PotentialLeadProjectRow::open() { dashboardGo(leadRoute(m_lead.id)); }

// The same click rule as in the tender row: left button, released inside; other releases go on to
// the base class.
void PotentialLeadProjectRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        open();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Mixes 7.5 percent of the colour into the base, channel by channel: a red of 1.0 over a base red
// of 0.2 gives 0.075 + 0.185 = 0.26. The result is opaque, and any transparency of the colour is
// ignored.
QColor stageHeaderSurface(const QColor &colour) {
    const QColor base = QColor::fromRgba(dashboardpalette::stageHeaderBase);
    const double a = 0.075;
    return QColor::fromRgbF(float(colour.redF() * a + base.redF() * (1 - a)),
                            float(colour.greenF() * a + base.greenF() * (1 - a)),
                            float(colour.blueF() * a + base.blueF() * (1 - a)));
}

// The returned function holds its own copies of the list, the actions and the prefix, so it can be
// called after the caller's are gone. Later changes to the caller's list don't reach it; new
// tenders need a new function.
std::function<PortfolioRows()> tenderRows(const QList<PreconstructionTenderSummary> &tenders,
                                          const PortfolioPipelineActions &actions, const QString &keyPrefix) {
    return [tenders, actions, keyPrefix]() {
        PortfolioRows rows;
        rows.keys.reserve(tenders.size());
        rows.heights.reserve(tenders.size());
        for (const PreconstructionTenderSummary &tender : tenders) {
            // Keys and heights are appended in step with the tenders, so index i means the same
            // tender in both lists and in the factory. The prefix keeps ids of different lists
            // apart: "a-" and "7" give "a-7".
            rows.keys.append(keyPrefix + tender.id);
            rows.heights.append(PreconstructionTenderRow::heightFor(tender));
        }
        rows.minimumWidth = PreconstructionTenderRow::minimumWidth;
        // The captures are copies because the factory is returned inside the rows and is called
        // after this function has ended.
        rows.factory = [tenders, actions](qsizetype i) {
            const PreconstructionTenderSummary tender = tenders.at(i);
            const auto update = actions.updateFollowUp;
            const auto journal = actions.viewJournal;
            // The row's callbacks know just the row, so these wrappers add the tender. A wrapper
            // is never empty itself, so the row's own check passes and the test for a missing
            // action has to be made inside.
            return new PreconstructionTenderRow(
                tender,
                [update, tender](QWidget *row) {
                    if (update) {
                        update(row, tender);
                    }
                },
                [journal, tender](QWidget *row) {
                    if (journal) {
                        journal(row, tender);
                    }
                });
        };
        return rows;
    };
}

// Works like tenderRows, with one action in place of two and a height that depends on the width of
// the list.
std::function<PortfolioRows()> leadRows(const QList<PotentialLeadSummary> &leads,
                                        std::function<void(const PotentialLeadSummary &)> updateAction,
                                        const QString &keyPrefix) {
    return [leads, updateAction, keyPrefix]() {
        PortfolioRows rows;
        rows.keys.reserve(leads.size());
        for (const PotentialLeadSummary &lead : leads) {
            rows.keys.append(keyPrefix + lead.id);
        }
        rows.heights = QList<int>(leads.size(), PotentialLeadProjectRow::rowHeight);
        rows.minimumWidth = PotentialLeadProjectRow::minimumWidth;
        // Narrow lists stack each row's header above its fields: taller rows, no sideways scroll.
        rows.heightAt = [](qsizetype, int width) { return PotentialLeadProjectRow::heightAt(width); };
        rows.factory = [leads, updateAction](qsizetype i) {
            const PotentialLeadSummary lead = leads.at(i);
            std::function<void()> action;
            // Wrapped only when there is something to call. A wrapper around an empty function
            // would itself count as set: the row would show its button, and a click would throw
            // std::bad_function_call.
            if (updateAction) {
                action = [updateAction, lead] { updateAction(lead); };
            }
            return new PotentialLeadProjectRow(lead, action);
        };
        return rows;
    };
}

// The title decides the look: exactly "Tender submitted" gives the submitted accent and icon, any
// other text those of tendering, so a reworded title changes both. The tenders serve the header's
// summary line alone; the rows come from the function, which should be made from the same list.
PortfolioGroup *tenderGroup(const QList<PreconstructionTenderSummary> &tenders, const QString &title,
                            std::function<PortfolioRows()> rows, bool expanded, std::function<void(bool)> toggled) {
    const bool submitted = title == QLatin1String("Tender submitted");
    const QColor accent =
        dashboardAccentColour(submitted ? DashboardAccent::tenderSubmitted : DashboardAccent::tendering);
    return new PortfolioGroup(submitted ? QStringLiteral("send") : QStringLiteral("calculate"), accent, title,
                              tenderGroupLine(tenders), expanded, std::move(rows), std::move(toggled),
                              stageHeaderSurface(accent));
}

// The leads feed the summary line here too, and the header takes the same accent that the lead
// rows use for their badges.
PortfolioGroup *leadGroup(const QList<PotentialLeadSummary> &leads, std::function<PortfolioRows()> rows, bool expanded,
                          std::function<void(bool)> toggled) {
    const QColor accent = dashboardAccentColour(DashboardAccent::leadRows);
    return new PortfolioGroup(QStringLiteral("insights"), accent, QStringLiteral("Leads"), leadGroupLine(leads),
                              expanded, std::move(rows), std::move(toggled), stageHeaderSurface(accent));
}

} // namespace pellorin::dashboard
