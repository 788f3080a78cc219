/*
 * Builds the small controls that site sheets and editors share: the optional-details row, action
 * buttons, photo panels, chips, text blocks and a one-line prompt. Most functions return a new
 * widget without a parent, so the caller must place it in a layout or under a parent to own it.
 * Action buttons carry a helper object that measures them again when they are shown or moved,
 * since their size depends on the surrounding form. Photo panels keep pictures and entries in the
 * same order, and their callbacks turn a tile's index back into an entry. The prompt is a
 * coroutine that waits for its dialog.
 */
#include "features/site/presentation/site_form_controls.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/platform/dialog_result.h"
#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "features/site/domain/site_projects.h"
#include "features/site/presentation/site_layout_views.h"
#include "model/records/domain/site_values.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/voice_input.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"

#include "core/theme/metrics.h"
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::site {

namespace {

const QColor white = siteColour(siteRole::onSurface);

QColor accentColour() { return QColor::fromRgba(siteRole::accent); }

} // namespace

// The arguments are read once to choose the text and the arrow, and there is no setter, so a
// change in the photos or the expanded state needs a new row.
MobileOptionalDetailsToggle::MobileOptionalDetailsToggle(bool expanded, int photoCount, bool evidenceEntered,
                                                         bool impactEntered, std::function<void()> onTap,
                                                         QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("mobileOptionalDetailsToggle"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->addWidget(mobileSymbol(QStringLiteral("add_a_photo"), accentColour(), 22));
    m_text = sizedLabel(site::optionalDetailsText(photoCount, evidenceEntered, impactEntered), 14, QFont::Bold,
                        QStringLiteral("primary"));
    row->addWidget(m_text, 1);
    row->addWidget(mobileSymbol(expanded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                                white, 22));
}

QString MobileOptionalDetailsToggle::text() const { return m_text->text(); }

// The release counts only inside the row, so dragging off before letting go cancels the tap.
void MobileOptionalDetailsToggle::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
    }
}

namespace {

// Gives a site action the size of the form it is in whenever it is shown or
// moved to another parent (a sheet's form is known only once it is placed in
// it).
class SiteActionSizer : public QObject {
public:
    // The button is this object's parent, so the filter is deleted with the button it watches and
    // never outlives it.
    SiteActionSizer(PellorinButton *button, bool compact) : QObject(button), m_button(button), m_compact(compact) {
        button->installEventFilter(this);
    }
    // The width class and phone size are looked up on each call instead of being stored, because
    // the button may sit in another form by now. Only the compact flag is fixed at construction.
    void apply() {
        m_button->setTouchSize(site::primaryButtonMetrics(MobileTwoPaneLayout::isWideOf(m_button), m_compact,
                                                          mobileIsCompactPhone(m_button)));
    }

protected:
    // The event is measured on its way past and then handed to the base class, whose result lets
    // it go on to the button. Returning true would keep the button from seeing its own show event.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_button && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PellorinButton *m_button;
    bool m_compact;
};

} // namespace

PellorinButton *siteActionButton(const QString &label, const QString &symbol, std::function<void()> action,
                                 bool compact, const QColor &accent, bool tonal) {
    auto *button = primaryButton(label, symbol);
    button->setHue(accent, tonal);
    // The action is tested here and in the condition below before it is moved into the connection;
    // after the move it can no longer tell whether there was one.
    button->setEnabled(bool(action));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action) {
        QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    }
    (new SiteActionSizer(button, compact))->apply();
    return button;
}

// Searches the direct children, where siteActionButton puts the sizer; a button made another way
// has none and keeps its size. The sizer has no Q_OBJECT macro, so qobject_cast would not work on
// it.
void remeasureSiteAction(PellorinButton *button) {
    for (QObject *child : button->children()) {
        if (auto *sizer = dynamic_cast<SiteActionSizer *>(child)) {
            sizer->apply();
        }
    }
}

// A null image has two sources: an entry that yields no bytes, and bytes that QImage cannot
// decode.
QImage sitePhotoImage(const QString &entry) {
    if (const std::optional<QByteArray> bytes = site::bytesFromImageSource(entry)) {
        return QImage::fromData(*bytes);
    }
    return {};
}

namespace {

// An unreadable entry still adds a null image, so pictures and entries keep the same positions. If
// the second of three photos cannot be read, index 2 still means the third in both lists.
QList<QImage> photoImages(const QStringList &photos) {
    QList<QImage> images;
    images.reserve(photos.size());
    for (const QString &entry : photos) {
        images << sitePhotoImage(entry);
    }
    return images;
}

} // namespace

// The callbacks hold their own copy of `photos`, so an index is matched to the list the tiles were
// made from, even if the caller's list changes later. For the photos a, b and c, the badge at
// index 1 calls onRemove with b.
PhotoPanel *sitePhotoPicker(QStringList photos, std::function<void()> onAdd, std::function<void(QString)> onRemove,
                            QString addLabel) {
    // The gallery opens over the panel, known once it is made.
    auto owner = std::make_shared<QPointer<QWidget>>();
    PhotoPanel::Actions actions;
    actions.add = std::move(onAdd);
    // This callback is made before the panel exists, so it shares a pointer that is filled in
    // further down. Being a QPointer, it turns null when the panel is destroyed, and a late call
    // then opens nothing.
    actions.open = [owner, photos](int index) {
        if (*owner) {
            async::detach(showSitePhotoGallery(*owner, photos, index), QCoreApplication::instance(), lcSite);
        }
    };
    if (onRemove) {
        actions.remove = [photos, onRemove = std::move(onRemove)](int index) { onRemove(photos.at(index)); };
    }
    auto *panel =
        new PhotoPanel(site::mobilePanelDecoration(), site::photoSummary(int(photos.size())), photoImages(photos),
                       touchPhoto::capture, textButton(addLabel, QStringLiteral("add_a_photo")), std::move(actions));
    *owner = panel;
    return panel;
}

// `busy` changes only the button's words and symbol. The add action is passed on either way, so a
// caller that wants no further photos while saving must pass an empty onAdd.
PhotoPanel *siteEvidencePhotos(QStringList photos, bool busy, std::function<void()> onAdd,
                               std::function<void(QString)> onRemove) {
    PhotoPanel::Actions actions;
    actions.add = std::move(onAdd);
    // The badge shows either way; without a remove action it does nothing.
    actions.remove = [photos, onRemove = std::move(onRemove)](int index) {
        if (onRemove) {
            onRemove(photos.at(index));
        }
    };
    return new PhotoPanel(site::mobilePanelDecoration(), site::photoSummary(int(photos.size())), photoImages(photos),
                          touchPhoto::stored,
                          busy ? textButton(QStringLiteral("Saving"), QStringLiteral("hourglass_empty"))
                               : textButton(QStringLiteral("Add"), QStringLiteral("add_a_photo")),
                          std::move(actions));
}

Pill *mobileMiniChip(const QString &text, const QColor &colour) {
    auto *pill =
        new Pill(text, site::withOpacity(colour, 0.12), site::withOpacity(colour, 0.32), colour, 11, QFont::Black);
    // The font is copied from the pill and only its size is changed, so the heavy weight set above
    // is kept.
    QFont font = pill->font();
    font.setPointSizeF(11.5);
    pill->setFont(font);
    return pill;
}

Pill *mobileMiniCountPill(const QString &text, const QColor &colour) {
    return new Pill(text, site::withOpacity(colour, 0.16), site::withOpacity(colour, 0.45), colour, 11, QFont::Black);
}

Pill *mobileMiniMetaChip(const QString &text) {
    return new Pill(text, siteColour(siteRole::onSurface, 0.055), siteColour(siteRole::onSurface, 0.08),
                    siteColour(siteRole::onSurface), 11, QFont::Black);
}

Pill *mobileDetailPill(const QString &text) {
    return new Pill(text, siteColour(siteRole::onSurface, 0.06), siteColour(siteRole::onSurface, 0.10),
                    siteColour(siteRole::onSurface), 12, QFont::Bold);
}

namespace {

// The label's colour: a record's accent, else the surface's main text.
PanelFrame *labelledBlock(const QString &label, std::optional<QColor> labelColour, const QString &value,
                          int valuePoints, QFont::Weight valueWeight, double lineHeight) {
    auto *panel = new PanelFrame(site::mobilePanelDecoration());
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::tight);
    column->addWidget(labelColour ? tintedLabel(label, 12, QFont::Black, *labelColour)
                                  : sizedLabel(label, 12, QFont::Black, QStringLiteral("primary")));
    auto *valueLabel = sizedLabel(value, valuePoints, valueWeight, QStringLiteral("primary"));
    // QLabel would otherwise guess the format, and a value that looks like HTML would be drawn as
    // rich text instead of as it was typed.
    valueLabel->setTextFormat(Qt::PlainText);
    // The line height travels as a property for the style; QLabel keeps the
    // font's own spacing.
    valueLabel->setProperty("lineHeight", lineHeight);
    column->addWidget(valueLabel);
    return panel;
}

} // namespace

// Long record texts use a regular weight and looser lines than mobileDetailBlock, which sets short
// values larger and bold.
PanelFrame *mobileRecordDetailBlock(const QString &label, const QString &value) {
    return labelledBlock(label, QColor::fromRgba(siteRole::recordLabel), value, 14, QFont::Normal, 1.45);
}

PanelFrame *mobileDetailBlock(const QString &label, const QString &value) {
    return labelledBlock(label, std::nullopt, value, 16, QFont::Bold, 1.25);
}

// None and an empty string mean different things: accepting with a blank or all-space field
// returns an empty string, so callers that need a value must check for that themselves.
QCoro::Task<std::optional<QString>> askMobileText(QWidget *context, QString title, QString caption, QString placeholder,
                                                  QString acceptText, QString objectName) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, title, 380);
    dialog->setObjectName(objectName);
    dialog->content()->addWidget(fieldLabel(caption));
    auto *field = new QLineEdit;
    field->setObjectName(objectName + QStringLiteral("Field"));
    field->setPlaceholderText(placeholder);
    dialog->content()->addWidget(field);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, acceptText);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // The awaiter is set up before the dialog opens, so it is in place by the time the dialog can
    // finish.
    DialogResult finished(dialog);
    dialog->open();
    field->setFocus();
    const int answer = co_await finished;
    // The dialog may have been destroyed during the wait, and `field` with it, so neither may be
    // touched before this check.
    if (!dialog) {
        co_return std::nullopt;
    }
    // The text is copied out before the dialog is given up; deleteLater then frees it on the
    // accepted and the cancelled path alike.
    const QString text = field->text().trimmed();
    dialog->deleteLater();
    if (answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return text;
}

} // namespace pellorin::site
