/*
 * Shows one project's landing page on a phone or tablet: its details, client submissions, a
 * defects notice, a grid of screens to open and a floor plans card. MobileProjectHub holds the
 * context, the services and the latest provider data, and rebuild() turns that state into a fresh
 * widget tree that replaces the former one. Listeners store what arrives and rebuild when a value
 * the page depends on changes; a resize does so when the compact or wide layout flips. Taps in the
 * child widgets come back to the hub as callbacks, so the state that must outlive a rebuild stays
 * in the hub.
 */
#include "features/site/presentation/site_project_hub.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/session/current_member.h"
#include "core/theme/pellorin_theme.h"
#include "features/site/data/site_defects_workflow.h"
#include "features/site/domain/site_defects_alerts.h"
#include "features/site/presentation/defects_workflow_sheet.h"
#include "features/site/presentation/site_client_submissions.h"
#include "features/site/presentation/site_drawings_library.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_layout_views.h"
#include "model/projects/domain/project_status.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/input/training_lessons.h"
#include "shared/input/training_video_help.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"

#include "pellorin_build_config.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/metrics.h"
#include <cmath>

namespace pellorin::site {

namespace {

// The lessons the hub's help button offers in the site app.
QList<TrainingLesson> hubLessons() { return siteTrainingLessons(); }

// The floor plans card: a map badge, the title with its line under it (at most
// two lines when compact, four otherwise) and a chevron; the whole card is one
// tap target.
class HubFloorPlansCard : public QAbstractButton {
public:
    // Size choices hang on compact and are made once here, so a card cannot change form later; the
    // hub makes a new one when it rebuilds. The accent is kept because paintEvent needs it for the
    // tint and the outline.
    HubFloorPlansCard(bool compact, QColor accent, std::function<void()> onTap) : m_accent(std::move(accent)) {
        setCursor(Qt::PointingHandCursor);
        // The title is the label inside; the button keeps no text of its own, which
        // it would never draw and a reader of its text would take for what the card
        // shows.
        setAccessibleName(QStringLiteral("Project Floor Plans. Floor plans for marking locations"));
        auto *row = new QHBoxLayout(this);
        const int pad = compact ? space::items : space::groups;
        row->setContentsMargins(pad, pad, pad, pad);
        row->setSpacing(space::related);
        auto *badge = new QLabel;
        badge->setPixmap(materialPixmap(u"map", m_accent, compact ? 22 : 26));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        auto *title = sizedLabel(QStringLiteral("Project Floor Plans"), compact ? 14 : 16, QFont::Black,
                                 QStringLiteral("primary"), false);
        title->setObjectName(QStringLiteral("mobileFloorPlansTitle"));
        texts->addWidget(title);
        auto *line = sizedLabel(QStringLiteral("Floor plans for marking locations"), compact ? 12 : 13, QFont::Medium,
                                QStringLiteral("secondary"));
        line->setObjectName(QStringLiteral("mobileFloorPlansSubtitle"));
        // The cap is a whole number of text lines, so a long translation or a large font cannot
        // stretch the card. With a line spacing of 15, compact allows 2 * 15 = 30 pixels and the
        // roomy form 4 * 15 = 60.
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * (compact ? 2 : 4));
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto *chevron = new QLabel;
        chevron->setPixmap(materialPixmap(u"chevron_right", m_accent, 22));
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        // These labels cover much of the button's area. Being transparent to the mouse, they leave
        // presses to the button beneath, which then tracks isDown() and emits clicked.
        for (QLabel *label : {badge, title, line, chevron}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // The callback runs without a check, so onTap must hold a function; calling an empty
        // std::function throws.
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
    // The wrapped line takes the height the card's width gives it, so the card
    // asks for that height.
    QSize sizeHint() const override {
        QSize hint = layout()->sizeHint();
        // A width of 0 means the card has not been laid out yet, and the layout's own hint stands.
        // Afterwards the height follows from the real width, so a narrow card whose second line
        // wraps asks for more room.
        if (width() > 0 && layout()->hasHeightForWidth()) {
            hint.setHeight(layout()->totalHeightForWidth(width()));
        }
        return hint;
    }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // Draws the background by hand in layers: the panel colour, then the accent tint over it, then
    // the outline. The tint doubles from 0.1 to 0.2 while the button is held down, which is the
    // card's only pressed feedback.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A one pixel pen is centred on its path, so the box is drawn in by half a pixel on each
        // side; otherwise half of the outline would fall outside the widget and be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 16, 16);
        painter.fillPath(path, QColor::fromRgba(siteRole::panel));
        painter.fillPath(path, site::withOpacity(m_accent, isDown() ? 0.2 : 0.1));
        painter.setPen(QPen(site::withOpacity(m_accent, 0.4), 1));
        painter.drawPath(path);
    }

private:
    QColor m_accent;
};

} // namespace

// Gives the factor that hand-painted text and the grid measures are multiplied by, read from a
// property on the application object. A missing application or property gives 1.0, and so does a
// value that is zero, negative or not a number in text form: "abc" converts to 0 and ends as 1.0,
// while 1.3 is passed on as it is.
double mobileTextScale() {
    const QVariant scale = qApp ? qApp->property("pellorin.fontScale") : QVariant();
    const double value = scale.isValid() ? scale.toDouble() : 1.0;
    return value > 0 ? value : 1.0;
}

// The form and the title size are fixed for the life of a card. MobileSiteWorkflow::place()
// replaces the cards when either changes, which also keeps the object name's prefix in step with
// the form.
MobileWorkflowCard::MobileWorkflowCard(site::SiteWorkflowCard card, site::WorkflowGridForm form, bool largeTitle,
                                       QWidget *parent)
    : QAbstractButton(parent), m_card(std::move(card)), m_form(form), m_largeTitle(largeTitle) {
    // Medium and compact cards share one prefix: a card titled "Diary" is named
    // tablet-workflow-Diary in the wide form and mobile-workflow-Diary in the other two.
    setObjectName((form == site::WorkflowGridForm::wide ? QStringLiteral("tablet-workflow-")
                                                        : QStringLiteral("mobile-workflow-")) +
                  m_card.title);
    setCursor(Qt::PointingHandCursor);
    // The card paints its title itself (paintEvent); the button keeps no text of
    // its own, which it would never draw. What it is called is its accessible
    // name.
    setAccessibleName(m_card.title + QStringLiteral(". ") + m_card.subtitle);
    // Only the medium form paints the subtitle, so in the other forms the tooltip is where it can
    // be read on screen.
    setToolTip(m_card.subtitle);
}

// Paints the background, the symbol and chevron, then the text. The text has two endings: the
// medium form draws title and subtitle from the top and returns, while compact and wide draw the
// title alone at the bottom.
void MobileWorkflowCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(m_card.colour);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 20, 20);
    painter.fillPath(path, QColor::fromRgba(siteRole::panel));
    // The wash runs from the top left corner to the bottom right and nearly fades out. A press
    // deepens only the starting colour, from 0.24 to 0.34.
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, site::withOpacity(colour, isDown() ? 0.34 : 0.24));
    wash.setColorAt(1, site::withOpacity(colour, 0.04));
    painter.fillPath(path, wash);
    painter.setPen(QPen(site::withOpacity(colour, 0.4), 1));
    painter.drawPath(path);

    const double scale = mobileTextScale();
    const bool compact = m_form == site::WorkflowGridForm::compact;
    const int pad = compact ? 12 : 16;
    const int iconSize = compact ? 22 : 28;
    materialIcon(m_card.symbol, colour, iconSize).paint(&painter, QRect(pad, pad, iconSize, iconSize));
    // The chevron is centred on the symbol's height rather than on the card. With a 28 pixel
    // symbol and a pad of 16 its top is 16 + (28 - 22) / 2 = 19; in the compact form both are 22
    // high and the offset is 0.
    materialIcon(QStringLiteral("chevron_right"), colour, 22)
        .paint(&painter, QRect(width() - pad - 22, pad + (iconSize - 22) / 2, 22, 22));

    QFont title = font();
    // Base sizes are 20 or 17 points for wide, 14 for compact and 16 for medium, multiplied by the
    // text scale. Compact at a scale of 1.5 starts at 21 points and may be shrunk again below.
    const double titlePoints = m_form == site::WorkflowGridForm::wide ? (m_largeTitle ? 20 : 17) : compact ? 14 : 16;
    title.setPointSizeF(titlePoints * scale);
    title.setWeight(QFont::Black);
    painter.setFont(title);
    painter.setPen(siteColour(siteRole::onSurface));
    QString titleText = m_card.title;
    // The narrow forms break this title at a fixed place instead of leaving it to word wrap. The
    // text is written out here, so a changed title for the programme card has to be changed here
    // too; the accessible name and object name still use m_card.title.
    if (m_form != site::WorkflowGridForm::wide && m_card.opens == site::SiteScreen::programme) {
        titleText = QStringLiteral("Programme\n& Resources");
    }
    // The text area starts 8 pixels under the symbol and keeps the pad on the other sides. A
    // compact card of 160 by 120 has top = 12 + 22 + 8 = 42, which leaves the text 136 by 66.
    const int top = pad + iconSize + 8;
    QRect titleRect(pad, top, width() - 2 * pad, height() - top - pad);
    if (m_form == site::WorkflowGridForm::medium) {
        const QFontMetrics metrics(title);
        // The wrapped title has to be measured first, because the subtitle starts 4 pixels below
        // wherever the title ends. A title 40 high puts the subtitle 44 below the top of the area,
        // with the bottom edge unchanged.
        const int titleHeight = metrics.boundingRect(titleRect, Qt::TextWordWrap, titleText).height();
        painter.drawText(titleRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, titleText);
        QFont subtitle = font();
        // The subtitle follows the text scale as the title does; at a scale of 1 it is 12.5 * 0.75
        // = 9.375 points.
        subtitle.setPointSizeF(12.5 * scale * 0.75);
        painter.setFont(subtitle);
        painter.setPen(QColor::fromRgba(siteRole::mutedText));
        painter.drawText(titleRect.adjusted(0, titleHeight + 4, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         m_card.subtitle);
        return;
    }
    if (compact) {
        // Scaled down until it fits.
        QFont fitted = title;
        // Steps down half a point at a time until the wrapped title fits the height. The floor of
        // 7 points ends the loop even for a title that still does not fit, so from 14 points it
        // takes at most 14 steps.
        while (fitted.pointSizeF() > 7 &&
               QFontMetrics(fitted).boundingRect(titleRect, Qt::TextWordWrap, titleText).height() >
                   titleRect.height()) {
            fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
        }
        painter.setFont(fitted);
    }
    painter.drawText(titleRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom, titleText);
}

// The card definitions are worked out once from the project given here. A project with other cards
// therefore needs a new grid, which the hub makes on each rebuild.
MobileSiteWorkflow::MobileSiteWorkflow(bool compact, Project project, std::function<void(site::SiteScreen)> onOpen,
                                       QWidget *parent)
    : QWidget(parent), m_compact(compact), m_definitions(site::siteWorkflowCards(project)),
      m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("mobileSiteWorkflow"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The grid has no QLayout, since it positions its cards itself. This flag is what makes a
    // surrounding layout call heightForWidth() instead of settling for the size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Placing once here gives the grid its cards and a minimum height before the first resize
    // event arrives.
    place();
}

// Single source of the grid's numbers: both the height reported to the outer layout and the card
// positions in place() come from it, so the two agree for the same width. The grid's own width and
// the display's width are passed separately.
site::WorkflowGridMeasures MobileSiteWorkflow::measuresFor(int width) const {
    const bool wide = MobileTwoPaneLayout::isWideOf(this);
    const int screenWidth = mobileDisplaySize(this).width();
    return site::workflowGridMeasures(int(m_definitions.size()), m_compact, wide, width, screenWidth,
                                      mobileTextScale());
}

// Rounded up, because a height of 412.3 cut to 412 would trim the last row.
int MobileSiteWorkflow::heightForWidth(int width) const { return int(std::ceil(measuresFor(width).height)); }

QSize MobileSiteWorkflow::sizeHint() const {
    // Without a width there is nothing to measure, so 360 stands in until the grid has been given
    // one.
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

void MobileSiteWorkflow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// Has two jobs: it makes new cards when their form changed, and it moves the existing cards for
// any width. An ordinary resize does only the second, so a card being pressed survives it.
void MobileSiteWorkflow::place() {
    // The width is held at 1 or more so that a collapsed grid never measures with 0.
    const site::WorkflowGridMeasures measures = measuresFor(std::max(width(), 1));
    if (m_builtForm != measures.form || m_builtLarge != measures.largeTitles) {
        qDeleteAll(m_cards);
        m_cards.clear();
        for (const site::SiteWorkflowCard &definition : m_definitions) {
            auto *card = new MobileWorkflowCard(definition, measures.form, measures.largeTitles, this);
            // The screen is copied into the handler, so it does not depend on the loop variable.
            // An empty callback makes the card do nothing.
            connect(card, &QAbstractButton::clicked, this, [this, screen = definition.opens] {
                if (m_onOpen) {
                    m_onOpen(screen);
                }
            });
            // A child created after its parent is already visible stays hidden until it is shown,
            // which is the case when the form changes during a resize.
            card->show();
            m_cards.append(card);
        }
        m_builtForm = measures.form;
        m_builtLarge = measures.largeTitles;
    }
    for (int i = 0; i < m_cards.size(); ++i) {
        // Fills row by row from the left: with 2 columns, index 3 gives row 1, column 1. With a
        // card width of 170.5 and a gap of 12 its left edge is 182.5, and rounding comes last, so
        // fractions do not add up across the columns.
        const int row = i / measures.columns;
        const int column = i % measures.columns;
        m_cards[i]->setGeometry(QRectF(column * (measures.cardWidth + measures.gap),
                                       row * (measures.cardHeight + measures.gap), measures.cardWidth,
                                       measures.cardHeight)
                                    .toRect());
    }
    const int height = int(std::ceil(measures.height));
    // Setting the minimum height can make the outer layout resize the grid, which leads back here
    // through resizeEvent. Acting only on a changed height lets that circle come to rest.
    if (minimumHeight() != height) {
        setMinimumHeight(height);
        updateGeometry();
    }
}

// Shows the stage it was given and never updates itself; the hub builds a new notice when the
// workflow state changes. The stage colour is worked out twice because the frame's decoration is
// needed before the body runs.
MobileDefectsWorkflowNotification::MobileDefectsWorkflowNotification(const DefectsWorkflowState &state,
                                                                     std::function<void()> onReview,
                                                                     std::function<void()> onOpenSnagList,
                                                                     QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(site::withOpacity(site::defectsStageColour(state.stage), 0.12),
                                             site::withOpacity(site::defectsStageColour(state.stage), 0.45)),
                 parent) {
    setObjectName(QStringLiteral("mobileDefectsWorkflowNotification"));
    const QColor colour = site::defectsStageColour(state.stage);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::items);
    head->addWidget(new IconTile(QStringLiteral("checklist"), colour, 44, 24), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(
        sizedLabel(QStringLiteral("Defects review required"), 16, QFont::Black, QStringLiteral("primary")));
    texts->addWidget(sizedLabel(QStringLiteral("Review the current stage and record the next action."), 13,
                                QFont::Normal, QStringLiteral("muted")));
    head->addLayout(texts, 1);
    column->addLayout(head);
    auto *strip = new QHBoxLayout;
    strip->setSpacing(space::related);
    strip->addWidget(mobileSymbol(QStringLiteral("circle"), colour, 10));
    QLabel *stage = tintedLabel(state.displayLabel(), 13, QFont::Bold, colour);
    stage->setObjectName(QStringLiteral("mobileDefectsStage"));
    strip->addWidget(stage, 1);
    column->addLayout(strip);
    auto *review = siteActionButton(QStringLiteral("Review and update"), QStringLiteral("event"), std::move(onReview),
                                    true, colour);
    review->setObjectName(QStringLiteral("mobileDefectsReview"));
    column->addWidget(review);
    auto *snags = new QPushButton(QStringLiteral("Open snag list"));
    snags->setObjectName(QStringLiteral("mobileDefectsOpenSnags"));
    setStyleRole(snags, "variant", QStringLiteral("outlined"));
    snags->setMinimumHeight(44);
    // The snag list callback may be empty, in which case the button stays visible and does
    // nothing.
    connect(snags, &QPushButton::clicked, this, [onOpenSnagList = std::move(onOpenSnagList)] {
        if (onOpenSnagList) {
            onOpenSnagList();
        }
    });
    column->addWidget(snags);
}

// One line version of the defects state: the symbol changes for the completed stage alone, while
// the colour and the text follow from the state itself.
MobileDefectsStatusSummary::MobileDefectsStatusSummary(const DefectsWorkflowState &state, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mobileDefectsStatusSummary"));
    const QColor colour = site::defectsStageColour(state.stage);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    row->addWidget(mobileSymbol(state.stage == DefectsWorkflowStage::completed ? QStringLiteral("check_circle")
                                                                               : QStringLiteral("event_note"),
                                colour, 16));
    m_text = tintedLabel(state.displayLabel(), 12, QFont::Bold, colour, false);
    row->addWidget(m_text, 1);
}

QString MobileDefectsStatusSummary::text() const { return m_text->text(); }

// Builds the card for one fixed state. Whether it is expanded is decided by the caller, and a tap
// on the title only reports through onToggle; the hub flips its own flag and builds a new hero
// with the other value.
MobileProjectHero::MobileProjectHero(Project project, bool compact, bool expanded, std::function<void()> onToggle,
                                     std::function<void()> onStatus, std::function<void(QUrl)> openLink,
                                     QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent), m_onToggle(std::move(onToggle)) {
    setObjectName(QStringLiteral("mobileProjectHero"));
    const site::ProjectContactTexts contact = site::ProjectContactTexts::of(project);
    // With no contact details there is nothing to unfold, so the chevron, the hand cursor and the
    // toggle all depend on this flag.
    m_tappable = contact.any();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(compact ? insets::card : insets::panel);
    column->setSpacing(space::related);

    m_titleArea = new QWidget;
    m_titleArea->setObjectName(QStringLiteral("mobileHeroTitle"));
    auto *titleRow = new QHBoxLayout(m_titleArea);
    titleRow->setContentsMargins(insets::flush);
    titleRow->setSpacing(space::related);
    QLabel *title = sizedLabel(project.projectName, compact ? 20 : 24, QFont::Black, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("mobileHeroName"));
    // Limits a long project name to 4 lines when compact and 6 otherwise, counted in the title's
    // own line spacing.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * (compact ? 4 : 6));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(title, 1);
    if (m_tappable) {
        QLabel *chevron = mobileSymbol(expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                                       siteColour(siteRole::onSurface), 24);
        chevron->setObjectName(QStringLiteral("mobileHeroChevron"));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        titleRow->addWidget(chevron, 0, Qt::AlignTop);
        m_titleArea->setCursor(Qt::PointingHandCursor);
    }
    // A tender workspace gets a plain chip in place of the status button, so its status cannot be
    // changed from here and statusButton() finds nothing.
    if (project.isTenderWorkspace) {
        Pill *tender = mobileMiniChip(QStringLiteral("Tendering"), QColor::fromRgba(siteRole::accent));
        tender->setObjectName(QStringLiteral("mobileHeroTendering"));
        titleRow->addWidget(tender, 0, Qt::AlignTop);
    } else {
        titleRow->addWidget(new MobileProjectStatusButton(project.status, std::move(onStatus)), 0, Qt::AlignTop);
    }
    column->addWidget(m_titleArea);

    // A missing job number and one made up of spaces are treated alike: no row is added.
    const QString job = project.jobNumber.value_or(QString()).trimmed();
    if (!job.isEmpty()) {
        auto *jobRow = new QHBoxLayout;
        jobRow->setSpacing(space::tight);
        jobRow->addWidget(mobileSymbol(QStringLiteral("work"), QColor::fromRgba(siteRole::mutedText), 16));
        QLabel *jobText = sizedLabel(QStringLiteral("Job no. ") + job, 13, QFont::Bold, QStringLiteral("muted"), false);
        jobText->setObjectName(QStringLiteral("mobileHeroJob"));
        if (!compact) {
            // A maximum width alone would cut the text off mid-letter, so it is also shortened to
            // the same 210 pixels with an ellipsis. The compact form sets no such limit.
            jobText->setMaximumWidth(210);
            jobText->setText(QFontMetrics(jobText->font()).elidedText(jobText->text(), Qt::ElideRight, 210));
        }
        jobRow->addWidget(jobText);
        jobRow->addStretch();
        column->addLayout(jobRow);
    }

    // A project without contact details stops here even when expanded is true, which can happen
    // because the hub keeps that flag by itself.
    if (!m_tappable || !expanded) {
        return;
    }
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("mobileProjectContactDetails"));
    auto *rows = new QVBoxLayout(details);
    rows->setContentsMargins(space::none, space::tight, space::none, space::none);
    rows->setSpacing(space::related);
    rows->addWidget(sizedLabel(QStringLiteral("Project information"), 13, QFont::Black, QStringLiteral("muted")));
    for (const site::ProjectContactRow &row :
         site::projectContactRows(contact, QStringLiteral(PELLORIN_BUILD_MAP_SEARCH_HOST))) {
        // Keeps each row as plain text next to the widgets: label L, value V and action A become
        // "L=V>A", or "L=V" without an action. The list stays empty while the card is folded.
        m_rows << row.label + QLatin1Char('=') + row.value +
                      (row.actionLabel ? QLatin1Char('>') + *row.actionLabel : QString());
        auto *line = new QHBoxLayout;
        line->setSpacing(space::related);
        line->addWidget(mobileSymbol(row.symbol, QColor::fromRgba(siteRole::mutedText), 18), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        texts->addWidget(sizedLabel(row.label, 11, QFont::Bold, QStringLiteral("muted")));
        // A row with a link shows its value as a button, otherwise as a label. Both this button
        // and the action button below open the same link; each handler holds its own copy of the
        // callback and the address, so neither refers to the loop's row.
        if (row.link) {
            auto *value = new QPushButton(row.value);
            value->setObjectName(QStringLiteral("mobileContactValue-") + row.label);
            setStyleRole(value, "variant", QStringLiteral("link"));
            connect(value, &QPushButton::clicked, this, [openLink, url = *row.link] { openLink(url); });
            texts->addWidget(value, 0, Qt::AlignLeft);
        } else {
            texts->addWidget(sizedLabel(row.value, 14, QFont::Bold, QStringLiteral("primary")));
        }
        line->addLayout(texts, 1);
        // An action label without a link gets no button, as there would be nothing to open.
        if (row.actionLabel && row.link) {
            auto *action = new QPushButton(*row.actionLabel);
            action->setObjectName(QStringLiteral("mobileContactAction-") + *row.actionLabel);
            setStyleRole(action, "variant", QStringLiteral("text"));
            connect(action, &QPushButton::clicked, this, [openLink, url = *row.link] { openLink(url); });
            line->addWidget(action, 0, Qt::AlignVCenter);
        }
        rows->addLayout(line);
    }
    column->addWidget(details);
}

// The event position and the title area's geometry are both in the hero's coordinates, so they can
// be compared directly. Releases on the job row or the contact details fall outside that area and
// leave the card as it is.
void MobileProjectHero::mouseReleaseEvent(QMouseEvent *event) {
    PanelFrame::mouseReleaseEvent(event);
    if (m_tappable && m_onToggle && m_titleArea->geometry().contains(event->position().toPoint())) {
        // Nothing may follow this call that relies on the hero still being shown: the hub's
        // handler rebuilds the page and schedules this widget for deletion.
        m_onToggle();
    }
}

namespace {
// The hub opens the matching screen at once; the marking finishes on its own
// and a failure only hides nothing more (the device's key already hides the
// submission).
QCoro::Task<> markSubmissionInBackground(std::shared_ptr<ClientSubmissionServices> services, QString projectId,
                                         site::ClientSubmission submission) {
    try {
        // The parameters are taken by value, so the coroutine owns its copies while it waits, and
        // the shared pointer keeps the services alive even if the hub has been closed.
        co_await markClientSubmissionReviewed(services, projectId, submission);
    } catch (const std::exception &error) {
        qWarning("client submission review not saved: %s", error.what());
    }
}
} // namespace

// Joins record and commercial submissions into one list, then passes it on with the keys already
// reviewed on this device to get what the hub should show. Without submission services the result
// is empty, whatever records have arrived.
QList<site::ClientSubmission> MobileProjectHub::shownSubmissions() const {
    if (!m_services.submissions) {
        return {};
    }
    QList<site::ClientSubmission> all =
        site::clientSubmissionsForProject(m_recordSummaries, m_services.submissions->snagNames);
    all += m_commercialSubmissions;
    return site::hubClientSubmissions(m_context.project.id, all, reviewedClientSubmissionKeys(*m_services.submissions));
}

// Both lists are replaced together, so each listener passes its new list along with the stored
// other one. They are taken by value, which makes it harmless to hand in the hub's own member.
void MobileProjectHub::setClientSubmissionSources(QList<ProjectActionItem> records,
                                                  QList<site::ClientSubmission> commercial) {
    m_recordSummaries = std::move(records);
    m_commercialSubmissions = std::move(commercial);
    // Record lists refresh on every pulse; the hub is built again only when what
    // it shows changes.
    QStringList keys;
    for (const site::ClientSubmission &submission : shownSubmissions()) {
        // The status is part of the key, so a submission that stays in the list but moves to
        // another status still causes a rebuild. The comparison also notices a changed order.
        keys << site::clientSubmissionReviewKey(m_context.project.id, submission) + QLatin1Char('|') +
                    submission.status;
    }
    if (keys != m_shownSubmissionKeys) {
        m_shownSubmissionKeys = keys;
        rebuild();
    }
}

// Starts the marking before opening the screen and does not wait for it, so a slow save never
// delays the tap. The task is detached with the application object instead of the hub, as opening
// the screen may close the hub.
void MobileProjectHub::openSubmission(const site::ClientSubmission &submission) {
    if (m_services.submissions) {
        async::detach(markSubmissionInBackground(m_services.submissions, m_context.project.id, submission),
                      QCoreApplication::instance(), lcSite);
    }
    if (m_context.onOpen) {
        m_context.onOpen(clientSubmissionScreen(submission));
    }
}

// Sets only the link opener. The submission services stay empty here and are taken from the
// provider container once the hub is attached to one.
MobileProjectHub::Services MobileProjectHub::Services::standard() {
    Services services;
    // Where nothing handles the link there is nothing more to do: the outcome is
    // not reported.
    services.openLink = [](QUrl url) { QDesktopServices::openUrl(url); };
    return services;
}

MobileProjectHub::MobileProjectHub(SiteHubContext context, QWidget *parent)
    : MobileProjectHub(std::move(context), Services::standard(), parent) { }

// The order matters: m_column must exist before rebuild() adds to it, and the first rebuild gives
// a usable page before any member or provider data arrives. Services passed in by the caller take
// precedence over those of the container.
MobileProjectHub::MobileProjectHub(SiteHubContext context, Services services, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileProjectHub"));
    auto *inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(insets::flush);
    mobileScrollingScreen(this, inner);
    rebuild();
    followCurrentMember(this, [this](const std::optional<WorkspaceMember> &member) {
        // Of the member only the status counts here, as it helps decide whether the defects notice
        // is shown. Other changes to the member leave the page alone; signing out turns the status
        // into an empty optional.
        const std::optional<QString> status = member ? std::optional<QString>(member->status) : std::nullopt;
        if (status != m_memberStatus) {
            m_memberStatus = status;
            rebuild();
        }
    });
    // The provider callbacks can outlive the hub. The QPointer turns null when the hub is
    // destroyed, and each callback tests it before touching a member.
    QPointer<MobileProjectHub> self(this);
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (!self) {
            return;
        }
        // This has to come before the listeners: shownSubmissions() returns nothing without
        // services, so records delivered earlier would not appear.
        if (!self->m_services.submissions) {
            self->m_services.submissions = containerClientSubmissionServices(container);
        }
        const QString projectId = self->m_context.project.id;
        container.listen(
            projectActionItemSummariesProvider(projectId), self,
            [self](const state::AsyncValue<QList<ProjectActionItem>> &state) {
                // A state without a value is passed over, so the page keeps the last list it
                // received.
                if (const QList<ProjectActionItem> *records = state.valuePtr(); self && records) {
                    self->setClientSubmissionSources(*records, self->m_commercialSubmissions);
                }
            },
            true);
        container.listen(
            mobileCommercialClientSubmissionsProvider(projectId), self,
            [self](const state::AsyncValue<QList<site::ClientSubmission>> &state) {
                if (const QList<site::ClientSubmission> *commercial = state.valuePtr(); self && commercial) {
                    self->setClientSubmissionSources(self->m_recordSummaries, *commercial);
                }
            },
            true);
        container.listen(
            mobileDefectsWorkflowProvider(self->m_context.project.id), self,
            [self](const state::AsyncValue<DefectsWorkflowState> &state) {
                const DefectsWorkflowState *loaded = state.valuePtr();
                // An empty optional differs from every state, so the first one loaded always
                // rebuilds, even if it equals the default. After that only a real change does.
                if (self && loaded && self->m_workflowState != *loaded) {
                    self->m_workflowState = *loaded;
                    self->rebuild();
                }
            },
            true);
    });
}

QString MobileProjectHub::sectionLabel() const { return m_section ? m_section->text() : QString(); }

// Searches the current hero, so the pointer is good only until the next rebuild. It is null for a
// tender workspace.
MobileProjectStatusButton *MobileProjectHub::statusButton() const {
    return m_hero ? m_hero->findChild<MobileProjectStatusButton *>() : nullptr;
}

// Compares with the form recorded by the last rebuild, so dragging a window edge rebuilds the page
// only when it crosses a limit. Between limits the layouts adapt by themselves.
void MobileProjectHub::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = MobileTwoPaneLayout::isWideOf(this);
    if (site::hubIsCompact(wide, width()) != m_builtCompact || wide != m_builtWide) {
        rebuild();
    }
}

void MobileProjectHub::openLink(const QUrl &url) {
    if (m_services.openLink) {
        m_services.openLink(url);
    }
}

QCoro::Task<> MobileProjectHub::openStatusSheet() {
    // Nothing of the hub is used once the sheet is open: it may go away
    // meanwhile.
    co_await showMobileProjectStatusSheet(this, m_context.project, m_context.onChangeProject,
                                          m_services.statusServices);
}

// Builds the whole page anew from the hub's members. Anything that must survive, such as
// m_expanded, has to be a member of the hub, because every widget below m_content is replaced.
void MobileProjectHub::rebuild() {
    const bool wide = MobileTwoPaneLayout::isWideOf(this);
    // Before the first layout the hub may have no width, and the display's width decides the form
    // instead.
    const int paneWidth = width() > 0 ? width() : mobileDisplaySize(this).width();
    m_compact = site::hubIsCompact(wide, paneWidth);
    m_builtCompact = m_compact;
    m_builtWide = wide;
    // Rebuilds are often started by a tap inside this very content, so deleting it at once would
    // destroy the widget whose handler is still running. It is hidden straight away so that the
    // old and new pages never show together.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointers lead into the content just given up. Clearing them matters most for the parts
    // below that are made only under a condition, which would otherwise keep pointing at a deleted
    // widget.
    m_hero = nullptr;
    m_workflow = nullptr;
    m_notification = nullptr;
    m_floorPlans = nullptr;
    m_section = nullptr;

    const Project &project = m_context.project;
    const bool defects = project.status == ProjectStatus::defectsPeriod;
    // Until the workflow has loaded, a default state stands in, and the test for the notice
    // further down works on its stage.
    const DefectsWorkflowState state = m_workflowState.value_or(DefectsWorkflowState{});
    QPointer<MobileProjectHub> self(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const QMargins padding =
        m_compact ? QMargins(space::items, space::related, space::items, space::sections) : mobilePagePadding(this);
    column->setContentsMargins(padding);
    column->setSpacing(m_compact ? space::items : space::groups);

    auto *top = new QHBoxLayout;
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("mobileHubBack"));
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), siteColour(siteRole::onSurface), 24));
    back->setFixedSize(48, 48);
    // The back button leaves through onChangeProject, the same callback that the status sheet
    // receives.
    connect(back, &QToolButton::clicked, this, [onBack = m_context.onChangeProject] {
        if (onBack) {
            onBack();
        }
    });
    top->addWidget(back);
    top->addStretch();
    if (wide) {
        top->addWidget(
            sizedLabel(QStringLiteral("Project workspace"), 16, QFont::Black, QStringLiteral("primary"), false));
    } else {
        top->addWidget(new PellorinLogo(140));
    }
    top->addStretch();
    top->addWidget(new TrainingVideoHelpButton(hubLessons(), TrainingHelpButtonOptions{true, false, false, true}));
    column->addLayout(top);

    m_hero = new MobileProjectHero(
        project, m_compact, m_expanded,
        [self] {
            if (self) {
                // The flag is flipped in the hub before the rebuild, since the new hero reads it
                // in its constructor.
                self->m_expanded = !self->m_expanded;
                self->rebuild();
            }
        },
        [self] {
            if (self) {
                async::detach(self->openStatusSheet(), QCoreApplication::instance(), lcSite);
            }
        },
        [self](QUrl url) {
            if (self) {
                self->openLink(url);
            }
        });
    column->addWidget(m_hero);

    m_submissionsPanel = nullptr;
    {
        const QList<site::ClientSubmission> shown = shownSubmissions();
        // The panel is left out entirely when nothing is waiting, so no empty box or extra spacing
        // appears.
        if (!shown.isEmpty()) {
            m_submissionsPanel =
                new MobileClientSubmissionsPanel(shown, [self](const site::ClientSubmission &submission) {
                    if (self) {
                        self->openSubmission(submission);
                    }
                });
            column->addWidget(m_submissionsPanel);
        }
    }

    if (site::showsDefectsReviewNotification(m_memberStatus, project, state.stage)) {
        m_notification = new MobileDefectsWorkflowNotification(
            state,
            [self, state] {
                if (!self) {
                    return;
                }
                async::detach(showMobileDefectsWorkflowSheet(self, self->m_context.project, state),
                              QCoreApplication::instance(), lcSite);
            },
            [self] {
                if (self && self->m_context.onOpen) {
                    self->m_context.onOpen(site::SiteScreen::snagList);
                }
            });
        column->addWidget(m_notification);
    }

    m_section = mobileSectionLabel(defects ? QStringLiteral("Defects close-out") : QStringLiteral("Site workflow"));
    m_section->setObjectName(QStringLiteral("mobileHubSection"));
    column->addWidget(m_section);
    m_workflow = new MobileSiteWorkflow(m_compact, project, [self](site::SiteScreen screen) {
        if (self && self->m_context.onOpen) {
            self->m_context.onOpen(screen);
        }
    });
    column->addWidget(m_workflow);

    // In the defects period the floor plans card is left out and the section label changes with
    // it; m_floorPlans then stays null.
    if (!defects) {
        auto *card = new HubFloorPlansCard(m_compact, siteColour(siteRole::notesTile), [self] {
            if (!self) {
                return;
            }
            async::detach(openProjectFloorPlans(self, self->m_context.project), QCoreApplication::instance(), lcSite);
        });
        card->setObjectName(QStringLiteral("mobileFloorPlansCard"));
        m_floorPlans = card;
        column->addWidget(card);
    }
    // Takes up the spare height, so on a tall screen the cards stay at the top instead of
    // spreading out.
    column->addStretch();

    m_content = new MobilePageFrame(body, wide ? site::unboundedWidth : 1200);
    m_column->addWidget(m_content);
}

} // namespace pellorin::site
