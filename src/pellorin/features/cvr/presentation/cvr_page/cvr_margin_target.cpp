/*
 * Shows the proposed margin field beside the forecast margin and the gap between the two. Typed
 * text goes out through the callback given at construction, and figures come back in through
 * refresh. The field's text is replaced only when the model's key changes, so a refresh caused by
 * a keystroke leaves the text and caret alone.
 */
#include "features/cvr/presentation/cvr_page/cvr_margin_target.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/form_fields.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pellorin::cvr {

namespace {

constexpr int cvrMarginFieldWidth = 240;

// Changes the text colour alone, starting from the widget's own palette so that its other colours
// stay.
void cvrMarginInk(QWidget *widget, const QColor &ink) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ink);
    widget->setPalette(palette);
}

QLabel *cvrMarginText(const QString &objectName) {
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

} // namespace

CvrMarginTarget::CvrMarginTarget(std::function<void(const QString &text)> edited, QWidget *parent)
    : QWidget(parent), m_edited(std::move(edited)) {
    setObjectName(QStringLiteral("cvrMarginTarget"));
    auto *content = new QWidget;
    auto *row = new FlowLayout(content, space::sections);

    auto *block = new QWidget;
    block->setFixedWidth(cvrMarginFieldWidth);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(fieldLabel(QStringLiteral("Proposed margin")));
    auto *entry = new QHBoxLayout;
    entry->setSpacing(space::tight);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("cvrProposedMargin"));
    m_field->setAccessibleName(QStringLiteral("Proposed margin"));
    // The hint only steers an on-screen keyboard; other text can still be typed, so the text is
    // checked on each edit.
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    entry->addWidget(m_field, 1);
    auto *suffix = new QLabel(QStringLiteral("%"));
    setStyleRole(suffix, "textRole", QStringLiteral("muted"));
    entry->addWidget(suffix);
    column->addLayout(entry);
    m_hint = new QLabel(cvrProposedMarginHint);
    m_hint->setObjectName(QStringLiteral("cvrProposedMarginHint"));
    m_hint->setWordWrap(true);
    setStyleRole(m_hint, "textRole", QStringLiteral("error"));
    m_hint->hide();
    column->addWidget(m_hint);
    row->addWidget(block);

    m_forecast = cvrMarginText(QStringLiteral("cvrForecastMargin"));
    row->addWidget(m_forecast);
    m_gap = cvrMarginText(QStringLiteral("cvrMarginGap"));
    row->addWidget(m_gap);

    // textEdited fires for the user's typing but not for setText, so filling the field in refresh
    // does not come back as an edit.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_hint->setVisible(!readCvrProposedMargin(text).has_value());
        if (m_edited) {
            // Refused text is passed on as well; the hint does not hold the edit back.
            m_edited(text);
        }
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content, insets::panel));
}

void CvrMarginTarget::refresh(const CvrMarginTargetModel &model) {
    // m_keyed makes the first refresh fill the field even when the model's key is empty and so
    // equals the initial m_key.
    if (!m_keyed || model.key != m_key) {
        m_keyed = true;
        m_key = model.key;
        m_field->setText(model.proposedText);
        // The hint belonged to the text just replaced, and setText does not run the check that
        // would hide it.
        m_hint->hide();
    }
    m_field->setReadOnly(!model.editable);
    m_forecast->setText(model.forecastText);
    m_gap->setText(model.gap.text);
    m_ahead = model.gap.ahead;
    // The theme is asked on each refresh, so the gap takes its colour from the theme in force at
    // that time.
    const PellorinTheme &theme = PellorinTheme::of(this);
    cvrMarginInk(m_gap, theme.tone(model.gap.ahead ? QStringLiteral("success") : QStringLiteral("danger")).ink);
}

} // namespace pellorin::cvr
