#pragma once

#include "model/records/domain/project_action_item.h"
#include "features/project_records/domain/snag_close_out.h"
#include "features/project_records/presentation/record_row_card.h"

#include <QColor>
#include <QFrame>
#include <QString>

class QBoxLayout;
class QLabel;

namespace pellorin::project_records {

// One snag in the register: reference badge; category, RAG and area pills; title and details; the
// due block, status selector and edit and delete buttons; trade, risk, sign-off and completion
// photo pills; and, when the snag has activity or pictures, its activity log beside (or, on a
// narrow card, above) its evidence thumbnails. The border takes the accent of the snag's state:
// signed off, ready for sign-off, overdue or pending.
//
// A card can be given a newer copy of its snag (setRecord) and redraws itself in place, so a
// control inside it keeps its focus when the list around it is refreshed.
class DesktopSnagRowCard : public QFrame {
    Q_OBJECT

public:
    DesktopSnagRowCard(const ProjectActionItem &snag, const QString &dateFormat, RecordRowCommands commands,
                       QWidget *parent = nullptr);

    const ProjectActionItem &record() const { return m_record; }
    void setRecord(const ProjectActionItem &snag);
    SnagRowAccent accent() const { return m_accent; }
    QColor accentColour() const;
    // Whether the activity log and evidence stand side by side (wide card) or one above the other.
    bool activitySideBySide() const;
    // Drawn with the selection's outline.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // From this width of the card's content the activity log and evidence stand side by side.
    static constexpr int sideBySideWidth = 780;
    // From this width the due block, status and buttons stand right of the text, not under it.
    static constexpr int wideRowWidth = 680;

Q_SIGNALS:
    // A press anywhere on the card that no control inside it took.
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void build();
    void arrange(int width);

    ProjectActionItem m_record;
    QString m_dateFormat;
    RecordRowCommands m_commands;
    SnagRowAccent m_accent = SnagRowAccent::pending;
    bool m_selected = false;
    QWidget *m_content = nullptr;
    QBoxLayout *m_headRow = nullptr; // the text and the due / status / buttons block
    QBoxLayout *m_activityRow = nullptr;
};

// The register's card of a record: the snag card for a snag, the ordinary row card otherwise.
QWidget *registerRowCard(const ProjectActionItem &record, const QString &dateFormat, RecordRowCommands commands);

} // namespace pellorin::project_records
