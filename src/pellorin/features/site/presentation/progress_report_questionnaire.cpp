/*
 * Builds the form that turns a gathered report pack into an edited copy, and opens it in a bottom
 * sheet. The constructor lays out the sections and files the text controls and chips under their
 * visible labels, which later lookups use as keys. Typed text stays in the controls until
 * answers() collects it, while the period and chip flags change in m_answers as the user picks and
 * toggles, with showPeriod() bringing the buttons up to date. confirm() joins the two into the
 * pack it emits; the sheet function stores that pack, closes the sheet and hands it to the
 * awaiting caller.
 */
#include "features/site/presentation/progress_report_questionnaire.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/values/en_gb_format.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_sheet.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::site {

namespace {

// Two-digit year for the narrow date buttons: 14 June 2026 reads 14/06/26. The report reference
// uses its own four-digit pattern in pickDate().
QString questionnaireDay(const QDate &date) { return formatDatePattern(date, u"dd/MM/yy"); }

} // namespace

QuestionnaireServices QuestionnaireServices::standard() {
    QuestionnaireServices services;
    services.pickDate = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

// The answers are read from m_pack, not from the parameter, which has already been moved from by
// then. This relies on m_pack being declared before m_answers in the class, since members are
// initialised in declaration order.
MobileProgressReportQuestionnaire::MobileProgressReportQuestionnaire(reports::ProgressReportPack pack,
                                                                     QuestionnaireServices services, QWidget *parent)
    : QWidget(parent), m_pack(std::move(pack)), m_services(std::move(services)),
      m_answers(reports::progress_report_sheet_rules::questionnaireAnswersOf(m_pack)) {
    setObjectName(QStringLiteral("mobileProgressReportQuestionnaire"));
    // The two services are filled in separately, so a caller may set just the clock or just the
    // picker and leave the other empty.
    const QuestionnaireServices standard = QuestionnaireServices::standard();
    if (!m_services.pickDate) {
        m_services.pickDate = standard.pickDate;
    }
    if (!m_services.now) {
        m_services.now = standard.now;
    }
    auto *selector = selectAllOnFocus(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(roleLabel(QStringLiteral("Check the details, choose the contents, then preview your report."),
                                QStringLiteral("muted")));

    // The label does three jobs: caption, object name and the key that field() searches by.
    // Rewording one here means rewording it in answers() and pickDate() too, as they use the
    // looked-up pointer directly.
    const auto line = [&](QVBoxLayout *into, const QString &label, const QString &hint, const QString &text) {
        auto *edit = new QLineEdit(text);
        edit->setObjectName(label);
        edit->setPlaceholderText(hint);
        edit->installEventFilter(selector);
        into->addWidget(captionedControl(label, edit));
        m_fields.append({label, edit});
        return edit;
    };
    const auto area = [&](QVBoxLayout *into, const QString &label, const QString &hint, const QString &text,
                          int leastLines, int mostLines) {
        auto *edit = new QPlainTextEdit(text);
        edit->setObjectName(label);
        edit->setPlaceholderText(hint);
        // Tab moves on to the next control instead of typing a tab character into the notes.
        edit->setTabChangesFocus(true);
        // Heights follow the font, so the limits hold in text lines rather than pixels. With a
        // line spacing of 16 and a frame of 1, the 3 to 5 line notes box may be 58 to 90 pixels
        // high: 16 * 3 + 2 + 8 and 16 * 5 + 2 + 8.
        const int height = edit->fontMetrics().lineSpacing();
        edit->setMinimumHeight(height * leastLines + 2 * edit->frameWidth() + 8);
        edit->setMaximumHeight(height * mostLines + 2 * edit->frameWidth() + 8);
        edit->installEventFilter(selector);
        into->addWidget(captionedControl(label, edit));
        m_areas.append({label, edit});
    };
    // Returns the section's inner layout, so rows added later land under their own heading while
    // the sections keep the wider spacing of the outer column.
    const auto section = [&](const QString &title) {
        column->addWidget(headingLabel(title));
        auto *body = new QVBoxLayout;
        body->setSpacing(space::related);
        column->addLayout(body);
        return body;
    };

    QVBoxLayout *details = section(QStringLiteral("Report details"));
    QLineEdit *reference =
        line(details, QStringLiteral("Report reference"), QStringLiteral("PR - DD/MM/YYYY"), m_pack.reportReference);
    line(details, QStringLiteral("Issue status"), QStringLiteral("Draft, Issued or Rev A"), m_pack.revision);
    line(details, QStringLiteral("Prepared by"), QStringLiteral("Your company or name"), m_pack.preparedBy);
    line(details, QStringLiteral("Client / issued to"), QStringLiteral("Client, EA, PM or contractor representative"),
         m_pack.clientName);

    QVBoxLayout *period = section(QStringLiteral("Report period"));
    auto *dates = new QHBoxLayout;
    dates->setSpacing(space::related);
    // Both date buttons start without text; the showPeriod() call at the end of the constructor
    // writes it.
    m_from = outlinedButton(QString(), QStringLiteral("calendar_today"));
    m_from->setObjectName(QStringLiteral("questionnaireFrom"));
    m_to = outlinedButton(QString(), QStringLiteral("calendar_today"));
    m_to->setObjectName(QStringLiteral("questionnaireTo"));
    dates->addWidget(m_from, 1);
    dates->addWidget(m_to, 1);
    period->addLayout(dates);

    QVBoxLayout *records = section(QStringLiteral("Additional project records"));
    line(records, QStringLiteral("Health and Safety"), QStringLiteral("Visit date, score and any incidents"),
         m_answers.choices.healthSafetyScore);
    line(records, QStringLiteral("Visit dates on site"), QStringLiteral("Example: 10/06/2026, 14/06/2026"),
         m_answers.choices.siteVisitDates);
    area(records, QStringLiteral("Other project records / client notes"),
         QStringLiteral("Instructions, attendances or records for this period"),
         m_answers.choices.additionalProjectNotes, 3, 5);

    const auto chipRow = [&](QVBoxLayout *into, const auto &chips) {
        auto *row = new QWidget;
        auto *flow = new FlowLayout(row, space::related);
        for (const reports::ProgressReportChip &chip : chips) {
            const QString label = QString::fromUtf8(chip.label);
            PellorinButton *button = outlinedButton(label);
            button->setObjectName(QStringLiteral("questionnaireChip"));
            // The label is captured by value because the click comes long after this loop's
            // variable has gone. The same text must be one that progressReportChipFlag() knows, or
            // the click changes nothing.
            connect(button, &QPushButton::clicked, this, [this, label] { toggle(label); });
            m_chips.append({label, button});
            flow->addWidget(button);
        }
        into->addWidget(row);
    };
    chipRow(section(QStringLiteral("Report contents")), reports::progressReportContentChips);
    chipRow(section(QStringLiteral("Supporting Reports")), reports::progressReportSuppliedChips);

    area(section(QStringLiteral("Client progress summary")), QStringLiteral("Executive summary"),
         QStringLiteral("Summarise progress, current position, risks, weather, "
                        "actions and next steps"),
         m_pack.summary, 4, 8);

    m_confirm =
        siteActionButton(QStringLiteral("Preview Report PDF"), QStringLiteral("picture_as_pdf"), [this] { confirm(); });
    m_confirm->setObjectName(QStringLiteral("questionnairePreview"));
    column->addWidget(m_confirm);

    // Every change the field reports counts as the user's, the selection made on
    // focus included.
    const auto edited = [this] {
        if (!m_settingReference) {
            m_referenceEdited = true;
        }
    };
    // Connected only now, with the pack's reference already in the field, so that filling the form
    // does not count as an edit. Once the flag is set, no later step clears it.
    connect(reference, &QLineEdit::textChanged, this, edited);
    connect(reference, &QLineEdit::selectionChanged, this, edited);
    connect(reference, &QLineEdit::cursorPositionChanged, this, edited);

    // The click handlers below copy this helper, since it is a local of the constructor and they
    // outlive it.
    const auto start = [this](QCoro::Task<> task) {
        async::detach(std::move(task), QCoreApplication::instance(), lcSite);
    };
    connect(m_from, &QPushButton::clicked, this, [this, start] { start(pickDate(true)); });
    connect(m_to, &QPushButton::clicked, this, [this, start] { start(pickDate(false)); });
    // Has to come after the chips and both date buttons exist, as it writes to all of them.
    showPeriod();
}

// A linear search by exact, case-sensitive label; null when the label is not a single-line field.
// The multi-line texts are kept apart and found through area().
QLineEdit *MobileProgressReportQuestionnaire::field(const QString &label) const {
    for (const auto &[name, edit] : m_fields) {
        if (name == label) {
            return edit;
        }
    }
    return nullptr;
}

QPlainTextEdit *MobileProgressReportQuestionnaire::area(const QString &label) const {
    for (const auto &[name, edit] : m_areas) {
        if (name == label) {
            return edit;
        }
    }
    return nullptr;
}

PellorinButton *MobileProgressReportQuestionnaire::chip(const QString &label) const {
    for (const auto &[name, button] : m_chips) {
        if (name == label) {
            return button;
        }
    }
    return nullptr;
}

// Starts from a copy of m_answers for the period and flags, then overwrites the texts with what
// the controls hold now. m_answers itself keeps the texts the pack came with, so read typed text
// through this method and not from the member.
reports::progress_report_sheet_rules::QuestionnaireAnswers MobileProgressReportQuestionnaire::answers() const {
    reports::progress_report_sheet_rules::QuestionnaireAnswers answers = m_answers;
    answers.choices.reportReference = field(QStringLiteral("Report reference"))->text();
    answers.choices.issueStatus = field(QStringLiteral("Issue status"))->text();
    answers.choices.preparedBy = field(QStringLiteral("Prepared by"))->text();
    answers.choices.clientName = field(QStringLiteral("Client / issued to"))->text();
    answers.choices.healthSafetyScore = field(QStringLiteral("Health and Safety"))->text();
    answers.choices.siteVisitDates = field(QStringLiteral("Visit dates on site"))->text();
    answers.choices.additionalProjectNotes =
        area(QStringLiteral("Other project records / client notes"))->toPlainText();
    answers.summary = area(QStringLiteral("Executive summary"))->toPlainText();
    return answers;
}

// Brings the date buttons and chips in line with m_answers. Code that changes the period or a flag
// must call it, because the buttons hold no state of their own.
void MobileProgressReportQuestionnaire::showPeriod() {
    m_from->setText(QStringLiteral("From ") + questionnaireDay(m_answers.choices.period.start));
    m_to->setText(QStringLiteral("To ") + questionnaireDay(m_answers.choices.period.end));
    for (const auto &[label, button] : m_chips) {
        // The lookup gives a pointer to a bool member of the choices, so one loop serves all the
        // chips without a branch per label.
        const bool on = m_answers.choices.*reports::progressReportChipFlag(label);
        button->setSymbol(on ? QStringLiteral("check") : QStringLiteral("add"));
        // Says the state in words for assistive technology, which cannot tell a tick from a plus.
        button->setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    }
}

void MobileProgressReportQuestionnaire::toggle(const QString &label) {
    // An unknown label gives a null member pointer and is ignored.
    bool reports::ProgressReportChoices::*flag = reports::progressReportChipFlag(label);
    if (flag) {
        m_answers.choices.*flag = !(m_answers.choices.*flag);
        showPeriod();
    }
}

// Asks for one end of the period and moves the other end along if the two would cross, so a
// successful pick leaves start <= end. A cancelled picker changes nothing.
QCoro::Task<> MobileProgressReportQuestionnaire::pickDate(bool from) {
    const QPointer<MobileProgressReportQuestionnaire> self(this);
    const QDate initial = from ? m_answers.choices.period.start : m_answers.choices.period.end;
    // A local copy lives in the coroutine frame, so the function object stays alive while the
    // picker is open even if the form, and m_services with it, is destroyed.
    auto pick = m_services.pickDate;
    const std::optional<QDate> picked = co_await pick(this, initial, QDate(2020, 1, 1), QDate(2035, 1, 1));
    // The form may have been closed during the wait, so self is tested first and the code after
    // this point reaches members through it.
    if (!self || !picked || !picked->isValid()) {
        co_return;
    }
    reports::progress_report_sheet_rules::QuestionnaireAnswers &answers = self->m_answers;
    if (from) {
        answers.choices.period.start = *picked;
        // With a period of 10 to 14 June, picking 20 June as the start moves the end to 20 June as
        // well; picking 12 June leaves the end at 14 June.
        answers.choices.period.end = std::max(answers.choices.period.end, answers.choices.period.start);
    } else {
        answers.choices.period.end = *picked;
        // The mirror case: with 10 to 14 June, an end of 5 June pulls the start back to 5 June.
        answers.choices.period.start = std::min(answers.choices.period.start, answers.choices.period.end);
        if (!self->m_referenceEdited) {
            // setText() fires the field's change signals at once, and the flag keeps them from
            // being taken for the user's typing. Without it the first automatic reference would be
            // the last, as m_referenceEdited would then block later ones.
            self->m_settingReference = true;
            self->field(QStringLiteral("Report reference"))
                ->setText(QStringLiteral("PR - ") + formatDatePattern(answers.choices.period.end, u"dd/MM/yyyy"));
            self->m_settingReference = false;
        }
    }
    self->showPeriod();
}

void MobileProgressReportQuestionnaire::confirm() {
    // pickDate() keeps the dates in order, so this catches a pack that arrived with its period
    // reversed and was not repicked. A one-day period passes.
    if (m_answers.choices.period.end < m_answers.choices.period.start) {
        showTransientMessage(this, QStringLiteral("Report end date must be after the start date."));
        return;
    }
    // The clock is read at the moment of confirming, not when the form was opened.
    Q_EMIT confirmed(reports::progress_report_sheet_rules::answeredPack(m_pack, answers(), m_services.now()));
}

QCoro::Task<std::optional<reports::ProgressReportPack>>
showMobileProgressReportQuestionnaire(QWidget *parent, reports::ProgressReportPack pack,
                                      std::optional<QuestionnaireServices> services) {
    // Without services an empty set is passed, and the form's constructor fills in the standard
    // ones.
    auto *form = new MobileProgressReportQuestionnaire(std::move(pack), services.value_or(QuestionnaireServices()));
    auto *sheet = new MobileBottomSheetShell(parent, QStringLiteral("picture_as_pdf"), siteColour(siteRole::accent),
                                             QStringLiteral("Progress Report"), form);
    sheet->setObjectName(QStringLiteral("mobileProgressReportQuestionnaire"));
    sheet->setMaximumHeightShare(0.94);
    // Shared between this coroutine and the signal handler. It stays empty unless the form
    // confirms, which is how a dismissed sheet comes back as none; the handler stores the pack
    // before accept() so it is there when the wait ends.
    auto answered = std::make_shared<std::optional<reports::ProgressReportPack>>();
    QObject::connect(form, &MobileProgressReportQuestionnaire::confirmed, sheet,
                     [sheet, answered](reports::ProgressReportPack edited) {
                         *answered = std::move(edited);
                         sheet->accept();
                     });
    co_await openMobileSheet(sheet);
    co_return *answered;
}

} // namespace pellorin::site
