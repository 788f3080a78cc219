/*
 * Lets the user place one pin on a drawing and returns its position as fractions of the picture. A
 * worker thread decodes the drawing while the sheet is opening, and the result is then handed to
 * the plan widget. That widget paints the picture and the pin and turns presses into locations,
 * and its change signal switches the confirming button on or off. The task resumes when the sheet
 * closes and returns a point only if the sheet was accepted.
 */
#include "features/site/presentation/snag_location_sheet.h"
#include "core/theme/site_palette.h"

#include "core/theme/pellorin_theme.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "model/records/domain/snag_plan_snapshot.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace pellorin::site {
namespace {

constexpr int markerDiameter = 28;
constexpr int maxDisplayWidth = 1600;

// Brings both worker results back in one value. The display image stays null when there are no
// bytes or they can't be decoded, and the widget then paints its placeholder.
struct PreparedPlan {
    site::LocationPlan plan;
    QImage display;
};

// Runs on a worker: the bytes and aspect ratio, and a display copy at most 1600
// pixels wide.
PreparedPlan prepareLocationDisplay(const QString &imageText) {
    PreparedPlan prepared{site::prepareLocationPlan(imageText), {}};
    if (!prepared.plan.bytes) {
        return prepared;
    }
    QBuffer buffer;
    buffer.setData(*prepared.plan.bytes);
    QImageReader reader(&buffer);
    // Has to be set before read(), so that orientation metadata is applied and the width checked
    // below is that of the turned picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // Only ever shrinks: 4000 x 2500 becomes 1600 x 1000, while a picture 1200 wide keeps its
    // size.
    if (!image.isNull() && image.width() > maxDisplayWidth) {
        image = image.scaledToWidth(maxDisplayWidth, Qt::SmoothTransformation);
    }
    prepared.display = image;
    return prepared;
}

} // namespace

MobileSnagLocationPlan::MobileSnagLocationPlan(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mobileSnagLocationPlan"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MobileSnagLocationPlan::setPlan(const QImage &display, double aspectRatio) {
    m_display = display;
    // heightForWidth() divides by this ratio, so zero or a negative value falls back to 1.6. The
    // layout is told next, because the picture and the ratio both affect the height.
    m_aspect = aspectRatio > 0 ? aspectRatio : 1.6;
    updateGeometry();
    update();
}

// Passing none removes the pin. The signal goes out on every call, even when the location is
// unchanged.
void MobileSnagLocationPlan::setLocation(const std::optional<QPointF> &location) {
    m_location = location;
    update();
    Q_EMIT locationChanged();
}

int MobileSnagLocationPlan::heightForWidth(int width) const {
    if (m_display.isNull()) {
        return 240;
    }
    // At a ratio of 1.6, a width of 360 gives 225, 300 gives 188 raised to 220, and 1000 gives 625
    // cut to 560. At either limit the picture is stretched to fit, not cropped.
    return std::clamp(int(std::lround(width / m_aspect)), 220, 560);
}

QSize MobileSnagLocationPlan::sizeHint() const { return QSize(360, heightForWidth(360)); }

QRect MobileSnagLocationPlan::planRect() const { return QRect(0, 0, width(), heightForWidth(width())); }

void MobileSnagLocationPlan::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = planRect();
    if (m_display.isNull()) {
        const QPixmap icon = materialPixmap(u"broken_image", PellorinTheme::light().mutedText, 40, devicePixelRatioF());
        if (!icon.isNull()) {
            painter.drawPixmap(area.center() - QPoint(20, 20), icon);
        }
        return;
    }
    painter.drawImage(area, m_display);
    if (m_location) {
        // Turns the stored fractions back into pixels: in a 360 x 225 area, (0.25, 0.2) lands on
        // (90, 45). The area starts at the widget's origin, so no offset is added.
        const QPointF centre(m_location->x() * area.width(), m_location->y() * area.height());
        painter.setPen(QPen(siteColour(siteRole::onSurface), 2));
        painter.setBrush(siteColour(siteRole::urgent));
        painter.drawEllipse(centre, markerDiameter / 2.0, markerDiameter / 2.0);
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setWeight(QFont::Black);
        painter.setFont(font);
        painter.drawText(QRectF(centre.x() - markerDiameter / 2.0, centre.y() - markerDiameter / 2.0, markerDiameter,
                                markerDiameter),
                         Qt::AlignCenter, QStringLiteral("1"));
    }
}

void MobileSnagLocationPlan::mousePressEvent(QMouseEvent *event) {
    const QRect area = planRect();
    // Presses count only once a picture is shown, and the size checks keep the divisions below
    // from dividing by zero.
    if (m_display.isNull() || area.width() <= 0 || area.height() <= 0) {
        return;
    }
    const QPointF at = event->position();
    // Measures against the same rectangle the painting uses, so the pin appears under the press. A
    // press beyond the picture, such as in spare space below it, is clamped to the nearest edge.
    setLocation(QPointF(std::clamp(at.x() / area.width(), 0.0, 1.0), std::clamp(at.y() / area.height(), 0.0, 1.0)));
}

QCoro::Task<std::optional<QPointF>> showMobileSnagLocationSheet(QWidget *context, ProjectActionItem drawing,
                                                                std::optional<QPointF> location) {
    QPointer<QWidget> guard(context);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *waiting = new QLabel(QStringLiteral("Preparing plan…"));
    waiting->setObjectName(QStringLiteral("mobileSnagLocationWaiting"));
    column->addWidget(waiting);
    auto *plan = new MobileSnagLocationPlan;
    plan->setLocation(location);
    plan->hide();
    column->addWidget(plan);
    auto chosen = std::make_shared<std::optional<QPointF>>();
    auto sheetHolder = std::make_shared<QPointer<MobileBottomSheetShell>>();
    // The sheet's constructor takes this button, so the button reaches the sheet through a holder
    // filled in afterwards. The location is copied out before accept(), so the result doesn't
    // depend on the plan widget outliving the sheet.
    auto *use = siteActionButton(QStringLiteral("Use location"), QStringLiteral("check"), [plan, chosen, sheetHolder] {
        *chosen = plan->location();
        if (*sheetHolder) {
            (*sheetHolder)->accept();
        }
    });
    use->setObjectName(QStringLiteral("mobileSnagUseLocation"));
    // The earlier setLocation() emitted before the connection below existed, so the starting state
    // is set by hand.
    use->setEnabled(location.has_value());
    QObject::connect(plan, &MobileSnagLocationPlan::locationChanged, use,
                     [use, plan] { use->setEnabled(plan->location().has_value()); });
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("location_on"), siteColour(siteRole::accent),
                                             QStringLiteral("Mark location"), content, use);
    sheet->setObjectName(QStringLiteral("mobileSnagLocationSheet"));
    *sheetHolder = sheet;
    QPointer<MobileSnagLocationPlan> planGuard(plan);
    QPointer<QLabel> waitingGuard(waiting);
    const QString image = drawing.photoUrls.isEmpty() ? QString() : drawing.photoUrls.first();
    QFuture<PreparedPlan> preparing = QtConcurrent::run(prepareLocationDisplay, image);
    // Show the plan when it arrives; the sheet may already be closed by then.
    auto watcher = new QFutureWatcher<PreparedPlan>(sheet);
    // Connected before setFuture() so that a quick finish can't be missed. The sheet owns the
    // watcher, so destroying the sheet first means this handler never runs.
    QObject::connect(watcher, &QFutureWatcher<PreparedPlan>::finished, watcher, [watcher, planGuard, waitingGuard] {
        const PreparedPlan prepared = watcher->result();
        if (waitingGuard) {
            waitingGuard->hide();
        }
        if (planGuard) {
            planGuard->setPlan(prepared.plan.bytes ? prepared.display : QImage(), prepared.plan.aspectRatio);
            planGuard->show();
        }
    });
    watcher->setFuture(preparing);
    const int answer = co_await openMobileSheet(sheet);
    // The context may be destroyed during the wait; that gives none even if the sheet was
    // accepted.
    if (!guard || answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return std::optional<QPointF>(*chosen);
}

} // namespace pellorin::site
