#pragma once

#include "features/design/presentation/design_register_model.h"
#include "shared/register/register_view.h"

namespace pellorin::design {

// The design register's table over a DesignRegisterModel: the title column keeps its place while
// the others scroll sideways, the columns share the width (none narrower than it reads), and the
// table is as high as its rows, so the page around it scrolls it. The keyboard reaches every cell
// (see RegisterView): the stage, due date and status open their choices with Enter or F2, Delete
// clears a due date, and the buttons are pressed with Space or Enter.
class DesignRegisterTable : public RegisterView {
    Q_OBJECT

public:
    static constexpr int rowHeightPx = 64;
    static constexpr int headerHeightPx = 40;

    explicit DesignRegisterTable(DesignRegisterModel *model, QWidget *parent = nullptr);

    DesignRegisterModel *registerModel() const { return m_model; }
    // The cell of the record's column, or an invalid index when the record is not shown.
    QModelIndex cellOf(const QString &recordId, int column) const;
    // Where a menu for the cell opens: under it, in global coordinates.
    QPoint menuPoint(const QModelIndex &index) const;
    // The centre of a cell (scrolled into view sideways first), in the viewport of the view that
    // shows it: frozenView() for the title column, else viewport().
    QPoint cellCentre(const QModelIndex &index);
    // Writes what an open editor holds into the model, as Enter would; nothing when none is open.
    void commitOpenEditor();

Q_SIGNALS:
    void stageRequested(const QString &recordId);
    void dueRequested(const QString &recordId);
    void dueCleared(const QString &recordId);
    void statusRequested(const QString &recordId);
    void actionRequested(const QString &recordId, const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    void fitHeight();
    QString idAt(const QModelIndex &index) const;

    DesignRegisterModel *m_model;
};

} // namespace pellorin::design
