/*
 * Edits a cell in a line editor that sends typed changes straight to the model. Typing emits
 * commitData, the view answers by calling setModelData, and the model's change returns through
 * setEditorData; both directions compare texts first, so the round trip settles. The opening text
 * and a typed flag are kept on the editor as dynamic properties, so the free functions need no
 * state in the delegate.
 */
#include "shared/register/register_live_text_delegate.h"

#include "shared/register/register_roles.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace pellorin {

namespace {

// What the editor opened with, to put back on Escape, and whether anything was typed since.
constexpr char kOpenedWith[] = "registerOpenedWith";
constexpr char kTyped[] = "registerTyped";

} // namespace

namespace registerlive {

QLineEdit *createEditor(const QAbstractItemDelegate *delegate, QWidget *parent, const QModelIndex &index) {
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setPlaceholderText(index.data(registerrole::placeholder).toString());
    editor->setProperty(kOpenedWith, index.data(Qt::EditRole).toString());
    editor->setProperty(kTyped, false);
    // The signals are non-const members while createEditor is const, hence the cast; as the
    // connection's context, the delegate also ends it when destroyed.
    auto *sender = const_cast<QAbstractItemDelegate *>(delegate);
    // Each change goes to the model as it is made: by the typing user only, never by setEditorData.
    QObject::connect(editor, &QLineEdit::textEdited, sender, [sender, editor] {
        // Set before the commit, so the flag already stands while the model reacts to the new
        // text.
        editor->setProperty(kTyped, true);
        Q_EMIT sender->commitData(editor);
    });
    return editor;
}

void setEditorData(QWidget *editor, const QModelIndex &index) {
    auto *line = qobject_cast<QLineEdit *>(editor);
    const QString value = index.data(Qt::EditRole).toString();
    // setText moves the caret to the end, so an equal text is left untouched. If the model turns a
    // typed "007" into "7", the texts differ and the editor takes "7".
    if (line && line->text() != value) {
        line->setText(value);
    }
}

void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) {
    const auto *line = qobject_cast<QLineEdit *>(editor);
    if (line && index.data(Qt::EditRole).toString() != line->text()) {
        model->setData(index, line->text(), Qt::EditRole);
    }
}

bool handleEscape(const QAbstractItemDelegate *delegate, QObject *editor, QEvent *event) {
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The event type is tested before the cast, since only a key press may be read as a QKeyEvent.
    if (!line || event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    auto *sender = const_cast<QAbstractItemDelegate *>(delegate);
    if (line->property(kTyped).toBool()) {
        // setText does not emit textEdited, so the restored text needs the explicit commit below.
        // Opened with "12" and typed to "123", the model holds "123" and setModelData writes "12"
        // back.
        line->setText(line->property(kOpenedWith).toString());
        Q_EMIT sender->commitData(line);
    }
    Q_EMIT sender->closeEditor(line, QAbstractItemDelegate::RevertModelCache);
    return true;
}

} // namespace registerlive

QWidget *RegisterLiveTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &index) const {
    return registerlive::createEditor(this, parent, index);
}

void RegisterLiveTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    registerlive::setEditorData(editor, index);
}

void RegisterLiveTextDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                            const QModelIndex &index) const {
    registerlive::setModelData(editor, model, index);
}

void RegisterLiveTextDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                    const QModelIndex &) const {
    // Half the look's padding, rounded down, is left at the sides and top; none is taken at the
    // bottom.
    const QRect room = option.rect.marginsRemoved(
        QMargins(look().padding.left() / 2, look().padding.top() / 2, look().padding.right() / 2, 0));
    editor->setGeometry(room.left(), room.top(), room.width(), std::min(room.height(), editor->sizeHint().height()));
}

bool RegisterLiveTextDelegate::eventFilter(QObject *object, QEvent *event) {
    // Escape is tried first because the base filter would close the editor without restoring the
    // opening text; other events go on to it.
    return registerlive::handleEscape(this, object, event) || RegisterTextDelegate::eventFilter(object, event);
}

} // namespace pellorin
