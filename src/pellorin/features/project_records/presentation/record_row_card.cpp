/*
 * Builds the register row for a single record, and the strip of photo thumbnails inside it,
 * entirely in the two constructors. The row copies its record and works out a lateness colour
 * first, because the date label and the later painting both read it. Content is then laid out from
 * left to right, and site surveys leave the constructor early with a shorter right-hand column.
 * Button clicks and status choices go out through the caller's callbacks with the stored copy of
 * the record, and nothing here alters that copy, so a changed record needs a new card.
 */
#include "features/project_records/presentation/record_row_card.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/portal_palette.h"
#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "core/values/count_text.h"
#include "core/values/en_gb_format.h"
#include "core/values/money_forms.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_text.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/picture_button.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

constexpr QRgb overdueRed = statusToneRgb(StatusTone::Danger);
// Besides lateness, this amber colours the client response journal and the client items, so
// changing it recolours those as well.
constexpr QRgb dueSoonAmber = statusToneRgb(StatusTone::Warning);

// The size is relative to the label's default font and never falls below 6 points. The floor also
// covers a font sized in pixels, for which pointSizeF() returns -1: with a delta of 3 the sum is
// 2, and 6 is used.
QLabel *boldLabel(const QString &text, int pointDelta = 0) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + pointDelta));
    label->setFont(font);
    return label;
}

// Counts entries by their form alone, without decoding them, so the result can be higher than the
// number of thumbnails a strip shows.
qsizetype inlineImageCount(const QStringList &photos) {
    return std::count_if(photos.cbegin(), photos.cend(), records::isInlineImage);
}

double recordCostImpact(const ProjectActionItem &record) {
    return record.costImpact.isInteger() ? double(record.costImpact.toInteger()) : record.costImpact.toDouble();
}

} // namespace

ActionPhotoStrip::ActionPhotoStrip(const QStringList &photos, int maxCount, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("action-photo-strip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::related, space::related, space::related, space::related);
    row->setSpacing(space::related);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"photo_library", QColor::fromRgba(reviewpalette::muted), 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *thumbs = new QWidget;
    auto *flow = new FlowLayout(thumbs, 8);
    flow->setContentsMargins(insets::flush);
    row->addWidget(thumbs, 1);
    constexpr QSize tile(92, 58);
    for (const QString &photo : photos) {
        // The limit is tested before decoding, so photos past the last thumbnail cost no image
        // work. It counts thumbnails made, not entries visited: skipped entries do not use it up.
        if (m_shown.size() >= maxCount) {
            break;
        }
        // Entries that are not inline images never reach the decoder and are skipped in the same
        // way as those it turns down.
        const std::optional<QByteArray> bytes =
            records::isInlineImage(photo) ? records::safeInlineImageBytes(photo) : std::nullopt;
        if (!bytes) {
            continue; // an undecodable photo takes no place and no number
        }
        // Scaling by expanding makes the picture cover the whole tile, with the excess on one axis
        // only. A 400 x 400 photo becomes 92 x 92, and the crop below then starts at y = (92 - 58)
        // / 2 = 17, keeping the middle 58 rows.
        const QImage image =
            QImage::fromData(*bytes).scaled(tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The number comes from the list size before this photo is appended, so numbering has no
        // gaps: if the first entry is skipped, the second one is "Photo 1".
        const QString label = QStringLiteral("Photo ") + QString::number(m_shown.size() + 1);
        const QPixmap cropped = QPixmap::fromImage(image.copy(
            (image.width() - tile.width()) / 2, (image.height() - tile.height()) / 2, tile.width(), tile.height()));
        auto *thumb = new PictureButton(cropped, tile);
        thumb->setObjectName(QStringLiteral("photo-strip-thumbnail"));
        thumb->setToolTip(label);
        auto *badge = new QLabel(thumb);
        badge->setPixmap(materialPixmap(u"open_in_full", QColor::fromRgba(overlaypalette::onColour), 14));
        // The badge and the caption are plain children of the thumbnail with no layout, so they
        // are placed by hand. Here x = 92 - 18 = 74, which leaves 4 pixels to the right of the 14
        // pixel icon, matching the 4 above it.
        badge->move(tile.width() - 18, 4);
        auto *caption = new QLabel(label, thumb);
        caption->setObjectName(QStringLiteral("photo-strip-label"));
        caption->setProperty("badge", QStringLiteral("photo-label"));
        caption->move(4, tile.height() - caption->sizeHint().height() - 2);
        m_shown.append(photo);
        m_labels.append(label);
        // The click handler outlives this pass of the loop, so it captures its own QByteArray.
        // Implicit sharing means the image data itself is not duplicated.
        const QByteArray shownBytes = *bytes;
        connect(thumb, &QAbstractButton::clicked, this, [this, shownBytes, label] {
            async::detach(showActionImagePreview(this, shownBytes, label), QCoreApplication::instance(), lcRecords);
        });
        flow->addWidget(thumb);
    }
    setVisible(!m_shown.isEmpty());
}

// The callbacks are captured by value in the handlers below, so the caller's RecordRowCommands
// need not outlive this call. Widgets are created without a parent and gain one when their layout
// is attached to the card.
ActionRowCard::ActionRowCard(const ProjectActionItem &record, const QString &dateFormat, RecordRowCommands commands,
                             QWidget *parent)
    : QFrame(parent), m_record(record) {
    setObjectName(QStringLiteral("record-row-") + record.id);
    const bool weather = record.category == QLatin1String("Weather");
    const bool survey = record.category == QLatin1String("Site survey");
    const QString rag = records::normalisedRag(record.priority);
    // Overdue is tested first and wins over due soon. The colour stays invalid when neither
    // applies, and that is what the date label and paintEvent test. It is set only here, so a card
    // left open keeps the colour it was built with.
    if (!weather && record.isOverdue()) {
        m_lateness = QColor(overdueRed);
    } else if (!weather && record.isDueSoon()) {
        m_lateness = QColor(dueSoonAmber);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(recordReferenceBadge(record), 0, Qt::AlignTop);

    auto *main = new QVBoxLayout;
    main->setSpacing(space::tight);
    main->addWidget(recordCategoryPill(record.category), 0, Qt::AlignLeft);
    auto *title = boldLabel(record.title, 3);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("record-title"));
    main->addWidget(title);
    // The text check has to come before the dereference in the next line.
    if (records::hasText(record.details)) {
        auto *details = new QLabel(*record.details);
        details->setWordWrap(true);
        // Caps the label at two lines plus 2 pixels, for example 34 pixels at a line spacing of
        // 16; longer text is cut off without an ellipsis.
        details->setMaximumHeight(details->fontMetrics().lineSpacing() * 2 + 2);
        main->addWidget(details);
    }
    if (!survey && records::hasClientActionResponse(record)) {
        auto *box = new TintedBox(QColor(dueSoonAmber), 0.08, 0.28, 8);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(space::related, space::related, space::related, space::related);
        auto *journal = new QLabel(records::formatActionJournal(record));
        journal->setObjectName(QStringLiteral("record-journal"));
        journal->setWordWrap(true);
        journal->setMaximumHeight(journal->fontMetrics().lineSpacing() * 4 + 2);
        boxLayout->addWidget(journal);
        main->addWidget(box);
    }
    auto *metaHost = new QWidget;
    auto *meta = new FlowLayout(metaHost, 12);
    meta->addWidget(recordMetaItem(QStringLiteral("person"), QStringLiteral("Owner"),
                                   records::fallbackText(record.ownerName, QStringLiteral("Unassigned")),
                                   statusToneColour(StatusTone::Info)));
    if (!survey) {
        meta->addWidget(recordMetaItem(QStringLiteral("shield"), QStringLiteral("Risk"), record.riskAllocation,
                                       seriesColour(records::riskHue(record.riskAllocation))));
        meta->addWidget(recordMetaItem(QStringLiteral("flag"), QStringLiteral("RAG"), rag,
                                       statusToneColour(records::ragTone(record.priority))));
        // This item and the next one are independent, so a record can show two "Client" entries:
        // that a response is required, and the status of the one given.
        if (record.requiresClientResponse) {
            meta->addWidget(recordMetaItem(QStringLiteral("forum"), QStringLiteral("Client"),
                                           QStringLiteral("Response required"), QColor(dueSoonAmber)));
        }
        if (records::hasClientActionResponse(record)) {
            meta->addWidget(recordMetaItem(QStringLiteral("forum"), QStringLiteral("Client"), record.clientStatus,
                                           QColor(dueSoonAmber)));
        }
    }
    main->addWidget(metaHost);
    row->addLayout(main, 1);

    const qsizetype images = inlineImageCount(record.photoUrls);
    if (images > 0) {
        auto *evidence = new QWidget;
        evidence->setObjectName(QStringLiteral("record-evidence"));
        // The width follows the number of inline images. Three or more need no further room,
        // because the strip below stops at two thumbnails, while the count under it still gives
        // the full number.
        evidence->setFixedWidth(images == 1 ? 134 : 236);
        auto *column = new QVBoxLayout(evidence);
        column->setContentsMargins(insets::flush);
        column->addWidget(boldLabel(QStringLiteral("Evidence")));
        column->addWidget(new ActionPhotoStrip(record.photoUrls, 2));
        auto *count = new QLabel(countText(images, QStringLiteral("photo"), QStringLiteral("photos")) +
                                 QStringLiteral(" attached"));
        count->setObjectName(QStringLiteral("record-photo-count"));
        column->addWidget(count);
        column->addStretch(1);
        row->addWidget(evidence);
    }

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    row->addWidget(divider);

    // Built ahead of the survey branch because both kinds of card use it. Each path has to add it
    // to the right-hand column, otherwise its buttons would never appear.
    auto *commandsRow = new QHBoxLayout;
    commandsRow->addStretch(1);
    auto *edit = textButton(QStringLiteral("Edit record"), QStringLiteral("edit"));
    edit->setObjectName(QStringLiteral("record-edit"));
    // Passes the card's own copy, since the constructor's reference may be gone by the time of a
    // click. The test matters because calling an empty std::function throws; the other two
    // commands are guarded likewise.
    connect(edit, &QPushButton::clicked, this, [this, commands] {
        if (commands.edit) {
            commands.edit(m_record);
        }
    });
    QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete this record"));
    remove->setObjectName(QStringLiteral("record-delete"));
    connect(remove, &QToolButton::clicked, this, [this, commands] {
        if (commands.remove) {
            commands.remove(m_record);
        }
    });
    commandsRow->addWidget(edit);
    commandsRow->addWidget(remove);

    auto *right = new QWidget;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(insets::flush);
    // Surveys end here, so anything added further down, such as the date, status and figures, does
    // not appear on their cards.
    if (survey) {
        right->setFixedWidth(150);
        rightColumn->addStretch(1);
        rightColumn->addLayout(commandsRow);
        row->addWidget(right);
        return;
    }
    right->setFixedWidth(330);
    auto *dateRow = new QHBoxLayout;
    auto *dateColumn = new QVBoxLayout;
    dateColumn->addWidget(new QLabel(weather ? QStringLiteral("Record date") : QStringLiteral("Due date")));
    QString dateText = records::actionRecordDateText(record, dateFormat);
    // Three days overdue, for instance, appends " (3d late)" to the formatted date.
    if (record.isOverdue()) {
        dateText += QStringLiteral(" (") + QString::number(record.daysOverdue()) + QStringLiteral("d late)");
    }
    auto *date = boldLabel(dateText);
    date->setObjectName(QStringLiteral("record-date"));
    if (m_lateness.isValid()) {
        QPalette palette = date->palette();
        palette.setColor(QPalette::WindowText, m_lateness);
        date->setPalette(palette);
    }
    dateColumn->addWidget(date);
    dateRow->addLayout(dateColumn, 1);
    // The choice is only reported, together with the record as it was before; m_record keeps its
    // old status.
    auto *status = new ActionStatusSelectField(records::actionDisplayStatus(record), [this, commands](QString chosen) {
        if (commands.changeStatus) {
            commands.changeStatus(m_record, chosen);
        }
    });
    dateRow->addWidget(status);
    rightColumn->addLayout(dateRow);
    const double cost = recordCostImpact(record);
    // One positive figure is enough to show the whole line, zeros included: 5 days claimed and
    // nothing else reads "5d claimed / 0d agreed" followed by a zero amount.
    if (record.delayDaysClaimed > 0 || record.delayDaysAgreed > 0 || cost > 0) {
        auto *figures = new QLabel(QString::number(record.delayDaysClaimed) + QStringLiteral("d claimed / ") +
                                   QString::number(record.delayDaysAgreed) + QStringLiteral("d agreed \u2022 ") +
                                   formatMoneyGbp(cost));
        figures->setObjectName(QStringLiteral("record-figures"));
        rightColumn->addWidget(figures);
    }
    rightColumn->addStretch(1);
    rightColumn->addLayout(commandsRow);
    row->addWidget(right);
}

// Draws the whole card background itself and does not call QFrame's painting, so no frame style
// would show.
void ActionRowCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = PortalTheme::softSurface(this);
    // A late card is filled twice. The tint is only 6% opaque, so the ordinary surface goes down
    // first; without it the parent's background would show through.
    if (m_lateness.isValid()) {
        QColor tint = m_lateness;
        tint.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        fill = tint;
    }
    painter.setPen(QPen(PortalTheme::divider(this), 1));
    painter.setBrush(fill);
    // The half pixel inset centres the 1 pixel outline on whole pixels, keeping its straight edges
    // sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace pellorin::project_records
