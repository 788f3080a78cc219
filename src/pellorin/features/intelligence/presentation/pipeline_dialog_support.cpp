#include "features/intelligence/presentation/pipeline_dialog_support.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::intelligence {

void lightDialog(DialogFrame *dialog, const QString &name) {
    dialog->setObjectName(name);
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->setWindowModality(Qt::WindowModal);
}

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

} // namespace pellorin::intelligence
