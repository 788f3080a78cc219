#pragma once

#include "shared/register/register_text_delegate.h"

class QLineEdit;

namespace pellorin {

// The register kit's text cell whose editor writes as it is typed: every change of the editor's
// text is committed to the model at once (setData with the whole text, untrimmed), so the figures
// that follow from it move with each keystroke and closing the editor, or the window, loses
// nothing. When the model's value changes while the editor is open (an edit from elsewhere, or the
// model's own reading of the typed text) the editor takes it only when it differs from what it
// holds, so the caret stays where the user is typing. Escape closes the editor and puts back the
// value the cell had when it opened, writing it again only when something was typed.
//
// The editor is a line editor showing registerrole::placeholder while it is empty, one line high at the top
// of the cell inside the look's padding (a tall cell keeps what it draws under it in view); the
// cell is drawn as the kit's text cell. Other delegates of the kit edit the same way through the
// functions in `registerlive`.
class RegisterLiveTextDelegate : public RegisterTextDelegate {
    Q_OBJECT

public:
    using RegisterTextDelegate::RegisterTextDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

namespace registerlive {

// The live line editor of `index`, committing through `delegate` on every change the user makes.
QLineEdit *createEditor(const QAbstractItemDelegate *delegate, QWidget *parent, const QModelIndex &index);
// The model's value into the editor, only when it differs from the editor's text.
void setEditorData(QWidget *editor, const QModelIndex &index);
// The editor's text into the model, only when it differs from the model's value.
void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index);
// Escape on a live editor: puts back the opening value (written only when something was typed)
// and closes the editor through `delegate`. True when `event` was that Escape.
bool handleEscape(const QAbstractItemDelegate *delegate, QObject *editor, QEvent *event);

} // namespace registerlive

} // namespace pellorin
