/*
 * Edits a daily site diary entry as a form and shows a stored one as a card. Both walk
 * records::dailyDiaryPrompts() in order and look answers up by the prompt's key, so the prompt
 * list alone decides which questions appear and in what sequence. In the form, the date and photos
 * are written to m_draft as soon as they are picked, while typed answers stay in the text fields
 * until draft() merges them in. The card is built once from a record and passes edit and delete
 * clicks to the callbacks it was given.
 */
#include "features/project_records/presentation/daily_diary_dialog.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/portal_palette.h"
#include "core/theme/series_palette.h"
#include "core/values/count_text.h"
#include "core/values/en_gb_format.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

// Passes the picker's task straight on without being a coroutine itself. Dates from 1 January 2020
// to 1 January 2045 are offered.
QCoro::Task<std::optional<QDate>> pickRecordDate(QWidget *context, QDate initialDate) {
    return showPellorinDatePicker(context, initialDate, QDate(2020, 1, 1), QDate(2045, 1, 1));
}

// Builds the form top to bottom from the draft. The date label and the photo button start without
// text and get it from refresh() at the end, which needs both to exist.
DailyDiaryDialog::DailyDiaryDialog(records::DailyDiaryDraft draft, Pickers pickers, QWidget *parent)
    : QWidget(parent), m_draft(std::move(draft)), m_pickers(std::move(pickers)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    auto *reportName = new QLineEdit(m_draft.reportName);
    // Shown for information only: draft() does not read this field back, so the report name leaves
    // the form as it came in.
    reportName->setReadOnly(true);
    reportName->setObjectName(QStringLiteral("diary-report-name"));
    column->addWidget(roleLabel(QStringLiteral("Report name"), QStringLiteral("caption"), false));
    column->addWidget(reportName);

    // The whole row is one button with a layout inside. The icon and date labels do not handle
    // mouse presses, so a click on them still reaches the button.
    auto *dateRow = new QPushButton;
    dateRow->setObjectName(QStringLiteral("diary-date"));
    dateRow->setFlat(true);
    dateRow->setCursor(Qt::PointingHandCursor);
    auto *dateLayout = new QHBoxLayout(dateRow);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(u"calendar_today", palette().color(QPalette::WindowText), 20));
    auto *dateText = new QVBoxLayout;
    dateText->addWidget(headingLabel(QStringLiteral("Diary date")));
    m_dateLabel = new QLabel;
    dateText->addWidget(m_dateLabel);
    dateLayout->addWidget(icon);
    dateLayout->addLayout(dateText, 1);
    // A QPushButton works out its size from its own text and icon and ignores a layout placed in
    // it, so without this height the two text lines would be squeezed.
    dateRow->setMinimumHeight(56);
    connect(dateRow, &QPushButton::clicked, this,
            [this] { async::detach(chooseDate(), QCoreApplication::instance(), lcRecords); });
    column->addWidget(dateRow);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    const QList<records::DailyDiaryPrompt> &prompts = records::dailyDiaryPrompts();
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        // The index starts at 0 and the shown number at 1, so the first question reads "1. " and
        // its text.
        column->addWidget(roleLabel(QString::number(i + 1) + QStringLiteral(". ") + prompts[i].question,
                                    QStringLiteral("caption"), false));
        auto *field = new QPlainTextEdit(m_draft.answers.value(prompts[i].key));
        field->setObjectName(QStringLiteral("diary-answer-") + prompts[i].key);
        // Tab moves on to the next field instead of putting a tab character into the answer.
        field->setTabChangesFocus(true);
        const int line = field->fontMetrics().lineSpacing();
        // The field can grow from one text line to three, with 18 pixels added to both limits. At
        // a line spacing of 16 that is 34 to 66 pixels; longer answers scroll.
        field->setMinimumHeight(line + 18);
        field->setMaximumHeight(3 * line + 18);
        column->addWidget(field);
        // Fields are added in prompt order, so m_fields[i] belongs to prompts[i]; draft() relies
        // on that pairing.
        m_fields.append(field);
    }

    m_photoButton = new PellorinButton(PellorinButton::Kind::outlined, QString(), QStringLiteral("add_a_photo"));
    m_photoButton->setObjectName(QStringLiteral("diary-photos"));
    connect(m_photoButton, &QPushButton::clicked, this,
            [this] { async::detach(addPhotos(), QCoreApplication::instance(), lcRecords); });
    column->addWidget(m_photoButton, 0, Qt::AlignLeft);
    refresh();
}

// Starts from a copy of m_draft, which already has the picked date and photos, and lays the
// current field texts over its answers. A cleared field overwrites the old answer with an empty
// text, while answers under keys outside the prompt list are carried through unchanged. m_draft
// itself is not touched, so this can be called repeatedly.
records::DailyDiaryDraft DailyDiaryDialog::draft() const {
    records::DailyDiaryDraft draft = m_draft;
    const QList<records::DailyDiaryPrompt> &prompts = records::dailyDiaryPrompts();
    for (qsizetype i = 0; i < prompts.size() && i < m_fields.size(); ++i) {
        draft.answers.insert(prompts[i].key, m_fields[i]->toPlainText());
    }
    return draft;
}

QString DailyDiaryDialog::diaryDateText() const { return formatDatePattern(m_draft.diaryDate, u"EEEE dd MMMM yyyy"); }

// The 10 is fixed text that continues the numbering of the questions and is not computed from the
// prompt list, so it needs changing by hand when the number of prompts changes. The count includes
// photos the draft already had when the form was opened.
QString DailyDiaryDialog::photoButtonText() const {
    const qsizetype count = m_draft.photos.size();
    if (count == 0) {
        return QStringLiteral("10. Add photos / evidence");
    }
    return QStringLiteral("10. ") + countText(count, QStringLiteral("photo"), QStringLiteral("photos")) +
           QStringLiteral(" selected");
}

// Call after a change to the draft's date or photos; the answer fields are left alone, so typed
// text survives.
void DailyDiaryDialog::refresh() {
    m_dateLabel->setText(diaryDateText());
    m_photoButton->setText(photoButtonText());
}

QCoro::Task<> DailyDiaryDialog::chooseDate() {
    // The form may be destroyed while the picker is open, so after the await the members are
    // reached only through this pointer.
    QPointer<DailyDiaryDialog> self(this);
    const std::optional<QDate> picked = co_await m_pickers.date(this, m_draft.diaryDate);
    if (!self || !picked) {
        co_return;
    }
    self->m_draft.diaryDate = *picked;
    self->refresh();
}

QCoro::Task<> DailyDiaryDialog::addPhotos() {
    QPointer<DailyDiaryDialog> self(this);
    // The picker is copied into the coroutine before the call. The form's own function object
    // would go away with the form, while this copy lives as long as the coroutine that is waiting
    // on it. Without a photo picker of its own the form falls back to the site photo picker.
    const auto pick = m_pickers.photos ? m_pickers.photos
                                       : std::function<QCoro::Task<QStringList>(QWidget *)>(
                                             [](QWidget *where) { return pickSitePhotoDataUrls(where, true); });
    const QStringList added = co_await pick(this);
    if (!self || added.isEmpty()) {
        co_return;
    }
    // New photos are added to the earlier ones: two photos and then a pick of three make five.
    // Picking nothing returned above and leaves the list as it is.
    self->m_draft.photos.append(added);
    self->refresh();
}

// Hosts the form in a dialog frame that supplies the cancel and save buttons; the form has none of
// its own.
QCoro::Task<std::optional<records::DailyDiaryDraft>> showDailyDiaryEntryDialog(QWidget *context,
                                                                               records::DailyDiaryDraft draft) {
    auto *dialog = new DialogFrame(context, QStringLiteral("Edit Daily Site Diary entry"), 680);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *body = new DailyDiaryDialog(std::move(draft), {}, dialog);
    dialog->content()->addWidget(body);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save entry"), QStringLiteral("save"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Every result other than an accept gives no draft, so edits made in the form are dropped.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return body->draft();
}

} // namespace pellorin::project_records

namespace pellorin::project_records {

// Lays out the reference badge beside a column with the heading, one row for each prompt and the
// photos, if there are any. The card does not follow later changes to the record; showing them
// takes a new card.
DailyDiaryDesktopCard::DailyDiaryDesktopCard(const ProjectActionItem &record,
                                             std::function<void(const ProjectActionItem &)> onEdit,
                                             std::function<void(const ProjectActionItem &)> onDelete, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("diary-card-") + record.id);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::items, space::items, space::items, space::items);
    row->setSpacing(space::items);
    row->addWidget(recordReferenceBadge(record), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(space::tight);
    auto *top = new QHBoxLayout;
    top->addWidget(headingLabel(QStringLiteral("Daily Site Diary")), 1);
    QToolButton *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Edit diary"));
    edit->setObjectName(QStringLiteral("diary-edit"));
    QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete diary"));
    remove->setObjectName(QStringLiteral("diary-delete"));
    // The record and the callback are captured by value, because the constructor's references may
    // no longer be valid when the click comes. With an empty callback the button is still shown
    // but does nothing.
    connect(edit, &QToolButton::clicked, this, [record, onEdit] {
        if (onEdit) {
            onEdit(record);
        }
    });
    connect(remove, &QToolButton::clicked, this, [record, onDelete] {
        if (onDelete) {
            onDelete(record);
        }
    });
    top->addWidget(edit);
    top->addWidget(remove);
    column->addLayout(top);

    const QMap<QString, QString> answers = records::dailyDiaryAnswers(record);
    const QList<records::DailyDiaryPrompt> &prompts = records::dailyDiaryPrompts();
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        auto *answerRow = new QHBoxLayout;
        auto *question = new QLabel(prompts[i].question);
        // One width for all questions makes the answers start at the same place in every row.
        question->setFixedWidth(230);
        question->setWordWrap(true);
        QPalette questionPalette = question->palette();
        questionPalette.setColor(QPalette::WindowText, seriesColour(SeriesHue::Charcoal));
        question->setPalette(questionPalette);
        // A missing key and an answer of only spaces both become empty here and are shown as
        // "Nothing recorded" in the slate colour, so a gap looks different from a real answer.
        const QString answer = answers.value(prompts[i].key).trimmed();
        auto *shown = new QLabel(answer.isEmpty() ? QStringLiteral("Nothing recorded") : answer);
        shown->setWordWrap(true);
        QPalette answerPalette = shown->palette();
        answerPalette.setColor(QPalette::WindowText, answer.isEmpty() ? seriesColour(SeriesHue::Slate)
                                                                      : QColor::fromRgba(reviewpalette::ink));
        shown->setPalette(answerPalette);
        answerRow->addWidget(question, 0, Qt::AlignTop);
        answerRow->addWidget(shown, 1);
        column->addLayout(answerRow);
        // Kept in prompt order for shownAnswers().
        m_answers.append(shown);
        // Lines go between rows and not after the last one: three prompts get two lines.
        if (i + 1 < prompts.size()) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            column->addWidget(line);
        }
    }
    if (!record.photoUrls.isEmpty()) {
        column->addWidget(
            new QLabel(QStringLiteral("Photo evidence \u00b7 ") + QString::number(record.photoUrls.size())));
        column->addWidget(new ActionPhotoStrip(record.photoUrls, int(record.photoUrls.size())));
    }
    row->addLayout(column, 1);
}

// Reads the labels and not the record, so an empty answer appears here as "Nothing recorded".
QStringList DailyDiaryDesktopCard::shownAnswers() const {
    QStringList shown;
    for (const QLabel *label : m_answers) {
        shown << label->text();
    }
    return shown;
}

// Draws the card's background and border in place of QFrame's own painting, which is not called.
void DailyDiaryDesktopCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PortalTheme::divider(this), 1));
    painter.setBrush(PortalTheme::softSurface(this));
    // The one-pixel pen is centred on the outline, so half a pixel of inset keeps it inside the
    // widget. At a width of 200 the outline runs from 0.5 to 199.5 and the stroke covers 0 to 200
    // exactly; without the inset its outer half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace pellorin::project_records
