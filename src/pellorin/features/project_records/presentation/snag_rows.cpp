/*
 * Binds the selection model and the row cards together. A press on a card sets the current row,
 * the selection model reports the change, and showSelection redraws every outline from it; a
 * change in the set of cards takes the same path. The cards therefore hold no selection of their
 * own that could drift from the model's.
 */
#include "features/project_records/presentation/snag_rows.h"

#include "core/theme/metrics.h"
#include "features/project_records/presentation/snag_row_card.h"

#include <QVBoxLayout>

namespace pellorin::project_records {

SnagRowsView::SnagRowsView(SnagRowsModel *model, QString dateFormat, QWidget *parent)
    : QWidget(parent), m_model(model), m_dateFormat(std::move(dateFormat)) {
    setObjectName(QStringLiteral("snag-rows"));
    m_selection = new QItemSelectionModel(model, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    m_rows = new RecordRowsView(
        model, [this](const ProjectActionItem &snag) { return makeCard(snag); }, space::items, this,
        [](QWidget *card, const ProjectActionItem &snag) {
            // A false result tells the rows view that this widget is no snag card and has not been
            // redrawn.
            auto *row = qobject_cast<DesktopSnagRowCard *>(card);
            if (row) {
                row->setRecord(snag);
            }
            return row != nullptr;
        });
    layout->addWidget(m_rows);
    connect(m_rows, &RecordRowsView::cardsChanged, this, [this] { showSelection(); });
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
    showSelection();
}

DesktopSnagRowCard *SnagRowsView::card(int row) const { return qobject_cast<DesktopSnagRowCard *>(m_rows->card(row)); }

QWidget *SnagRowsView::makeCard(const ProjectActionItem &snag) {
    // The cards reach the commands through the view, so they use the newest the page has given.
    const QPointer<SnagRowsView> self(this);
    RecordRowCommands forward;
    forward.edit = [self](const ProjectActionItem &record) {
        if (self && self->m_commands.edit) {
            self->m_commands.edit(record);
        }
    };
    forward.remove = [self](const ProjectActionItem &record) {
        if (self && self->m_commands.remove) {
            self->m_commands.remove(record);
        }
    };
    forward.changeStatus = [self](const ProjectActionItem &record, const QString &status) {
        if (self && self->m_commands.changeStatus) {
            self->m_commands.changeStatus(record, status);
        }
    };
    auto *card = new DesktopSnagRowCard(snag, m_dateFormat, std::move(forward));
    connect(card, &DesktopSnagRowCard::pressed, this, [this, card] {
        // The row is looked up at the moment of the press, because the card may have moved since
        // it was made. A negative row means the view no longer lists the card, and the selection
        // stays as it is.
        const int at = m_rows->rowOfCard(card);
        if (at >= 0) {
            m_selection->setCurrentIndex(m_model->index(at), QItemSelectionModel::ClearAndSelect);
        }
    });
    return card;
}

void SnagRowsView::showSelection() {
    for (int row = 0; row < m_rows->cardCount(); ++row) {
        // A row whose widget is not a snag card gives null here and is passed over.
        if (DesktopSnagRowCard *shown = card(row)) {
            shown->setSelected(m_selection->isRowSelected(row, {}));
        }
    }
}

} // namespace pellorin::project_records
