/*
 * Small helpers for dialogs: two act on the dialog itself, at setup and at release, and the others
 * wrap form fields in flush boxes. Each box comes back without a parent, so the caller has to
 * place it, while the widgets passed in become its children and are deleted with it.
 */
#include "features/intelligence/presentation/pipeline_dialog_support.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::intelligence {

void lightDialog(DialogFrame *dialog, const QString &name) {
    dialog->setObjectName(name);
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->setWindowModality(Qt::WindowModal);
}

// The dialog is also the timer's context object, so if it is destroyed earlier the pending call is
// dropped instead of reaching a dead pointer.
void releaseLater(QDialog *dialog) { QTimer::singleShot(dialogReleaseDelayMs, dialog, &QObject::deleteLater); }

QWidget *labelled(const QString &label, QWidget *field, const QString &below) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(fieldLabel(label));
    column->addWidget(field);
    if (!below.isEmpty())
        column->addWidget(roleLabel(below, QStringLiteral("muted")));
    return box;
}

TextField *pipelineTextField(const QString &name, const QString &text, std::optional<Qt::InputMethodHints> keyboard) {
    auto *field = new TextField(QString(), 1, 1, keyboard);
    field->setObjectName(name);
    field->setText(text);
    return field;
}

QWidget *sideBySide(QWidget *left, QWidget *right) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    // Equal stretch factors split the width in half, as far as the widgets' own size limits allow.
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return box;
}

QWidget *withUnit(QWidget *field, const QString &before, const QString &after) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    if (!before.isEmpty()) {
        row->addWidget(new QLabel(before));
    }
    // Only the field stretches; the unit labels keep their natural width.
    row->addWidget(field, 1);
    if (!after.isEmpty()) {
        row->addWidget(new QLabel(after));
    }
    return box;
}

} // namespace pellorin::intelligence
