/*
 * Detects typed changes by comparing two walks over the edits under a root. take() stores each
 * text under its widget's address, and changed() reads the texts again and stops at the first
 * difference. Before the first take(), changed() reports false.
 */
#include "shared/kit/typed_input_watch.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include <optional>

namespace pellorin {

namespace {

constexpr auto kExcluded = "pellorinNotFormInput";

// The field's text, none for a widget that takes no typed text (or only shows it).
std::optional<QString> typedText(const QWidget *widget) {
    if (widget->property(kExcluded).toBool()) {
        return std::nullopt;
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        // None means the widget is not compared at all; an editable but empty line still returns a
        // text, the empty one.
        return line->isReadOnly() ? std::nullopt : std::optional<QString>(line->text());
    }
    if (const auto *text = qobject_cast<const QTextEdit *>(widget)) {
        return text->isReadOnly() ? std::nullopt : std::optional<QString>(text->toPlainText());
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    }
    return std::nullopt;
}

} // namespace

void TypedInputWatch::exclude(QWidget *field) { field->setProperty(kExcluded, true); }

bool TypedInputWatch::excluded(const QWidget *field) { return field->property(kExcluded).toBool(); }

void TypedInputWatch::take(const QWidget *root) {
    // The old texts go even when `root` is null, so an earlier form's state does not linger.
    m_texts.clear();
    m_taken = true;
    if (!root) {
        return;
    }
    // The search goes through all levels below `root` but does not include `root` itself.
    for (const QWidget *widget : root->findChildren<const QWidget *>()) {
        if (const std::optional<QString> text = typedText(widget)) {
            m_texts.insert(widget, Taken{QPointer<const QWidget>(widget), *text});
        }
    }
}

bool TypedInputWatch::changed(const QWidget *root) const {
    if (!root || !m_taken) {
        return false;
    }
    for (const QWidget *widget : root->findChildren<const QWidget *>()) {
        const std::optional<QString> text = typedText(widget);
        if (!text) {
            continue;
        }
        const auto before = m_texts.constFind(widget);
        // A field made after the watch was taken (a form rebuilds its rows) holds what was typed
        // into it since.
        const bool known = before != m_texts.constEnd() && before->field == widget;
        // An unknown field is measured against the empty text: a new blank row changes nothing, a
        // new row holding "abc" does.
        const QString was = known ? before->text : QString();
        if (*text != was) {
            return true;
        }
    }
    return false;
}

} // namespace pellorin
