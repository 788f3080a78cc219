/*
 * Builds the widgets of the reports page: the cards that start a report, the tab bar and the two
 * registers. Data comes in through setters and clicks go out as signals, so no report work is done
 * here. A register keeps what it was last given and remakes its whole column from that, while a
 * busy change only alters the row buttons already there. The card and the tab bar choose row or
 * column in resizeEvent and keep no flag for it: the layout's own direction is the state that
 * stacked() reads.
 */
#include "features/reports/presentation/project_reports_widgets.h"

#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/widgets/clear_layout.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace {

// Both limits are compared with a strict less-than, so a card exactly 760 wide keeps its row and
// one of 759 stacks.
constexpr int cardRowWidth = 760;
constexpr int tabRowWidth = 720;

// Sets the alpha on a copy and keeps the hue; it replaces any alpha the colour had. An alpha of
// 0x24 is 36 of 255, about 14 percent opaque.
QColor tint(const QColor &colour, int alpha) {
    QColor tinted = colour;
    tinted.setAlpha(alpha);
    return tinted;
}

// The icon of a report or register in its accent, on a tile of a light tint of it.
QLabel *reportTile(const QString &symbol, const QColor &accent) {
    // Made without a parent: the layout it is added to must adopt it, or nothing deletes it.
    auto *tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(materialIcon(symbol, accent, 24).pixmap(24, 24));
    // A child widget does not paint its palette's Window colour by default, so without this the
    // tint set below would not show.
    tile->setAutoFillBackground(true);
    QPalette palette = tile->palette();
    palette.setColor(QPalette::Window, tint(accent, 0x24));
    tile->setPalette(palette);
    return tile;
}

// A register's header: its icon, title and text, and on the right the count pill or a red message in
// its place.
QWidget *registerHeader(const QString &symbol, const QString &title, const QString &text, const QString &count,
                        const std::optional<QString> &failure) {
    // When failure is set, count is ignored, so a caller that reports a failure can pass an empty
    // string.
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(reportTile(symbol, QColor(PellorinTheme::accent)), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(roleLabel(title, QStringLiteral("section")));
    texts->addWidget(roleLabel(text, QStringLiteral("muted")));
    // The stretch of 1 gives the spare width to the texts, which pushes the pill or message to the
    // right edge.
    row->addLayout(texts, 1);
    if (failure) {
        auto *message = roleLabel(*failure, QStringLiteral("error"));
        message->setObjectName(QStringLiteral("registerFailure"));
        row->addWidget(message, 0, Qt::AlignTop);
    } else {
        auto *pill = new CountPill(count);
        pill->setObjectName(QStringLiteral("registerCount"));
        row->addWidget(pill, 0, Qt::AlignTop);
    }
    return header;
}

// One register row: the reference badge, the title, the detail line and the record button.
QWidget *registerRow(const QString &reference, const QString &title, const QString &line, PellorinButton *button) {
    // The caller makes and connects the button; adding it to the layout hands its ownership to the
    // row, so it dies when the row does.
    auto *rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("registerRow"));
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(insets::row);
    row->setSpacing(space::items);
    auto *badge = new Pill(reference, QStringLiteral("accent"));
    badge->setObjectName(QStringLiteral("registerReference"));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    auto *titleLabel = roleLabel(title, QStringLiteral("cardTitle"));
    titleLabel->setObjectName(QStringLiteral("registerTitle"));
    texts->addWidget(titleLabel);
    auto *lineLabel = roleLabel(line, QStringLiteral("muted"));
    lineLabel->setObjectName(QStringLiteral("registerLine"));
    texts->addWidget(lineLabel);
    row->addLayout(texts, 1);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return rowWidget;
}

// A register can be rebuilt while a record is being created, so a new button has to start in the
// busy look. Its labels must stay the same as those in markBusy, which later switches this button.
PellorinButton *recordButton(bool busy) {
    auto *button = outlinedButton(busy ? QStringLiteral("Creating...") : QStringLiteral("Record PDF"),
                                  QStringLiteral("picture_as_pdf"));
    button->setObjectName(QStringLiteral("recordPdf"));
    button->setEnabled(!busy);
    return button;
}

void markBusy(const QList<QPointer<PellorinButton>> &buttons, bool busy) {
    for (const QPointer<PellorinButton> &button : buttons) {
        // The pointer turns null once its button is destroyed, so a row that has gone is skipped.
        if (button) {
            button->setText(busy ? QStringLiteral("Creating...") : QStringLiteral("Record PDF"));
            button->setEnabled(!busy);
        }
    }
}

QString loggedCount(qsizetype count) { return QString::number(count) + QStringLiteral(" logged"); }

} // namespace

// ---- report card ---------------------------------------------------------------------------------

ReportSetupCard::ReportSetupCard(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup)) {
    // The setup parameter has been moved from by now, so the body reads m_setup only. It is kept
    // as a member because setBusy needs both labels later.
    setObjectName(QStringLiteral("reportSetupCard"));
    setAccessibleName(m_setup.title);
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(insets::card);
    m_row->setSpacing(space::groups);
    m_row->addWidget(reportTile(m_setup.icon, m_setup.accent), 0, Qt::AlignTop | Qt::AlignLeft);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(roleLabel(m_setup.title, QStringLiteral("section")));
    texts->addWidget(roleLabel(m_setup.description, QStringLiteral("muted")));
    m_row->addLayout(texts, 1);
    m_button = primaryButton(m_setup.actionLabel, QStringLiteral("add"));
    m_button->setObjectName(QStringLiteral("reportSetupAction"));
    m_row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // button() hands the button out, so its enabled state can be changed from elsewhere;
        // m_busy is the card's own record and is what decides whether a click counts.
        if (!m_busy) {
            Q_EMIT triggered();
        }
    });
}

// A plain switch, not a counter: one call with false ends the busy state however many calls with
// true came before.
void ReportSetupCard::setBusy(bool busy) {
    m_busy = busy;
    m_button->setText(busy ? m_setup.busyLabel : m_setup.actionLabel);
    m_button->setEnabled(!busy);
}

bool ReportSetupCard::stacked() const { return m_row->direction() == QBoxLayout::TopToBottom; }

void ReportSetupCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width comes from the event. Going from 800 to 700 flips the row to a column; going on to
    // 690 changes nothing, since the layout already stacks and is not disturbed again.
    const bool stack = event->size().width() < cardRowWidth;
    if (stack != stacked()) {
        m_row->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // The alignment has to follow the direction: with only a vertical alignment in a column,
        // the button would be stretched over the full width.
        m_row->setAlignment(m_button, stack ? Qt::AlignLeft : Qt::AlignVCenter);
    }
}

// ---- count pill ----------------------------------------------------------------------------------

CountPill::CountPill(const QString &text, QWidget *parent)
    : Pill(text, tint(QColor(namedColour::violet), 0x1F), QColor(namedColour::violet), QColor(namedColour::violet), 9,
           QFont::Bold, parent) {
    // A default name, which registerHeader replaces with its own.
    setObjectName(QStringLiteral("countPill"));
}

// ---- tab bar -------------------------------------------------------------------------------------

ReportsTabBar::ReportsTabBar(ReportsTab selected, QWidget *parent) : QWidget(parent), m_selected(selected) {
    setObjectName(QStringLiteral("reportsTabBar"));
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(insets::flush);
    m_row->setSpacing(space::related);
    // Needs m_row and m_selected, both set by now, as it reads the one and fills the other.
    restyle();
}

// Emits nothing, so the page can set the tab from code without hearing its own change back.
// Choosing the current tab keeps the existing buttons.
void ReportsTabBar::setSelected(ReportsTab tab) {
    if (tab != m_selected) {
        m_selected = tab;
        restyle();
    }
}

// The buttons are made afresh for each choice: the selected one wears its tab's hue, the others the
// theme's outline.
void ReportsTabBar::restyle() {
    for (PellorinButton *old : std::as_const(m_buttons)) {
        // It may be the button whose click led here.
        old->hide();
        // Losing its parent also takes the button out of m_row, so the new ones do not line up
        // behind it. Deletion waits for the event loop because the button's clicked signal may
        // still be running.
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_buttons.clear();
    // The order here is the order of the buttons on the bar. A tab without an entry gets no
    // button, and nothing is highlighted while it is selected.
    const struct {
        ReportsTab tab;
        const char *label;
        const char *icon;
        QRgb accent;
    } tabs[] = {{ReportsTab::operations, "Operations", "timeline", namedColour::violet},
                {ReportsTab::commercial, "Commercial", "request_quote", namedColour::teal}};
    for (const auto &tab : tabs) {
        auto *button = outlinedButton(QString::fromLatin1(tab.label), QString::fromLatin1(tab.icon));
        button->setObjectName(QStringLiteral("reportsTab"));
        button->setToolTip(QString::fromLatin1(tab.label));
        if (tab.tab == m_selected) {
            // Deepened so that the label reads on the tint of its own hue.
            button->setHue(QColor(tab.accent).darker(140), true);
        }
        // The table is local to this call and the handler outlives it, so the handler takes a copy
        // of the value.
        const ReportsTab chosen = tab.tab;
        connect(button, &QPushButton::clicked, this, [this, chosen] {
            // The selection changes before the signal, so a receiver that asks selected() gets the
            // new tab. A click on the current tab still emits tabChosen, although setSelected then
            // does nothing.
            setSelected(chosen);
            Q_EMIT tabChosen(chosen);
        });
        m_row->addWidget(button, 1);
        m_buttons.append(button);
    }
}

bool ReportsTabBar::stacked() const { return m_row->direction() == QBoxLayout::TopToBottom; }

void ReportsTabBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool stack = event->size().width() < tabRowWidth;
    if (stack != stacked()) {
        // The buttons were added without an alignment, so unlike the card's button they need no
        // change when the direction turns.
        m_row->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
}

// ---- potential event register --------------------------------------------------------------------

EarlyWarningNoticeLog::EarlyWarningNoticeLog(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("potentialEventRegister"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::panel);
    m_column->setSpacing(space::items);
    rebuild();
}

// Every row is made anew, whatever changed. A running export survives this because the new buttons
// read m_busy.
void EarlyWarningNoticeLog::setRecords(const state::AsyncValue<QList<ProjectActionItem>> &records) {
    m_records = records;
    rebuild();
}

// Leaves the rows in place and alters their buttons only; the flag is stored for the next rebuild.
void EarlyWarningNoticeLog::setBusy(bool busy) {
    m_busy = busy;
    markBusy(m_rowButtons, busy);
}

void EarlyWarningNoticeLog::rebuild() {
    // The old rows go first, and the list of their buttons with them, so that markBusy reaches
    // only the rows added below.
    clearLayout(m_column);
    m_rowButtons.clear();
    const QString title = QStringLiteral("Potential Event Register");
    const QString text =
        QStringLiteral("Potential events are retained here as a factual communication and evidence trail.");
    // A failure takes over only when there is no value. If a value is held together with an error,
    // the rows are shown and the error is not.
    if (!m_records.hasValue() && m_records.hasError()) {
        m_column->addWidget(registerHeader(QStringLiteral("notification_important"), title, text, QString(),
                                           QStringLiteral("Potential Event Register could not be loaded.")));
        return;
    }
    // With failure ruled out above, a missing value is shown as loading. Past this point value()
    // can be read.
    if (!m_records.hasValue()) {
        auto *loading = new QWidget;
        auto *row = new QHBoxLayout(loading);
        row->setContentsMargins(insets::flush);
        row->addWidget(new PellorinSpinner(18));
        auto *text = roleLabel(QStringLiteral("Loading Potential Event Register..."), QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("registerLoading"));
        row->addWidget(text, 1);
        m_column->addWidget(loading);
        return;
    }
    // The pill counts the list this returns, not the records given: if 2 of 5 records come back,
    // it reads "2 logged", and none gives "0 logged" above the empty text.
    const QList<ProjectActionItem> warnings = project_reports_rules::earlyWarningRegister(m_records.value());
    m_column->addWidget(registerHeader(QStringLiteral("notification_important"), title, text,
                                       loggedCount(warnings.size()), std::nullopt));
    if (warnings.isEmpty()) {
        auto *empty = roleLabel(QStringLiteral("No potential events have been logged yet."), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("registerEmpty"));
        m_column->addWidget(empty);
        return;
    }
    for (const ProjectActionItem &warning : warnings) {
        const QString client = project_reports_rules::earlyWarningClientText(warning);
        // The time is shown in the zone of the machine: 14:30 UTC reads 15:30 where the clock is
        // an hour ahead.
        const QString line = QStringLiteral("Logged ") +
                             formatDateTimePattern(warning.createdAt.toUtc().toLocalTime(), u"dd MMM yyyy HH:mm") +
                             QStringLiteral(" | Client / contact: ") +
                             (client.isEmpty() ? QStringLiteral("Not recorded") : client);
        PellorinButton *button = recordButton(m_busy);
        // The record is captured by value because the list it comes from ends with this function,
        // long before a click.
        connect(button, &QPushButton::clicked, this, [this, warning] { Q_EMIT recordRequested(warning); });
        m_rowButtons.append(button);
        m_column->addWidget(registerRow(warning.displayReference(), warning.title, line, button));
    }
}

// ---- formal submission records -------------------------------------------------------------------

FormalSubmissionReportLog::FormalSubmissionReportLog(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("formalSubmissionRecords"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::panel);
    m_column->setSpacing(space::items);
    rebuild();
}

void FormalSubmissionReportLog::setSubmissions(
    const state::AsyncValue<QList<ProjectFormalSubmissionRecord>> &submissions) {
    m_submissions = submissions;
    rebuild();
}

void FormalSubmissionReportLog::setBusy(bool busy) {
    m_busy = busy;
    markBusy(m_rowButtons, busy);
}

void FormalSubmissionReportLog::rebuild() {
    clearLayout(m_column);
    m_rowButtons.clear();
    const bool loaded = m_submissions.isData();
    // value() is read only once there is data; until then the count is 0, so the header reads "0
    // logged" while loading and after a failure too.
    const qsizetype count = loaded ? m_submissions.value().size() : 0;
    // This header is shown in every state and is never given a failure; the error text goes below
    // it instead of taking the pill's place.
    m_column->addWidget(registerHeader(
        QStringLiteral("send"), QStringLiteral("Formal Submission Records"),
        QStringLiteral("Create a branded factual record for each separately prepared notice, application or claim."),
        loggedCount(count), std::nullopt));
    // Loading is tested before the error, so a state that reported both would show the spinner.
    if (m_submissions.isLoading()) {
        auto *spinner = new PellorinSpinner(24);
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_submissions.hasError()) {
        auto *failure = roleLabel(QStringLiteral("Formal submissions could not be loaded."), QStringLiteral("error"));
        failure->setObjectName(QStringLiteral("registerFailure"));
        m_column->addWidget(failure);
        return;
    }
    if (count == 0) {
        auto *empty = roleLabel(QStringLiteral("No formal submissions have been logged yet."), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("registerEmpty"));
        m_column->addWidget(empty);
        return;
    }
    // No sorting or filtering here: the rows keep the order of the stored list, and their number
    // equals the count in the header.
    for (const ProjectFormalSubmissionRecord &submission : m_submissions.value()) {
        PellorinButton *button = recordButton(m_busy);
        // The handler holds its own copy, so it does not depend on m_submissions, which
        // setSubmissions replaces.
        connect(button, &QPushButton::clicked, this, [this, submission] { Q_EMIT recordRequested(submission); });
        m_rowButtons.append(button);
        m_column->addWidget(registerRow(submission.reference, submission.title,
                                        submission.submissionType + QStringLiteral(" | ") + submission.status, button));
    }
}

} // namespace pellorin::reports
