#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/errors/app_logging.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/form_fields.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

#include <optional>

namespace pellorin {

namespace typedinputguard {

constexpr auto kField = "pellorinFormField";
constexpr auto kExcluded = "pellorinNotFormInput";

// What an entry field holds, as text; none for a widget that is no field the user enters into.
std::optional<QString> enteredValue(const QWidget *widget) {
    if (const auto *box = qobject_cast<const TextField *>(widget)) {
        return box->text();
    }
    if (const auto *date = qobject_cast<const DateSelect *>(widget)) {
        return date->dateText();
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        return line->isReadOnly() ? std::nullopt : std::optional<QString>(line->text());
    }
    if (const auto *text = qobject_cast<const QTextEdit *>(widget)) {
        return text->isReadOnly() ? std::nullopt : std::optional<QString>(text->toPlainText());
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    }
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
        return spin->isReadOnly() ? std::nullopt : std::optional<QString>(spin->text());
    }
    if (const auto *choice = qobject_cast<const QComboBox *>(widget)) {
        return choice->currentText();
    }
    if (widget->property(kField).toBool()) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            return button->text();
        }
        // A field of several buttons (a date with its clear button): what they show.
        QStringList shown;
        for (const QAbstractButton *button : widget->findChildren<const QAbstractButton *>()) {
            shown.append(button->text());
        }
        return shown.join(QLatin1Char('\n'));
    }
    return std::nullopt;
}

bool isHandInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

} // namespace typedinputguard

using namespace typedinputguard;

TypedInputGuard::TypedInputGuard(QDialog *dialog, UserCloses closes)
    : QObject(dialog), m_dialog(dialog), m_closes(closes) {
    dialog->installEventFilter(this);
    listen(dialog->isVisible());
}

TypedInputGuard::~TypedInputGuard() { listen(false); }

void TypedInputGuard::markAsField(QWidget *field) { field->setProperty(kField, true); }

void TypedInputGuard::exclude(QWidget *field) { field->setProperty(kExcluded, true); }

bool TypedInputGuard::excluded(const QWidget *field) { return field->property(kExcluded).toBool(); }

void TypedInputGuard::listen(bool on) {
    if (on == m_listening || !QCoreApplication::instance()) {
        return;
    }
    m_listening = on;
    // Keys and clicks go to the field under them, not to the dialog: only the application sees them
    // all. It is watched only while the dialog is shown.
    if (on) {
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void TypedInputGuard::markSaved() { m_touched.clear(); }

bool TypedInputGuard::hasUnsavedInput() const {
    if (m_unsavedTest && m_unsavedTest()) {
        return true;
    }
    for (const Touched &touched : m_touched) {
        if (!touched.field) {
            continue;
        }
        const std::optional<QString> now = enteredValue(touched.field);
        if (now && *now != touched.before) {
            return true;
        }
    }
    return false;
}

void TypedInputGuard::noteHandInput(QObject *receiver) {
    // The outermost field on the way from the widget under the input up to the dialog (a drop-down
    // rather than its line edit, the kit's text box rather than its editor); nothing when the input
    // belongs to another dialog opened over this one, or to a field that is no entry of the form.
    const QWidget *field = nullptr;
    auto *widget = qobject_cast<QWidget *>(receiver);
    for (; widget && widget != m_dialog; widget = widget->parentWidget()) {
        if (qobject_cast<QDialog *>(widget) || excluded(widget)) {
            return;
        }
        if (enteredValue(widget)) {
            field = widget;
        }
    }
    if (!widget || !field) {
        return;
    }
    const auto known = m_touched.constFind(field);
    // A field known by an address that was freed since is another field now.
    if (known != m_touched.constEnd() && known->field == field) {
        return;
    }
    // What the field held before this input, the first since the last save, is its unchanged value.
    m_touched.insert(field, Touched{QPointer<const QWidget>(field), enteredValue(field).value_or(QString())});
}

bool TypedInputGuard::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // The dialog is this guard's parent, compared as a QObject: while it is being destroyed (its
    // children removed) it is no longer a QDialog, and reading m_dialog casts it to one.
    if (watched == parent()) {
        if (type == QEvent::Show) {
            listen(true);
        } else if (type == QEvent::Hide) {
            listen(false);
            // Closed by code while asking: the question goes with it.
            if (m_question) {
                m_question->reject();
            }
        } else if (m_closes == UserCloses::routed) {
            if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
                closeByUser();
                return true;
            }
            if (type == QEvent::Close && event->spontaneous()) {
                event->ignore();
                closeByUser();
                return true;
            }
        }
    }
    if (m_listening && isHandInput(type)) {
        noteHandInput(watched);
    }
    return false;
}

void TypedInputGuard::closeByUser() {
    if (!m_dialog || m_asking) {
        return;
    }
    if (!hasUnsavedInput()) {
        m_dialog->reject();
        return;
    }
    async::detach(askThenClose(), this, lcApp);
}

QCoro::Task<> TypedInputGuard::askThenClose() {
    QPointer<TypedInputGuard> self(this);
    QPointer<QDialog> dialog = m_dialog;
    m_asking = true;
    auto asking = confirmDiscardChanges(dialog);
    // The question is open now (the task runs up to its first wait at once).
    for (QDialog *open :
         dialog->findChildren<QDialog *>(QStringLiteral("confirmActionDialog"), Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            m_question = open;
        }
    }
    const bool discard = co_await std::move(asking);
    if (!self) {
        co_return;
    }
    m_asking = false;
    m_question.clear();
    if (discard && dialog && dialog->isVisible()) {
        dialog->reject();
    }
}

} // namespace pellorin
