/*
 * Lets the user mark one spot on a drawing's picture and hands it back as fractions of that
 * picture, so the mark holds at any display size. The area widget keeps the picture and the
 * current point, turns a press into fractions and announces them; the dialog listens, remembers
 * them and unlocks its confirm button. The coroutine at the end opens the dialog, waits for it to
 * finish and reads the choice before the dialog is deleted. Drawing and hit testing share one box,
 * so a press lands where the picture is seen.
 */
#include "features/project_records/presentation/plan_location_picker.h"

#include "core/theme/contrast.h"
#include "core/theme/portal_palette.h"
#include "model/records/domain/inline_images.h"
#include "shared/kit/buttons.h"
#include "core/platform/dialog_result.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

// Only the first inline photo counts. When its bytes are refused the result is a null image and
// the later photos are not tried; photos that are not inline are passed over.
QImage usablePlanPicture(const ProjectActionItem &drawing) {
    for (const QString &photo : drawing.photoUrls) {
        if (!records::isInlineImage(photo)) {
            continue;
        }
        const std::optional<QByteArray> bytes = records::safeInlineImageBytes(photo);
        return bytes ? records::decodeUprightImage(*bytes) : QImage();
    }
    return QImage();
}

} // namespace

PlanLocationArea::PlanLocationArea(QImage plan, std::optional<QPointF> point, QColor marker, QWidget *parent)
    : QWidget(parent), m_plan(std::move(plan)), m_point(point), m_marker(marker) {
    setObjectName(QStringLiteral("plan-location-area"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::CrossCursor);
}

// The fixed ratio stands in when there is no picture, which keeps planRect() and heightForWidth()
// from dividing by zero.
double PlanLocationArea::aspect() const {
    if (m_plan.isNull() || m_plan.height() <= 0) {
        return 1.45;
    }
    return double(m_plan.width()) / m_plan.height();
}

// Capping the width at ratio times the greatest height limits the height without distorting the
// picture. A 2:1 picture in a widget 1400 wide is capped at 1180, so its box is 1180 by 590 and
// starts at x = 110.
QRectF PlanLocationArea::planRect() const {
    const double ratio = aspect();
    const double w = std::min(double(width()), ratio * maximumPlanHeight);
    const double h = w / ratio;
    return QRectF((width() - w) / 2, 0, w, h);
}

// The edges count as inside, and the empty check keeps the divisions below from a zero size. In a
// box of 1180 by 590 starting at x = 110, a press at (700, 295) gives (0.5, 0.5).
std::optional<QPointF> PlanLocationArea::pointAt(QPointF position) const {
    const QRectF box = planRect();
    if (box.isEmpty() || position.x() < box.left() || position.x() > box.right() || position.y() < box.top() ||
        position.y() > box.bottom()) {
        return std::nullopt;
    }
    const QPointF inside = position - box.topLeft();
    return QPointF(std::clamp(inside.x() / box.width(), 0.0, 1.0), std::clamp(inside.y() / box.height(), 0.0, 1.0));
}

QSize PlanLocationArea::sizeHint() const { return QSize(900, heightForWidth(900)); }

// Uses the same cap as planRect() and rounds up, so that a fractional height is not cut off. A 2:1
// picture at a width of 900 needs 450.
int PlanLocationArea::heightForWidth(int width) const {
    const double ratio = aspect();
    return int(std::ceil(std::min(double(width), ratio * maximumPlanHeight) / ratio));
}

void PlanLocationArea::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = planRect();
    painter.drawImage(box, m_plan);
    if (!m_point) {
        return;
    }
    // The reverse of pointAt(): the stored fractions are scaled back to the box as it is now, so
    // the marker follows a resize.
    const QPointF centre(box.left() + m_point->x() * box.width(), box.top() + m_point->y() * box.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(overlaypalette::markerShadow));
    painter.drawEllipse(centre + QPointF(0, 2), 15, 15);
    // The marker's hue deepened where needed, so that the number on it reads.
    const QColor onColour = QColor::fromRgba(overlaypalette::onColour);
    painter.setBrush(contrast::readableFace(m_marker, [onColour](const QColor &) { return onColour; }));
    painter.setPen(QPen(onColour, 2));
    painter.drawEllipse(centre, 13, 13);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(overlaypalette::onColour));
    painter.drawText(QRectF(centre - QPointF(14, 14), QSizeF(28, 28)), Qt::AlignCenter, QStringLiteral("1"));
}

void PlanLocationArea::mousePressEvent(QMouseEvent *event) {
    if (const std::optional<QPointF> chosen = pointAt(event->position())) {
        // Stored before the signal goes out, so a listener that calls point() already sees the new
        // choice. A press outside the picture keeps the earlier point.
        m_point = chosen;
        update();
        Q_EMIT pointChosen(*chosen);
    }
}

PlanLocationPickerDialog::PlanLocationPickerDialog(QWidget *parent, const ProjectActionItem &drawing,
                                                   std::optional<QPointF> initial, QColor marker)
    : QDialog(parent), m_chosen(initial) {
    setObjectName(QStringLiteral("plan-location-picker"));
    setWindowTitle(QStringLiteral("Mark survey location"));
    setWindowModality(Qt::WindowModal);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(space::items);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("Mark survey location"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::Black);
    heading->setFont(headingFont);
    heading->setProperty("role", QStringLiteral("title"));
    titles->addWidget(heading);
    auto *drawingTitle = new QLabel(drawing.title);
    QFont bold = drawingTitle->font();
    bold.setBold(true);
    drawingTitle->setFont(bold);
    titles->addWidget(drawingTitle);
    header->addLayout(titles, 1);
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    const QImage plan = usablePlanPicture(drawing);
    if (plan.isNull()) {
        // On this branch m_area stays null, so callers of area() have to allow for that.
        auto *missing = new QLabel(QString::fromUtf8(unavailableText));
        missing->setObjectName(QStringLiteral("plan-unavailable"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setFrameShape(QFrame::StyledPanel);
        missing->setMinimumHeight(160);
        column->addWidget(missing);
    } else {
        m_area = new PlanLocationArea(plan, initial, marker);
        // m_use is created further down. The lambda reads it through the dialog when a press
        // arrives, and by then the constructor has finished.
        connect(m_area, &PlanLocationArea::pointChosen, this, [this](QPointF point) {
            m_chosen = point;
            m_use->setEnabled(true);
        });
        column->addWidget(m_area, 1);
    }

    auto *buttons = new QHBoxLayout;
    PellorinButton *cancel = outlinedButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_use = primaryButton(QStringLiteral("Use location"), QStringLiteral("location_on"));
    m_use->setObjectName(QStringLiteral("plan-use-location"));
    // A picker opened with an earlier point can be confirmed at once; otherwise the button waits
    // for the first press.
    m_use->setEnabled(m_chosen.has_value());
    connect(m_use, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_use, 1);
    column->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::panel, true));
    const QWidget *window = parent ? parent->window() : nullptr;
    // The lower limit is applied last and wins. A window 1000 wide gives 944, one 300 wide gives
    // 360, and without a parent the width is 980.
    const int width = window ? std::max(360, std::min(980, window->width() - 56)) : 980;
    resize(width, std::min(window ? window->height() - 56 : 820, 820));
}

QCoro::Task<std::optional<QPointF>> showPlanLocationPickerDialog(QWidget *parent, ProjectActionItem drawing,
                                                                 std::optional<QPointF> initial, QColor marker) {
    QPointer<PlanLocationPickerDialog> dialog = new PlanLocationPickerDialog(parent, drawing, initial, marker);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The dialog can be destroyed during the wait, for instance together with its parent. That
    // counts as a dismissal.
    if (!dialog) {
        co_return std::nullopt;
    }
    // Copied out while the dialog still exists. A press stores its point at once, so a cancelled
    // dialog may hold one too, and the result code below decides whether it counts.
    const std::optional<QPointF> chosen = dialog->chosen();
    dialog->deleteLater();
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return chosen;
}

} // namespace pellorin::project_records
