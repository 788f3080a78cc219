#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QHash>
#include <QPointer>
#include <QRgb>
#include <QWidget>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pellorin::team_plan {

class TeamSheetController;
class TeamSheetEmptyMessage;
class TeamSheetPoolCard;

// A card's availability line and its colour: leave named by day, then "Available 3 of 5 weekdays"
// (or "of 2 weekend days"); red with sick leave, amber with annual leave only, else green.
struct TeamSheetAvailabilityLine {
    QString text;
    QRgb colour = 0;
    bool operator==(const TeamSheetAvailabilityLine &) const = default;
};
TeamSheetAvailabilityLine teamSheetAvailabilityLine(const TeamSheetDaySet &annual, const TeamSheetDaySet &sick,
                                                    int availableDays, bool weekend);
// Whether a search text (trimmed, any case) finds a member by display name or job title.
bool teamSheetPoolMatches(const WorkspaceMember &member, const QString &search);

// A contact detail shown as a mark and the value in bold, or the fallback in normal weight when the
// value is blank; the text can be selected and copied.
class TeamSheetContactLine : public QWidget {
    Q_OBJECT

public:
    TeamSheetContactLine(const QString &symbol, const std::optional<QString> &value, const QString &fallback,
                         QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text;
};

// The people who may be placed this week, with what the next drop places (weekdays or the weekend,
// the whole block or chosen days, days or nights) and a search. An editor drags a person onto a
// project card, and drops a person's row back here to take it off its project. With a large staff
// most cards are out of view: a card makes its labels and buttons as it comes near the view (or
// takes focus, or is asked for), and until then is an empty card of a built one's height.
class TeamSheetOperativePool : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetOperativePool(TeamSheetController *sheet, QWidget *parent = nullptr);
    ~TeamSheetOperativePool() override;
    void refresh();
    // The single column shows the pool's own heading.
    void setCompact(bool compact);

    QLineEdit *searchField() const { return m_search; }
    QAction *clearSearchAction() const { return m_clearSearch; }
    QStringList listedNames() const;
    // The card of a listed person, by member id, built.
    QWidget *entry(const QString &memberId) const;
    // Whether the person's card has made its parts yet; false when not listed.
    bool entryBuilt(const QString &memberId) const;
    // Builds the cards in view, or within a view's height above or below it.
    void buildCardsInView();
    // The same once the event loop is idle (and the layouts now pending have run).
    void buildCardsInViewSoon();
    TeamSheetEmptyMessage *emptyMessage() const { return m_empty; }
    QList<QAbstractButton *> dayChips() const { return m_dayChips; }
    bool dropHighlighted() const { return m_dropHover; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool accepts(const QMimeData *data) const;
    void setDropHover(bool hover);

    QPointer<TeamSheetController> m_sheet;
    QWidget *m_heading;
    QLabel *m_headingText;
    QLabel *m_dropBanner;
    QCheckBox *m_weekend;
    QLabel *m_weekendSubtitle;
    QLineEdit *m_search;
    QAction *m_clearSearch;
    QPushButton *m_fullWeek;
    QPushButton *m_chooseDays;
    QPushButton *m_days;
    QPushButton *m_nights;
    QList<QAbstractButton *> m_dayChips;
    QLabel *m_splitNote;
    TeamSheetEmptyMessage *m_empty;
    QWidget *m_body;
    QVBoxLayout *m_list;
    QHash<QString, TeamSheetPoolCard *> m_cards;
    int m_cardHeight = 0;
    bool m_buildQueued = false;
    bool m_compact = false;
    bool m_dropHover = false;
};

} // namespace pellorin::team_plan
