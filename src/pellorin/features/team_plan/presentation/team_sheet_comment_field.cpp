/*
 * Wraps a one-line or a multi-line editor, chosen once at construction, and hands its trimmed text
 * to a callback. Both kinds go through save(): the event filter calls it on focus loss, and Enter
 * does too in the one-line kind. m_savedValue, the text last saved or loaded, decides whether a
 * save or a reload does anything.
 */
#include "features/team_plan/presentation/team_sheet_comment_field.h"

#include "core/theme/metrics.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pellorin::team_plan {

LabourCommentField::LabourCommentField(Options options, QWidget *parent)
    : QWidget(parent), m_maxLength(options.maxLength), m_savedValue(options.text),
      m_saveAction(std::move(options.save)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    if (options.multiLine) {
        m_lines = new QPlainTextEdit(options.text);
        m_lines->setPlaceholderText(options.hint);
        // Tab leaves the field, and so saves it, instead of typing a tab character.
        m_lines->setTabChangesFocus(true);
        // Two lines to begin with, growing to five as the text needs.
        const int line = QFontMetrics(m_lines->font()).lineSpacing();
        m_lines->setMinimumHeight(line * 2 + 12);
        m_lines->setMaximumHeight(line * 5 + 12);
        connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = m_lines->toPlainText();
            if (text.size() > m_maxLength) {
                // setPlainText would emit textChanged and re-enter this lambda. At a limit of 400,
                // a paste reaching 450 keeps the first 400 characters.
                const QSignalBlocker quiet(m_lines);
                m_lines->setPlainText(text.left(m_maxLength));
                m_lines->moveCursor(QTextCursor::End);
            }
        });
        m_lines->installEventFilter(this);
        layout->addWidget(m_lines);
    } else {
        m_line = new QLineEdit(options.text);
        m_line->setPlaceholderText(options.hint);
        m_line->setMaxLength(m_maxLength);
        connect(m_line, &QLineEdit::returnPressed, this, [this] { save(); });
        m_line->installEventFilter(this);
        layout->addWidget(m_line);
    }
    setEditable(options.enabled);
}

QWidget *LabourCommentField::editor() const {
    if (m_line) {
        return m_line;
    }
    return m_lines;
}

QString LabourCommentField::text() const { return m_line ? m_line->text() : m_lines->toPlainText(); }

void LabourCommentField::setEditable(bool enabled) { editor()->setEnabled(enabled); }

bool LabourCommentField::hasEditorFocus() const { return editor()->hasFocus(); }

void LabourCommentField::display(const QString &text) {
    if (m_line) {
        m_line->setText(text);
    } else {
        m_lines->setPlainText(text);
    }
}

void LabourCommentField::setInitialText(const QString &text) {
    if (hasEditorFocus() || text == m_savedValue) {
        return;
    }
    m_savedValue = text;
    display(text);
}

void LabourCommentField::save() {
    const QString trimmed = text().trimmed();
    // With "Crane" saved, "Crane " trims to the same text and calls nothing.
    if (trimmed == m_savedValue) {
        return;
    }
    // Recorded before the callback runs, so a setInitialText with the same text from inside it
    // returns early, and the focus loss after Enter finds nothing new.
    m_savedValue = trimmed;
    if (m_saveAction) {
        m_saveAction(trimmed);
    }
}

bool LabourCommentField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        save();
    }
    // Passed on, so the editor still handles its own focus loss.
    return QWidget::eventFilter(watched, event);
}

} // namespace pellorin::team_plan
