/*
 * Two builders give the settings panels a common look: one puts a bold caption over a line edit,
 * the other makes a muted, wrapping note. Both return widgets without a parent, which the caller
 * has to place in a layout.
 */
#include "features/settings/presentation/settings_field.h"

#include "shared/portal/portal_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

QWidget *settingsField(QLineEdit *edit, const QString &label, const QString &hint) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *caption = new QLabel(label);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    caption->setBuddy(edit);
    edit->setPlaceholderText(hint);
    // A placeholder vanishes once there is text, so the label also serves as the name screen
    // readers announce.
    edit->setAccessibleName(label);
    edit->setMinimumHeight(36);
    column->addWidget(caption);
    column->addWidget(edit);
    return box;
}

QWidget *settingsNote(const QString &text) {
    auto *note = new QLabel(text);
    note->setWordWrap(true);
    QPalette palette = note->palette();
    // QLabel draws its text in the WindowText colour, so this role alone is changed.
    palette.setColor(QPalette::WindowText, PortalTheme::mutedText(note));
    note->setPalette(palette);
    return note;
}

} // namespace pellorin::settings
