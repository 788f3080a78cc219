/*
 * Builds the widgets of the programme list: the card of one row, the header that folds a section,
 * and the panel of overall totals. Progress is judged against plan as a band, and that band picks
 * the colours of the cards and the totals alike. The card and the header report the user's input
 * through callbacks and don't change their own state from it; the caller answers, for a card by
 * calling setProgress, which repaints whatever depends on progress. Texts and colours are read
 * back from the labels themselves, so the getters tell what is on show.
 */
#include "features/site/presentation/programme_row_views.h"

#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/values/row_reader.h"
#include "core/widgets/clear_layout.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_status_views.h"
#include "model/programme/domain/programme_update_view.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pellorin::site {

namespace row_views {
namespace {

// Changes one role in a copy of the label's own palette, which leaves its other colours alone.
// varianceColour reads the same role back.
void tint(QLabel *label, const QColor &colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Sets two roles because the widget style decides which of them it uses for the groove and the
// handle.
void tintSlider(QSlider *slider, const QColor &colour) {
    QPalette palette = slider->palette();
    palette.setColor(QPalette::Highlight, colour);
    palette.setColor(QPalette::Button, colour);
    slider->setPalette(palette);
}

// Puts the caption in capitals above the value, as in "PLANNED" over "40%". paintBand writes the
// same two-line form by hand when the actual value changes, so the two must stay alike.
QLabel *badge(const QString &label, const QString &value, const QColor &colour, const QString &name) {
    auto *badge = tintedLabel(label.toUpper() + QLatin1Char('\n') + value, 12, QFont::Black, colour, false);
    badge->setObjectName(name);
    return badge;
}

// Gives "Add Photo" for 0, "1 Photo" for 1 and "3 Photos" for 3.
QString photoText(int count) {
    if (count == 0) {
        return QStringLiteral("Add Photo");
    }
    return QString::number(count) + (count == 1 ? QStringLiteral(" Photo") : QStringLiteral(" Photos"));
}

} // namespace
} // namespace row_views

// The switch has no default, so a compiler can warn when a band is added. The last band leaves the
// switch and takes the final return, which also covers a value outside the enumeration.
QColor programmeBandColour(ProgrammeProgressBand band) {
    switch (band) {
    case ProgrammeProgressBand::onOrAhead: return siteColour(siteRole::progressOnPlan);
    case ProgrammeProgressBand::withinFivePointsBehind: return siteColour(siteRole::progressSlightlyBehind);
    case ProgrammeProgressBand::behind: break;
    }
    return siteColour(siteRole::progressBehind);
}

// The counterpart of programmeBandColour for text typed in the input field; both need a new case
// when a band is added.
QColor programmeBandInk(ProgrammeProgressBand band) {
    switch (band) {
    case ProgrammeProgressBand::onOrAhead: return siteColour(siteRole::progressOnPlanInk);
    case ProgrammeProgressBand::withinFivePointsBehind: return siteColour(siteRole::progressSlightlyBehindInk);
    case ProgrammeProgressBand::behind: break;
    }
    return siteColour(siteRole::progressBehindInk);
}

// Lays the card out once. The photo count and the date adjustment are fixed from here on, and only
// progress can change later, through setProgress. The body reads m_row, since the parameter has
// been moved from.
MobileProgrammeRowCard::MobileProgrammeRowCard(site::MobileProgrammeTask row, double progress, int photoCount,
                                               std::optional<site::MobileProgrammeDateAdjustment> adjustment,
                                               MobileProgrammeRowActions actions, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent), m_row(std::move(row)), m_progress(progress),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("programmeRowCard-") + m_row.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);

    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    if (m_row.isMilestone()) {
        head->addWidget(mobileSymbol(QStringLiteral("flag"), siteColour(siteRole::pending), 18), 0, Qt::AlignTop);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::hairline);
    auto *name = sizedLabel(m_row.name, 15, QFont::Bold, QStringLiteral("primary"));
    name->setObjectName(QStringLiteral("programmeRowName"));
    titles->addWidget(name);
    // A trade of blanks alone counts as not assigned.
    const QString trade = m_row.trade.trimmed();
    auto *tradeLine =
        tintedLabel(QStringLiteral("Trade: ") + (trade.isEmpty() ? QStringLiteral("Not assigned") : trade), 12,
                    QFont::DemiBold, siteColour(siteRole::supportingText));
    tradeLine->setObjectName(QStringLiteral("programmeRowTrade"));
    titles->addWidget(tradeLine);
    head->addLayout(titles, 1);
    m_pillSlot = new QHBoxLayout;
    head->addLayout(m_pillSlot);
    column->addLayout(head);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(space::items);
    badges->addWidget(row_views::badge(QStringLiteral("Planned"),
                                       QString::number(m_row.plannedProgress) + QLatin1Char('%'),
                                       siteColour(siteRole::information), QStringLiteral("programmePlannedBadge")));
    // Starts without a value; paintBand fills it in at the end of the constructor.
    m_actual = row_views::badge(QStringLiteral("Actual"), QString(), siteColour(siteRole::success),
                                QStringLiteral("programmeActualBadge"));
    badges->addWidget(m_actual);
    badges->addStretch();
    column->addLayout(badges);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(space::related);
    dates->addWidget(mobileSymbol(QStringLiteral("calendar_month"), siteColour(siteRole::mutedText), 16));
    m_dates = tintedLabel(site::programmeDateRange(m_row), 12, QFont::DemiBold, siteColour(siteRole::supportingText));
    m_dates->setObjectName(QStringLiteral("programmeRowDates"));
    dates->addWidget(m_dates, 1);
    column->addLayout(dates);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(space::related);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("programmeProgressSlider"));
    // Keys and page clicks move by five, but dragging can stop at any whole number, which is why
    // the handler below snaps the value.
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(5);
    m_slider->setPageStep(5);
    m_slider->setTickInterval(5);
    controls->addWidget(m_slider, 1);
    m_sliderLabel = sizedLabel(QString(), 12, QFont::Bold, QStringLiteral("primary"), false);
    controls->addWidget(m_sliderLabel);
    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("programmeProgressInput"));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly);
    m_input->setMaximumWidth(72);
    controls->addWidget(m_input);
    controls->addWidget(sizedLabel(QStringLiteral("%"), 12, QFont::Bold, QStringLiteral("primary"), false));
    column->addLayout(controls);
    // Only reports the snapped value; m_progress stays as it is until the caller passes the new
    // value to setProgress. The connection exists before the first paintBand, so that call must
    // already block the slider's signals.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const int snapped = site::snapProgressToFive(value);
        if (m_actions.onProgress) {
            m_actions.onProgress(snapped);
        }
    });
    // textEdited fires for the user's typing but not for setText, so the text paintBand writes
    // doesn't come back as input. Text that gives no whole number is not reported, and the last
    // progress stands.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &text) {
        const std::optional<qint64> typed = rows::wholeNumberText(text);
        if (typed && m_actions.onProgress) {
            m_actions.onProgress(site::snapProgressToFive(double(*typed)));
        }
    });

    // The panel exists only for an adjusted row; its second line joins the responsibility and the
    // reason with a colon.
    if (adjustment) {
        auto *panel = new PanelFrame(
            site::mobilePanelDecoration(siteColour(siteRole::pending, 0.08), siteColour(siteRole::pending, 0.4)));
        panel->setObjectName(QStringLiteral("programmeRowAdjustment"));
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(insets::row);
        auto *summary = tintedLabel(site::programmeDateMovementSummary(*adjustment), 12, QFont::Bold,
                                    siteColour(siteRole::pending));
        summary->setObjectName(QStringLiteral("programmeRowMovement"));
        panelColumn->addWidget(summary);
        auto *detail =
            tintedLabel(QStringLiteral("Dates adjusted to ") + site::mobileShortDate(adjustment->revisedStart) +
                            QStringLiteral(" - ") + site::mobileShortDate(adjustment->revisedEnd) + QLatin1Char('\n') +
                            adjustment->responsibility + QStringLiteral(": ") + adjustment->reason,
                        12, QFont::Normal, siteColour(siteRole::supportingText));
        detail->setObjectName(QStringLiteral("programmeRowAdjustedTo"));
        panelColumn->addWidget(detail);
        column->addWidget(panel);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::related);
    m_adjust = siteActionButton(
        QStringLiteral("Adjust Dates"), QStringLiteral("edit_calendar"),
        [this] {
            if (m_actions.onAdjustDates) {
                m_actions.onAdjustDates();
            }
        },
        true, siteColour(siteRole::pending), true);
    m_adjust->setObjectName(QStringLiteral("programmeAdjustDates"));
    buttons->addWidget(m_adjust);
    m_photo = siteActionButton(
        row_views::photoText(photoCount),
        photoCount == 0 ? QStringLiteral("add_a_photo") : QStringLiteral("photo_library"),
        [this, photoCount] {
            // The count is copied, so the action always agrees with the label and icon chosen
            // above: 0 shows "Add Photo" and calls onAddPhoto, 2 shows "2 Photos" and calls
            // onReviewPhotos.
            const auto &action = photoCount == 0 ? m_actions.onAddPhoto : m_actions.onReviewPhotos;
            if (action) {
                action();
            }
        },
        true, siteColour(siteRole::information), true);
    m_photo->setObjectName(QStringLiteral("programmePhotoButton"));
    buttons->addWidget(m_photo);
    column->addLayout(buttons);
    // Must come last, as it writes to the pill slot, the actual badge, the slider, its label and
    // the input, which all have to exist.
    paintBand();
}

// An unchanged value returns early and repaints nothing. That is sound from the start because the
// constructor has already painted the first value.
void MobileProgrammeRowCard::setProgress(double progress) {
    if (progress == m_progress) {
        return;
    }
    m_progress = progress;
    paintBand();
}

// Worked out anew from planned and current progress, so there is no stored band that could go
// stale.
QColor MobileProgrammeRowCard::bandColour() const {
    return programmeBandColour(programmeProgressBandFor(m_row.plannedProgress, m_progress));
}

// paintBand puts a new pill in place on each repaint, so the card keeps no pointer to it and looks
// it up by object name. The name here must match the one set there; without a match the text is
// empty.
QString MobileProgrammeRowCard::statusText() const {
    const auto pills = findChildren<Pill *>(QStringLiteral("programmeStatusPill"));
    return pills.isEmpty() ? QString() : pills.first()->pillText();
}

// Rounds to whole per cent for display only; m_progress keeps its fraction, and the band is judged
// on that.
QString MobileProgrammeRowCard::actualText() const {
    return QString::number(site::roundHalfAway(m_progress)) + QLatin1Char('%');
}

QString MobileProgrammeRowCard::dateRangeText() const { return m_dates->text(); }

// Brings everything that depends on progress into line with m_progress: frame, pill, actual badge,
// slider and input. It works from the members alone and reports nothing to the caller.
void MobileProgrammeRowCard::paintBand() {
    const ProgrammeProgressBand band = programmeProgressBandFor(m_row.plannedProgress, m_progress);
    const QColor colour = programmeBandColour(band);
    // The frame takes the band's colour thinned by alpha out of 255: 20 is about 8 % for the fill,
    // 110 about 43 % for the border.
    setDecoration(site::mobilePanelDecoration(QColor(colour.red(), colour.green(), colour.blue(), 20),
                                              QColor(colour.red(), colour.green(), colour.blue(), 110)));
    clearLayout(m_pillSlot);
    auto *pill = mobileMiniChip(site::programmeStatusLabel(band, m_progress), colour);
    pill->setObjectName(QStringLiteral("programmeStatusPill"));
    m_pillSlot->addWidget(pill, 0, Qt::AlignTop);
    const QString shown = actualText();
    m_actual->setText(QStringLiteral("ACTUAL\n") + shown);
    row_views::tint(m_actual, colour);
    m_sliderLabel->setText(shown);
    row_views::tint(m_sliderLabel, colour);
    row_views::tintSlider(m_slider, colour);
    {
        // Without the blocker, setting the slider from code would run the valueChanged handler and
        // report the card's own repaint as a change by the user.
        const QSignalBlocker blocker(m_slider);
        // The slider stops at its ends while the texts show the real figure: progress of 120 reads
        // "120%" with the slider at 100.
        m_slider->setValue(std::clamp(site::roundHalfAway(m_progress), 0, 100));
    }
    // Written only when it differs, because setText moves the cursor to the end and drops the undo
    // history, which would disturb someone typing in the field.
    if (m_input->text() != QString::number(site::roundHalfAway(m_progress))) {
        m_input->setText(QString::number(site::roundHalfAway(m_progress)));
    }
    QPalette inputPalette = m_input->palette();
    inputPalette.setColor(QPalette::Text, programmeBandInk(band));
    m_input->setPalette(inputPalette);
}

// The fold state is taken at construction: `expanded` gives the arrow's resting position, and
// `animate` has it turn there from the opposite one. The number of rows is fixed too, while the
// completed count can be updated with setComplete.
MobileProgrammeSummaryToggle::MobileProgrammeSummaryToggle(QString title, int rows, int complete, bool expanded,
                                                           std::function<void()> onToggle, bool animate,
                                                           QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::groupCard), siteColour(siteRole::onSurface, 0.08)),
                 parent),
      m_rows(rows), m_expanded(expanded), m_onToggle(std::move(onToggle)) {
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::related);
    auto *column = new QVBoxLayout;
    column->setSpacing(space::hairline);
    auto *heading = sizedLabel(title, 15, QFont::Black, QStringLiteral("primary"));
    heading->setObjectName(QStringLiteral("programmeSectionTitle"));
    // Room for two lines of the title, with two pixels to spare; a longer title doesn't make the
    // header taller.
    heading->setMaximumHeight(heading->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(heading);
    m_count = tintedLabel(QString(), 12, QFont::DemiBold, siteColour(siteRole::supportingText));
    m_count->setObjectName(QStringLiteral("programmeSectionCount"));
    column->addWidget(m_count);
    row->addLayout(column, 1);
    auto *arrow = new QLabel;
    arrow->setFixedSize(24, 24);
    const QPixmap base = materialPixmap(u"expand_more", siteColour(siteRole::mutedText), 24, devicePixelRatioF());
    // Draws the arrow turned by the given angle. It starts from the untouched base picture on each
    // call, so the smoothing of one frame doesn't blur the next.
    const auto turn = [arrow, base](double degrees) {
        QPixmap turned(base.size());
        // The size is in device pixels while the painter works in logical units, so the ratio has
        // to be copied: a 48-pixel picture at ratio 2 is 24 units wide and turns about (12, 12).
        turned.setDevicePixelRatio(base.devicePixelRatio());
        // A new pixmap has undefined contents, and the turned arrow doesn't cover the corners.
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size = base.deviceIndependentSize();
        painter.translate(size.width() / 2, size.height() / 2);
        painter.rotate(degrees);
        painter.translate(-size.width() / 2, -size.height() / 2);
        painter.drawPixmap(0, 0, base);
        // Painting has to be finished before the label takes the pixmap.
        painter.end();
        arrow->setPixmap(turned);
    };
    // Sets the resting position, which is all that happens without animation. With it, unfolding
    // runs from 0 to 180 degrees and folding from 180 to 0.
    turn(expanded ? 180.0 : 0.0);
    if (animate) {
        // Just toggled: the arrow turns half a turn towards the new state in 180
        // ms.
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(180);
        animation->setStartValue(expanded ? 0.0 : 180.0);
        animation->setEndValue(expanded ? 180.0 : 0.0);
        // The arrow is the connection's context, so no frame is drawn on it once it is destroyed.
        connect(animation, &QVariantAnimation::valueChanged, arrow,
                [turn](const QVariant &value) { turn(value.toDouble()); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    row->addWidget(arrow);
    setComplete(complete);
}

// Reads, for instance, "3 of 8 rows complete"; the total is the one given at construction.
void MobileProgrammeSummaryToggle::setComplete(int complete) {
    m_count->setText(QString::number(complete) + QStringLiteral(" of ") + QString::number(m_rows) +
                     QStringLiteral(" rows complete"));
}

QString MobileProgrammeSummaryToggle::countText() const { return m_count->text(); }

// Counts as a click only when the left button is released inside the header, so dragging off it
// before letting go cancels. The fold state isn't flipped here; that is left to the callback.
void MobileProgrammeSummaryToggle::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle) {
        m_onToggle();
    }
}

// Builds three equal columns with empty figures, which stay blank until setTotals is called. The
// planned figure gets its colour here once, because it doesn't depend on the band.
MobileProgrammePositionSummary::MobileProgrammePositionSummary(QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(siteColour(siteRole::groupCard), siteColour(siteRole::onSurface, 0.08)),
                 parent) {
    setObjectName(QStringLiteral("programmePositionSummary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::items);
    // Adds a caption with an empty value below it and returns the value label, so that setTotals
    // can fill it. The object name goes on the value, not the caption.
    const auto figure = [row](const QString &label, const QString &name) {
        auto *column = new QVBoxLayout;
        column->setSpacing(space::hairline);
        column->addWidget(tintedLabel(label, 11, QFont::Black, siteColour(siteRole::mutedText), false));
        auto *value = sizedLabel(QString(), 20, QFont::Black, QStringLiteral("primary"), false);
        value->setObjectName(name);
        column->addWidget(value);
        row->addLayout(column, 1);
        return value;
    };
    m_planned = figure(QStringLiteral("Planned total"), QStringLiteral("programmePlannedTotal"));
    m_actual = figure(QStringLiteral("Actual total"), QStringLiteral("programmeActualTotal"));
    m_variance = figure(QStringLiteral("Variance"), QStringLiteral("programmeVariance"));
    row_views::tint(m_planned, siteColour(siteRole::information));
}

// Judges the totals by the same band rule as a single row, so a colour means the same here as on
// the cards. The actual total and the variance share that colour.
void MobileProgrammePositionSummary::setTotals(double planned, double actual) {
    const QColor colour = programmeBandColour(programmeProgressBandFor(planned, actual));
    m_planned->setText(site::programmePercentageText(planned));
    m_actual->setText(site::programmePercentageText(actual));
    m_variance->setText(site::programmeVarianceText(planned, actual));
    row_views::tint(m_actual, colour);
    row_views::tint(m_variance, colour);
}

QString MobileProgrammePositionSummary::plannedText() const { return m_planned->text(); }
QString MobileProgrammePositionSummary::actualText() const { return m_actual->text(); }
QString MobileProgrammePositionSummary::varianceText() const { return m_variance->text(); }
// Read from the label's palette, where setTotals put it; before the first call it is the label's
// initial colour, not that of a band.
QColor MobileProgrammePositionSummary::varianceColour() const {
    return m_variance->palette().color(QPalette::WindowText);
}

} // namespace pellorin::site
