/*
 * Edits a tile cell through a combo box filled with the fixed choices. The view calls
 * createEditor(), then setEditorData() to select the current value; picking an entry emits
 * commitData(), which brings the view to setModelData(), and then closeEditor(). The delegate
 * keeps no state per editor, so one instance can serve many cells.
 */
#include "shared/register/register_choice_delegate.h"

#include <QComboBox>
#include <QTimer>

#include <algorithm>

namespace pellorin {

RegisterChoiceDelegate::RegisterChoiceDelegate(Look look, Tile tile, QStringList choices, QObject *parent)
    : RegisterTileDelegate(std::move(look), std::move(tile), parent), m_choices(std::move(choices)) { }

QWidget *RegisterChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &) const {
    auto *list = new QComboBox(parent);
    list->addItems(m_choices);
    list->setFocusPolicy(Qt::StrongFocus);
    // A choice made in the list is the user's answer: written, and the editor closed.
    connect(list, &QComboBox::activated, this, [this, list] {
        // Emitting a signal needs a non-const object, while createEditor() is const. The commit
        // has to come before the close, since closing lets the view dispose of the editor the
        // value is read from.
        auto *self = const_cast<RegisterChoiceDelegate *>(this);
        Q_EMIT self->commitData(list);
        Q_EMIT self->closeEditor(list, QAbstractItemDelegate::NoHint);
    });
    // Opened from the keyboard or a click, the list drops down at once.
    QTimer::singleShot(0, list, [list] {
        // This runs from the event loop, after the view has had the chance to place and show the
        // editor; a popup needs that position. With `list` as the timer's context, an editor
        // destroyed sooner gets no call.
        if (list->isVisible()) {
            list->showPopup();
        }
    });
    return list;
}

void RegisterChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        // indexOf() gives -1 for a value that is not among the choices, and the clamp turns that
        // into entry 0.
        const int at = int(m_choices.indexOf(index.data(Qt::EditRole).toString()));
        list->setCurrentIndex(std::max(at, 0));
    }
}

void RegisterChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    const auto *list = qobject_cast<QComboBox *>(editor);
    const QString chosen = list ? list->currentText() : QString();
    // Picking the value the cell already holds makes no write, so the model sees no edit.
    if (!chosen.isEmpty() && chosen != index.data(Qt::EditRole).toString()) {
        model->setData(index, chosen, Qt::EditRole);
    }
}

void RegisterChoiceDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &) const {
    const QRect tile = tileRect(option.rect);
    // The editor sits at the tile's top and takes at most its natural height, so a tall row does
    // not stretch it.
    editor->setGeometry(tile.left(), tile.top(), tile.width(), std::min(tile.height(), editor->sizeHint().height()));
}

} // namespace pellorin
