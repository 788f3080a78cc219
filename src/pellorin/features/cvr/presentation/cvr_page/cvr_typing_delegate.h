#pragma once

#include "shared/register/register_tile_delegate.h"

namespace pellorin::cvr {

// The CVR grid's cells, drawn as tiles, whose line editors write through as the user types: every
// change of an editor's text is committed at once, so the figures the line drives (totals, margins)
// follow each keystroke and nothing typed waits on Enter, Tab or the focus leaving. An editor is
// seeded from its cell once, when it opens; the refresh each keystroke brings never overwrites
// what is being typed.
class CvrTypingDelegate : public RegisterTileDelegate {
    Q_OBJECT

public:
    using RegisterTileDelegate::RegisterTileDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
};

} // namespace pellorin::cvr
