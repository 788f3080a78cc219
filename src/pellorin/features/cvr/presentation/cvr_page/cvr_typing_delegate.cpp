#include "features/cvr/presentation/cvr_page/cvr_typing_delegate.h"

#include <QLineEdit>

namespace pellorin::cvr {

namespace {

// Set on an editor once it holds its cell's text.
constexpr const char *ctdSeeded = "cvrSeeded";

} // namespace

QWidget *CvrTypingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
    QWidget *editor = RegisterTileDelegate::createEditor(parent, option, index);
    if (auto *field = qobject_cast<QLineEdit *>(editor)) {
        // textEdited, not textChanged: the seeding is not the user's change.
        auto *self = const_cast<CvrTypingDelegate *>(this);
        connect(field, &QLineEdit::textEdited, self, [self, field] { Q_EMIT self->commitData(field); });
    }
    return editor;
}

void CvrTypingDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (editor->property(ctdSeeded).toBool()) {
        return;
    }
    RegisterTileDelegate::setEditorData(editor, index);
    editor->setProperty(ctdSeeded, true);
}

} // namespace pellorin::cvr
