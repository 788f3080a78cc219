#include "features/site/presentation/site_form_controls.h"
#include <QCoreApplication>
#include "features/site/data/site_logging.h"
#include "async/detach.h"
#include "shared/kit/text_labels.h"
#include "core/theme/site_palette.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "features/site/domain/site_projects.h"
#include "features/site/domain/site_values.h"
#include "features/site/presentation/site_layout_views.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/voice_input.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"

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
#include "core/theme/metrics.h"

#include <algorithm>

namespace pellorin {

namespace {

const QColor white = siteColour(siteRole::onSurface);

QColor accentColour() { return QColor::fromRgba(siteRole::accent); }

QWidget *photoStrip(QStringList photos, int side, int radius, bool tile, int badgeOffset,
                    const std::function<void(QString)> &onRemove, bool gallery, QWidget *owner) {
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    for (int index = 0; index < photos.size(); ++index) {
        const QString entry = photos.at(index);
        std::function<void()> open;
        if (gallery) {
            QPointer<QWidget> context(owner);
            open = [context, photos, index] {
                if (context) {
                    async::detach(showSitePhotoGallery(context, photos, index), QCoreApplication::instance(), lcSite);
                }
            };
        }
        std::function<void()> remove;
        if (onRemove) {
            remove = [onRemove, entry] { onRemove(entry); };
        }
        row->addWidget(new MobilePhotoThumbnail(entry, side, radius, tile, badgeOffset, open, remove));
    }
    row->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(strip);
    scroll->setFixedHeight(side + 2 * std::max(0, badgeOffset) + 4);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QList<MobilePhotoThumbnail *> thumbnailsOf(const QWidget *panel) {
    return panel->findChildren<MobilePhotoThumbnail *>();
}

} // namespace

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

void MobileOptionalDetailsToggle::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint()) && m_onTap) {
        m_onTap();
    }
}

MobileTextField::MobileTextField(QString hint, int minLines, int maxLines, std::optional<Qt::InputMethodHints> keyboard,
                                 bool voiceInput, QWidget *parent)
    : QWidget(parent), m_multiLine(maxLines != 1) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    const Qt::InputMethodHints hints = keyboard.value_or(m_multiLine ? Qt::ImhMultiLine : Qt::ImhNone);
    if (m_multiLine) {
        auto *edit = new QPlainTextEdit;
        edit->setPlaceholderText(hint);
        const int line = edit->fontMetrics().lineSpacing();
        edit->setMinimumHeight(std::max(1, minLines) * line + 28);
        if (maxLines > 0) {
            edit->setMaximumHeight(maxLines * line + 28);
        }
        edit->setInputMethodHints(hints);
        m_editor = edit;
    } else {
        auto *edit = new QLineEdit;
        edit->setPlaceholderText(hint);
        edit->setInputMethodHints(hints);
        m_editor = edit;
    }
    m_editor->setObjectName(QStringLiteral("mobileTextEditor"));
    m_editor->setProperty("mobileField", true);
    QFont font = m_editor->font();
    font.setPointSize(17);
    font.setBold(true);
    m_editor->setFont(font);
    row->addWidget(m_editor, 1);
    if (voiceInput) {
        row->addWidget(new VoiceInputButton(m_editor), 0, Qt::AlignBottom);
    }
}

QString MobileTextField::text() const {
    if (auto *edit = qobject_cast<QLineEdit *>(m_editor)) {
        return edit->text();
    }
    return static_cast<QPlainTextEdit *>(m_editor)->toPlainText();
}

void MobileTextField::setText(const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(m_editor)) {
        edit->setText(text);
        return;
    }
    static_cast<QPlainTextEdit *>(m_editor)->setPlainText(text);
}

Qt::InputMethodHints MobileTextField::keyboard() const { return m_editor->inputMethodHints(); }

MobileDateSelect::MobileDateSelect(QString label, std::optional<QDate> selected, std::function<void(QDate)> onChanged,
                                   QWidget *parent)
    : QPushButton(parent), m_selected(selected), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("mobileDateSelect"));
    setIcon(materialIcon(QStringLiteral("calendar_today"), siteColour(siteRole::fieldIcon), 20));
    setText(label + QLatin1Char('\n') + dateText());
    setMinimumHeight(56);
    m_picker = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    connect(this, &QPushButton::clicked, this,
            [this] { async::detach(choose(), QCoreApplication::instance(), lcSite); });
}

QString MobileDateSelect::dateText() const {
    return m_selected ? formatDateMediumPadded(*m_selected) : QStringLiteral("Select date");
}

QCoro::Task<> MobileDateSelect::choose() {
    QPointer<MobileDateSelect> self(this);
    const auto picker = m_picker;
    const auto onChanged = m_onChanged;
    const std::optional<QDate> chosen =
        co_await picker(this, m_selected.value_or(QDate::currentDate()), QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!self || !chosen || !onChanged) {
        co_return;
    }
    onChanged(*chosen);
}

MobileDropdown::MobileDropdown(std::optional<QVariant> selected, QList<QVariant> values,
                               std::function<void(QVariant)> onChanged, std::function<QString(const QVariant &)> label,
                               std::optional<QString> hint, QWidget *parent)
    : QWidget(parent), m_box(new QComboBox), m_values(std::move(values)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_box);
    m_box->setObjectName(QStringLiteral("mobileDropdown"));
    if (hint) {
        m_box->setPlaceholderText(*hint);
    }
    int current = -1;
    for (int index = 0; index < m_values.size(); ++index) {
        const QVariant &value = m_values.at(index);
        m_box->addItem(label ? label(value) : value.toString());
        if (selected && *selected == value) {
            current = index;
        }
    }
    m_box->setCurrentIndex(current);
    connect(m_box, &QComboBox::activated, this, [this, onChanged = std::move(onChanged)](int index) {
        if (index >= 0 && index < m_values.size() && onChanged) {
            onChanged(m_values.at(index));
        }
    });
}

QLabel *mobileFieldLabel(const QString &text) {
    return sizedLabel(text, 13, QFont::Bold, QStringLiteral("primary"), false);
}

namespace {

// Gives a site action the size of the form it is in whenever it is shown or moved to another parent
// (a sheet's form is known only once it is placed in it).
class SiteActionSizer : public QObject {
public:
    SiteActionSizer(PellorinButton *button, bool compact) : QObject(button), m_button(button), m_compact(compact) {
        button->installEventFilter(this);
    }
    void apply() {
        m_button->setTouchSize(site::primaryButtonMetrics(MobileTwoPaneLayout::isWideOf(m_button), m_compact,
                                                          mobileIsCompactPhone(m_button)));
    }

protected:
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
    button->setEnabled(bool(action));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action) {
        QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    }
    (new SiteActionSizer(button, compact))->apply();
    return button;
}

void remeasureSiteAction(PellorinButton *button) {
    for (QObject *child : button->children()) {
        if (auto *sizer = dynamic_cast<SiteActionSizer *>(child)) {
            sizer->apply();
        }
    }
}

MobilePhotoThumbnail::MobilePhotoThumbnail(const QString &entry, int side, int radius, bool tile, int badgeOffset,
                                           std::function<void()> onOpen, std::function<void()> onRemove,
                                           QWidget *parent)
    : QWidget(parent), m_side(side), m_radius(radius), m_tile(tile), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("mobilePhotoThumbnail"));
    if (const std::optional<QByteArray> bytes = site::bytesFromImageSource(entry)) {
        m_image = QImage::fromData(*bytes);
    }
    const int margin = std::max(0, badgeOffset);
    setFixedSize(side + margin, side + margin);
    auto *badge = new QToolButton(this);
    badge->setObjectName(QStringLiteral("mobilePhotoRemove"));
    badge->setToolTip(QStringLiteral("Remove photo"));
    badge->setIcon(materialIcon(QStringLiteral("close"), siteColour(siteRole::onSurface), 14));
    badge->setFixedSize(22, 22);
    badge->setAutoRaise(true);
    // Inside the corner by 3 (a negative offset), or outside it by the offset.
    const int badgeX = badgeOffset < 0 ? side + badgeOffset - 22 : side + badgeOffset - 22 + margin / 2;
    const int badgeY = badgeOffset < 0 ? -badgeOffset : 0;
    badge->move(std::max(0, badgeX), badgeY);
    connect(badge, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) {
            onRemove();
        }
    });
    m_badge = badge;
}

void MobilePhotoThumbnail::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = height() - m_side;
    const QRectF box(0, top, m_side, m_side);
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    if (m_tile) {
        painter.fillPath(clip, siteColour(siteRole::onSurface, 0.08));
    }
    if (!m_image.isNull()) {
        const QImage cropped = m_image.scaled(m_side, m_side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.setClipPath(clip);
        painter.drawImage(
            QPointF(box.left() - (cropped.width() - m_side) / 2.0, top - (cropped.height() - m_side) / 2.0), cropped);
        painter.setClipping(false);
    } else {
        const QPixmap broken = materialPixmap(QStringLiteral("broken_image"), siteColour(siteRole::onSurface, 0.6), 28,
                                              devicePixelRatioF());
        if (!broken.isNull()) {
            painter.drawPixmap(int(box.center().x()) - 14, int(box.center().y()) - 14, broken);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(siteColour(siteRole::shade, 0.54));
    painter.drawEllipse(m_badge->geometry());
}

void MobilePhotoThumbnail::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint()) && m_onOpen) {
        m_onOpen();
    }
}

MobilePhotoPicker::MobilePhotoPicker(QStringList photos, std::function<void()> onAdd,
                                     std::function<void(QString)> onRemove, QString addLabel, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent) {
    setObjectName(QStringLiteral("mobilePhotoPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::items);
    auto *row = new QHBoxLayout;
    row->addWidget(mobileSymbol(QStringLiteral("photo_camera"), accentColour(), 22));
    m_summary = sizedLabel(site::photoSummary(int(photos.size())), 14, QFont::Bold, QStringLiteral("primary"), false);
    row->addWidget(m_summary, 1);
    m_add = textButton(addLabel, QStringLiteral("add_a_photo"));
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd) {
            onAdd();
        }
    });
    row->addWidget(m_add);
    column->addLayout(row);
    if (!photos.isEmpty()) {
        column->addWidget(photoStrip(photos, 92, 12, false, -3, onRemove, true, this));
    }
}

QString MobilePhotoPicker::summary() const { return m_summary->text(); }

QList<MobilePhotoThumbnail *> MobilePhotoPicker::thumbnails() const { return thumbnailsOf(this); }

MobileEvidencePhotoPanel::MobileEvidencePhotoPanel(QStringList photos, bool busy, std::function<void()> onAdd,
                                                   std::function<void(QString)> onRemove, QWidget *parent)
    : PanelFrame(site::mobilePanelDecoration(), parent) {
    setObjectName(QStringLiteral("mobileEvidencePhotoPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::items);
    auto *row = new QHBoxLayout;
    row->addWidget(mobileSymbol(QStringLiteral("photo_camera"), accentColour(), 22));
    m_summary = sizedLabel(site::photoSummary(int(photos.size())), 14, QFont::Bold, QStringLiteral("primary"), false);
    row->addWidget(m_summary, 1);
    m_add = busy ? textButton(QStringLiteral("Saving"), QStringLiteral("hourglass_empty"))
                 : textButton(QStringLiteral("Add"), QStringLiteral("add_a_photo"));
    m_add->setEnabled(bool(onAdd));
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd) {
            onAdd();
        }
    });
    row->addWidget(m_add);
    column->addLayout(row);
    if (!photos.isEmpty()) {
        // The badge shows either way; without a remove action it does nothing.
        const std::function<void(QString)> remove = onRemove ? onRemove : [](QString) {};
        column->addWidget(photoStrip(photos, 78, 14, true, 5, remove, false, this));
    }
}

QString MobileEvidencePhotoPanel::summary() const { return m_summary->text(); }

QList<MobilePhotoThumbnail *> MobileEvidencePhotoPanel::thumbnails() const { return thumbnailsOf(this); }

MobileInlineSaveMessage::MobileInlineSaveMessage(QString message, QWidget *parent)
    : PanelFrame(site::PanelDecoration{QColor::fromRgba(siteRole::inlineErrorFill),
                                       QColor::fromRgba(siteRole::inlineErrorBorder), 14},
                 parent) {
    setObjectName(QStringLiteral("mobileInlineSaveMessage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->addWidget(mobileSymbol(QStringLiteral("error"), QColor::fromRgba(siteRole::inlineErrorIcon), 20), 0,
                   Qt::AlignTop);
    m_text = sizedLabel(message, 14, QFont::Bold, QStringLiteral("primary"));
    row->addWidget(m_text, 1);
}

QString MobileInlineSaveMessage::message() const { return m_text->text(); }

Pill *mobileMiniChip(const QString &text, const QColor &colour) {
    auto *pill =
        new Pill(text, site::withOpacity(colour, 0.12), site::withOpacity(colour, 0.32), colour, 11, QFont::Black);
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
    valueLabel->setTextFormat(Qt::PlainText);
    // The line height travels as a property for the style; QLabel keeps the font's own spacing.
    valueLabel->setProperty("lineHeight", lineHeight);
    column->addWidget(valueLabel);
    return panel;
}

} // namespace

PanelFrame *mobileRecordDetailBlock(const QString &label, const QString &value) {
    return labelledBlock(label, QColor::fromRgba(siteRole::recordLabel), value, 14, QFont::Normal, 1.45);
}

PanelFrame *mobileDetailBlock(const QString &label, const QString &value) {
    return labelledBlock(label, std::nullopt, value, 16, QFont::Bold, 1.25);
}

QCoro::Task<std::optional<QString>> askMobileText(QWidget *context, QString title, QString fieldLabel,
                                                  QString placeholder, QString acceptText, QString objectName) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, title, 380);
    dialog->setObjectName(objectName);
    dialog->content()->addWidget(mobileFieldLabel(fieldLabel));
    auto *field = new QLineEdit;
    field->setObjectName(objectName + QStringLiteral("Field"));
    field->setPlaceholderText(placeholder);
    dialog->content()->addWidget(field);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, acceptText);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    DialogResult finished(dialog);
    dialog->open();
    field->setFocus();
    const int answer = co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    const QString text = field->text().trimmed();
    dialog->deleteLater();
    if (answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return text;
}

} // namespace pellorin
