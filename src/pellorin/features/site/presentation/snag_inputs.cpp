/*
 * Builds the inputs that the capture forms share: a strip of photo thumbnails, a text field with a
 * leading symbol, and a short date text. A photo row is laid out once from the pictures given to
 * its constructor and has no way to change them, so a form whose photos change needs a new row.
 * The row does no editing itself. Its add, remove and mark-up buttons pass the request to
 * callbacks from the owner, while a tap on a picture opens the gallery directly.
 */
#include "features/site/presentation/snag_inputs.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/values/en_gb_format.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/site_photo_image.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

constexpr int snagThumbSide = 84;

// One picture of a photo row: the image cropped to fill, tapped to open the
// gallery.
class SnagPhotoThumb : public QWidget {
public:
    // The opener is stored rather than run, and an empty one makes the thumbnail inert instead of
    // failing on the tap.
    SnagPhotoThumb(const QString &image, std::function<void()> onOpen) : m_onOpen(std::move(onOpen)) {
        setObjectName(QStringLiteral("mobileSnagPhotoThumb"));
        setFixedSize(snagThumbSide, snagThumbSide);
        setCursor(Qt::PointingHandCursor);
        // The buttons sit on the picture; taps on the picture itself reach the
        // thumbnail.
        m_picture = new SitePhotoImage(image, SitePhotoImage::Fit::cover, this);
        m_picture->setGeometry(rect());
    }
    QWidget *picture() const { return m_picture; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Qt sends the release to the widget that took the press, even when the finger has moved
        // away. The bounds test lets the user cancel by sliding off the picture.
        if (rect().contains(event->position().toPoint()) && m_onOpen) {
            m_onOpen();
        }
    }

private:
    std::function<void()> m_onOpen;
    QWidget *m_picture;
};

// Places a 24-pixel button 4 pixels below the top edge at the given x. The tooltip doubles as the
// accessible name, because the button shows an icon and no text.
QToolButton *snagThumbButton(QWidget *owner, const QString &symbol, const QString &tooltip, int x) {
    auto *button = new QToolButton(owner);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(materialIcon(symbol, siteColour(siteRole::onSurface), 14));
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->move(x, 4);
    // Drawn over the picture on purpose.
    button->setProperty("overlay", true);
    return button;
}

} // namespace

MobileSnagPhotoRow::MobileSnagPhotoRow(QString label, QStringList images, std::function<void()> add,
                                       std::function<void(QString)> remove, std::function<void(QString)> markUp,
                                       bool sketchRow, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_images(std::move(images)) {
    setObjectName(QStringLiteral("mobileSnagPhotoRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *header = new QHBoxLayout;
    // With three pictures and the label "Photos" the header reads "Photos - 3 attached". An empty
    // row shows the bare label.
    const QString count = m_images.isEmpty()
                              ? QString()
                              : QStringLiteral(" - ") + QString::number(m_images.size()) + QStringLiteral(" attached");
    m_header = sizedLabel(m_label + count, 14, QFont::Bold, QStringLiteral("primary"));
    header->addWidget(m_header, 1);
    // Emptiness is tested first, so a sketch row without a sketch still says "Add".
    const QString addText = m_images.isEmpty() ? QStringLiteral("Add")
                            : sketchRow        ? QStringLiteral("Edit")
                                               : QStringLiteral("More");
    m_add = textButton(addText, m_images.isEmpty() ? QStringLiteral("add_a_photo") : QStringLiteral("add"));
    connect(m_add, &QPushButton::clicked, this, [add = std::move(add)] {
        if (add) {
            add();
        }
    });
    header->addWidget(m_add);
    column->addLayout(header);
    // An empty row ends with its header. Both button lists stay empty and no strip is added, so no
    // blank gap is left below.
    if (m_images.isEmpty()) {
        return;
    }
    auto *strip = new QWidget;
    auto *flow = new FlowLayout(strip, 10);
    for (int index = 0; index < m_images.size(); ++index) {
        // The buttons hand over the picture's own text, not its position, so two identical
        // pictures in a row look the same to the callbacks. The gallery goes by index, which stays
        // valid because the list is fixed.
        const QString image = m_images.at(index);
        const QString number = QLatin1Char(' ') + QString::number(index + 1);
        auto *thumb = new SnagPhotoThumb(image, [this, index] { openGallery(index); });
        QToolButton *markUpButton =
            snagThumbButton(thumb, QStringLiteral("draw"), QStringLiteral("Mark up ") + m_label + number, 4);
        // The x offset is 84 - 28 = 56. A 24-pixel button then ends at 80, leaving the same
        // 4-pixel margin as the mark-up button has on the left.
        QToolButton *removeButton = snagThumbButton(thumb->picture(), QStringLiteral("close"),
                                                    QStringLiteral("Remove ") + m_label + number, snagThumbSide - 28);
        // The callback is captured by value, since the constructor's parameter is gone by the time
        // the button is clicked.
        connect(removeButton, &QToolButton::clicked, this, [remove, image] {
            if (remove) {
                remove(image);
            }
        });
        connect(markUpButton, &QToolButton::clicked, this, [markUp, image] {
            if (markUp) {
                markUp(image);
            }
        });
        // Both lists grow once per pass, so entry i in either one belongs to picture i.
        m_removeButtons.append(removeButton);
        m_markUpButtons.append(markUpButton);
        flow->addWidget(thumb);
    }
    column->addWidget(strip);
}

QString MobileSnagPhotoRow::headerText() const { return m_header->text(); }

void MobileSnagPhotoRow::openGallery(int index) {
    async::detach(showSitePhotoGallery(this, m_images, index, m_label), QCoreApplication::instance(), lcSite);
}

MobileSnagTextField::MobileSnagTextField(QString hint, QString symbol, int minLines, int maxLines, bool voice,
                                         QWidget *parent)
    : TextField(std::move(hint), minLines, maxLines,
                maxLines == 1 ? Qt::InputMethodHints(Qt::ImhNone) : Qt::InputMethodHints(Qt::ImhMultiLine), voice,
                parent) {
    setObjectName(QStringLiteral("mobileSnagTextField"));
    // The symbol goes in front of whatever the base field has already laid out. This relies on the
    // base using a horizontal layout; with another kind the cast gives null and the field appears
    // without its symbol.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout())) {
        row->insertWidget(0, mobileSymbol(symbol, QColor::fromRgba(siteRole::mutedText), 20));
    }
}

QString snagDateText(const QDate &date) { return formatDatePattern(date, u"dd MMM yy"); }

} // namespace pellorin::site
