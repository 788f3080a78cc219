#pragma once

#include "shared/register/register_tile_delegate.h"

#include <QStringList>

namespace pellorin {

// The register kit's cell chosen from a fixed list: drawn as a tile cell (its ground and outline
// from the model, registerrole::tileFill and tileBorder, so a value can be coloured by what it
// says), edited with a drop-down list of `choices` in their order. The list opens on the cell's
// value, or on the first choice when the value is not one of them. A choice is written the moment
// it is made (a click in the list, or Enter on it) and closes the editor; Escape closes it writing
// nothing, and an empty choice is never written.
class RegisterChoiceDelegate : public RegisterTileDelegate {
    Q_OBJECT

public:
    RegisterChoiceDelegate(Look look, Tile tile, QStringList choices, QObject *parent = nullptr);

    const QStringList &choices() const { return m_choices; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QStringList m_choices;
};

} // namespace pellorin
