/*
 * Supplies the widgets and the amount dialog that the project form is put together from. A
 * drop-down reports a choice through its callback and changes its own text when setCurrent is
 * called, so the owner decides whether the choice stands. The summary and the preview turn values
 * into text through form_rules whenever showValues runs. The responsive row switches direction as
 * its width changes. requestAuthorisedValue wraps the dialog as a coroutine that ends with an
 * amount above 0 or with none.
 */
#include "features/projects/presentation/project_form_controls.h"
#include "shared/kit/typed_input_guard.h"

#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/values/money_forms.h"
#include "features/projects/domain/project_form_rules.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QResizeEvent>

#include <cmath>
#include "core/theme/metrics.h"

namespace pellorin::projects {

// ---- FormMenuPicker ----

FormMenuPicker::FormMenuPicker(QString label, QList<Choice> choices, std::function<void(const QVariant &)> onPick,
                               QWidget *parent)
    : QPushButton(parent), m_label(std::move(label)), m_choices(std::move(choices)), m_onPick(std::move(onPick)) {
    setProperty("variant", QStringLiteral("outlined"));
    // Assistive tools get the bare label as the name, since the button's text changes with the
    // choice.
    setAccessibleName(m_label);
    setMinimumHeight(44);
    auto *menu = new QMenu(this);
    for (const Choice &choice : std::as_const(m_choices)) {
        QAction *action = choice.colour ? menu->addAction(dotIcon(*choice.colour, 18, 9), choice.menuText)
                                        : menu->addAction(choice.menuText);
        // Captured by value, so the action doesn't depend on the loop's reference when it is
        // triggered later.
        const QVariant value = choice.value;
        connect(action, &QAction::triggered, this, [this, value] { pick(value); });
    }
    setMenu(menu);
}

QStringList FormMenuPicker::menuTexts() const {
    QStringList texts;
    for (const Choice &choice : m_choices) {
        texts << choice.menuText;
    }
    return texts;
}

// Shows a value without calling back, so the owner can call this from its own refresh. The first
// choice with an equal value supplies the text and the dot. A value that matches no choice is
// still what current() returns, while the text and icon stay as they were.
void FormMenuPicker::setCurrent(const QVariant &value) {
    m_current = value;
    for (const Choice &choice : std::as_const(m_choices)) {
        if (choice.value == value) {
            setText(m_label + QStringLiteral(": ") + choice.closedText);
            setIcon(choice.colour ? dotIcon(*choice.colour, 18, 9) : QIcon());
            return;
        }
    }
}

// Reports the choice and leaves m_current and the text alone. When the owner drops the choice, for
// example because an amount dialog was cancelled, the button goes on showing the old one with
// nothing to undo.
void FormMenuPicker::pick(const QVariant &value) {
    if (!value.isValid()) {
        return; // an empty pick changes nothing
    }
    if (m_onPick) {
        m_onPick(value);
    }
}

// The status text serves as value, menu text and closed text at once, so the callback receives the
// same string that is shown. The stored status goes through form_rules first, because setCurrent
// needs one of these three texts to find a match.
FormMenuPicker *orderReceivedPicker(const QString &status, std::function<void(const QString &)> onPick) {
    QList<FormMenuPicker::Choice> choices;
    for (const char *text : {"Awaiting PO", "LOI Received", "PO Received"}) {
        const QString t = QString::fromUtf8(text);
        choices << FormMenuPicker::Choice{t, t, t, std::nullopt};
    }
    auto *picker = new FormMenuPicker(QStringLiteral("Order received"), choices,
                                      [onPick](const QVariant &value) { onPick(value.toString()); });
    picker->setAccessibleName(QStringLiteral("Order received status"));
    picker->setCurrent(form_rules::shownOrderReceivedStatus(status));
    return picker;
}

// The status travels as an int inside the QVariant and is cast back in the callback. setCurrent
// below is given an int too, so that the comparison in FormMenuPicker finds its entry.
FormMenuPicker *projectStatusPicker(ProjectStatus status, std::function<void(ProjectStatus)> onPick) {
    QList<FormMenuPicker::Choice> choices;
    for (const ProjectStatus s : allProjectStatuses) {
        const QString label = projectstatus::label(s);
        choices << FormMenuPicker::Choice{int(s), label, label, projectstatus::color(s)};
    }
    auto *picker = new FormMenuPicker(QStringLiteral("Project status"), choices,
                                      [onPick](const QVariant &value) { onPick(ProjectStatus(value.toInt())); });
    picker->setCurrent(int(status));
    return picker;
}

// The closed text comes from its own rule and may differ from the menu's. The current choice
// depends on both arguments: the months alone can't tell a custom period from a listed one with
// the same number.
FormMenuPicker *defectsPeriodPicker(std::optional<int> months, bool customSelected, std::function<void(int)> onPick) {
    QList<FormMenuPicker::Choice> choices;
    for (const auto &[value, text] : form_rules::defectsPeriodMenu()) {
        choices << FormMenuPicker::Choice{value, text, form_rules::defectsPeriodChoiceText(value), std::nullopt};
    }
    auto *picker = new FormMenuPicker(QStringLiteral("Defects / retention period"), choices,
                                      [onPick](const QVariant &value) { onPick(value.toInt()); });
    picker->setCurrent(form_rules::defectsPeriodChoice(months, customSelected));
    return picker;
}

QPushButton *formDateButton(const QString &text) {
    auto *button = new QPushButton(text);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setMinimumHeight(56);
    button->setLayoutDirection(Qt::RightToLeft); // the calendar at the right end
    button->setIcon(materialIcon(u"calendar_today", QColor(PellorinTheme::accent), 20));
    TypedInputGuard::markAsField(button);
    return button;
}

// ---- DefectsPeriodSummaryView ----

DefectsPeriodSummaryView::DefectsPeriodSummaryView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("defectsPeriodSummary"));
    // A plain QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::row);
    row->addWidget(new IconTile(QStringLiteral("checklist"), QStringLiteral("accent"), 30), 0, Qt::AlignTop);
    auto *flowHost = new QWidget;
    auto *flow = new FlowLayout(flowHost, 16);
    // showValues writes to these labels by position 0 to 3, so the count here and the order there
    // have to change together.
    for (int i = 0; i < 4; ++i) {
        QLabel *entry = roleLabel(QString(), QStringLiteral("title"), false);
        m_entries << entry;
        flow->addWidget(entry);
    }
    row->addWidget(flowHost, 1);
}

void DefectsPeriodSummaryView::showValues(const std::optional<QDate> &start, const std::optional<QDate> &end,
                                          const std::optional<QDate> &inspection,
                                          const std::optional<double> &retention) {
    m_entries[0]->setText(QStringLiteral("Defects start: ") + form_rules::summaryDate(start));
    m_entries[1]->setText(QStringLiteral("End date: ") + form_rules::summaryDate(end));
    m_entries[2]->setText(QStringLiteral("Inspection: ") + form_rules::summaryDate(inspection));
    m_entries[3]->setText(QStringLiteral("Retention: ") + form_rules::retentionText(retention));
}

QStringList DefectsPeriodSummaryView::entries() const {
    QStringList texts;
    for (const QLabel *entry : m_entries) {
        texts << entry->text();
    }
    return texts;
}

// ---- RetentionReleasePreview ----

RetentionReleasePreview::RetentionReleasePreview(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("retentionReleasePreview"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleRole(this, "surface", QStringLiteral("projectCard"));
    setMinimumHeight(58);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::row);
    row->addWidget(new IconTile(QStringLiteral("event"), QStringLiteral("accent"), 30));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(roleLabel(QStringLiteral("Retention release date"), QStringLiteral("caption"), false));
    m_value = roleLabel(QString(), QStringLiteral("title"), false);
    m_caption = roleLabel(QString(), QStringLiteral("note"));
    texts->addWidget(m_value);
    texts->addWidget(m_caption);
    row->addLayout(texts, 1);
}

// One rule works out both lines from the same inputs, so the date and the caption that explains it
// can't disagree.
void RetentionReleasePreview::showValues(const std::optional<QDate> &basis, const std::optional<QDate> &release,
                                         bool fromActualHandover, bool hasDefectsPeriod) {
    const auto lines = form_rules::retentionReleaseLines(basis, release, fromActualHandover, hasDefectsPeriod);
    m_value->setText(lines.value);
    m_caption->setText(lines.caption);
}

QString RetentionReleasePreview::valueText() const { return m_value->text(); }
QString RetentionReleasePreview::captionText() const { return m_caption->text(); }

// ---- ProjectFormResponsiveRow ----

ProjectFormResponsiveRow::ProjectFormResponsiveRow(QList<QPair<QWidget *, int>> children, QWidget *parent)
    : QWidget(parent), m_children(std::move(children)) {
    // The row starts stacked; the resize event that comes with its first real size decides whether
    // it stays so.
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::related);
    for (const auto &[child, stretch] : std::as_const(m_children)) {
        m_layout->addWidget(child, stretch);
    }
}

bool ProjectFormResponsiveRow::sideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

// Picks the direction from the new width: 599 stacks the fields, 600 puts them side by side. The
// layout is touched only when the direction changes, because changing it asks for a new layout
// pass and doing so on each resize would cause needless rounds of layout.
void ProjectFormResponsiveRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= sideBySideWidth;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        m_layout->setSpacing(wide ? space::items : space::related);
        // Layout item i is child i, since the constructor adds the children in order and nothing
        // else. Side by side, stretches 2 and 1 share spare width two to one; stacked, they would
        // share out height instead, so they become 0.
        for (int i = 0; i < m_children.size(); ++i) {
            m_layout->setStretch(i, wide ? m_children.at(i).second : 0);
        }
        // The height the row needs differs between the two directions, so the parent layout has to
        // ask for the size hint again.
        updateGeometry();
    }
}

// ---- AuthorisedValueDialog ----

AuthorisedValueDialog::AuthorisedValueDialog(bool purchaseOrder, std::optional<double> current,
                                             std::optional<double> letterOfIntent, QWidget *parent)
    : DialogFrame(parent, purchaseOrder ? QStringLiteral("Enter PO value") : QStringLiteral("Enter LOI value"), 480) {
    setObjectName(QStringLiteral("authorisedValueDialog"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    // A letter of 0 counts as no letter, so the prompt then doesn't speak of adding two amounts.
    const bool hasLetter = letterOfIntent && *letterOfIntent > 0;
    QString prompt;
    QString label;
    // The wording decides what the number means. With a letter of 10000 on record, a purchase
    // order bringing the total to 50000 is entered as 40000, because the form adds the two
    // afterwards.
    if (!purchaseOrder) {
        prompt = QStringLiteral("Enter the net amount authorised by the Letter of Intent. It will be used in portfolio "
                                "and commercial reporting until the PO is received.");
        label = QStringLiteral("LOI value excl. VAT");
    } else if (!hasLetter) {
        prompt = QStringLiteral("Enter the net value authorised by the purchase order.");
        label = QStringLiteral("PO value excl. VAT");
    } else {
        prompt = QStringLiteral("Enter the net PO value excluding the existing LOI of ") +
                 formatMoneyGbp(*letterOfIntent) + QStringLiteral(". Pellorin will add both authorisations together.");
        label = QStringLiteral("PO value excl. VAT and LOI");
    }
    m_prompt = wrappedLabel(prompt);
    content()->addWidget(m_prompt);
    content()->addWidget(roleLabel(label, QStringLiteral("caption"), false));
    auto *row = new QHBoxLayout;
    row->addWidget(roleLabel(QStringLiteral("GBP"), QStringLiteral("muted"), false));
    m_field = new QLineEdit;
    m_field->setAccessibleName(label);
    m_field->setPlaceholderText(label);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // This limits the characters, not the form of the number: "1-2,." can be typed and is judged
    // in trySave. As the pattern accepts any run of these characters, even an empty one,
    // returnPressed is emitted for whatever is in the field and trySave gets to show its error.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\-]*")), m_field));
    // Whole amounts start without decimals and others with two: 1500 gives "1500", 1500.5 gives
    // "1500.50". No current amount leaves the field empty.
    const QString start =
        current ? QString::number(*current, 'f', std::floor(*current) == *current ? 0 : 2) : QString();
    m_field->setText(start);
    row->addWidget(m_field, 1);
    content()->addLayout(row);
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->hide();
    content()->addWidget(m_error);
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary,
                       purchaseOrder ? QStringLiteral("Save PO value") : QStringLiteral("Save LOI value"));
    connect(m_save, &QPushButton::clicked, this, &AuthorisedValueDialog::trySave);
    connect(m_field, &QLineEdit::returnPressed, this, &AuthorisedValueDialog::trySave);
    m_field->setFocus();
}

// isHidden reads the label's own flag. isVisible would also be false while the dialog itself isn't
// on screen.
QString AuthorisedValueDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }
QString AuthorisedValueDialog::promptText() const { return m_prompt->text(); }

// Unreadable text, 0 and negative amounts keep the dialog open with the error shown. The value is
// stored before accept(), because the waiting coroutine reads it once the dialog has finished.
void AuthorisedValueDialog::trySave() {
    const std::optional<double> amount = form_rules::parseProjectAmountText(m_field->text());
    if (!amount || *amount <= 0) {
        m_error->setText(QStringLiteral("Enter a valid value above GBP 0."));
        m_error->show();
        return;
    }
    m_value = amount;
    accept();
}

QCoro::Task<std::optional<double>> requestAuthorisedValue(QWidget *context, bool purchaseOrder,
                                                          std::optional<double> current,
                                                          std::optional<double> letterOfIntent) {
    // The dialog is a child of the context and can be destroyed with it during the wait. The
    // QPointer then turns null and the result is none, the same as for a cancel.
    QPointer<AuthorisedValueDialog> dialog = new AuthorisedValueDialog(purchaseOrder, current, letterOfIntent, context);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    std::optional<double> value;
    if (dialog) {
        if (result == QDialog::Accepted) {
            value = dialog->value();
        }
        // Deletion is put off to the event loop, since this code may be resumed from inside one of
        // the dialog's own signals.
        dialog->deleteLater();
    }
    co_return value;
}

} // namespace pellorin::projects
