#pragma once

#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/snag_services.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/snag_lists.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
class DateSelect;
class PellorinButton;
} // namespace pellorin

namespace pellorin::site {

// "Add snag list": the list type chips, the heading that follows them and the
// list date. "Add first snag" hands the preset to chosen().
class MobileSnagListStartSheet : public QWidget {
    Q_OBJECT

public:
    explicit MobileSnagListStartSheet(Project project, QWidget *parent = nullptr);
    QString type() const { return m_type; }
    QDateTime listDate() const { return m_listDate; }
    QString heading() const;
    void chooseType(const QString &type);
    QList<QPushButton *> typeChips() const { return m_chips; }
    DateSelect *dateButton() const { return m_date; }
    PellorinButton *addButton() const { return m_add; }

Q_SIGNALS:
    void chosen(site::MobileSnagListPreset preset);

private:
    QString m_type;
    QDateTime m_listDate;
    QLabel *m_heading;
    QList<QPushButton *> m_chips;
    DateSelect *m_date;
    PellorinButton *m_add;
};

// The preset of the list to start, or none when the sheet was dismissed.
QCoro::Task<std::optional<site::MobileSnagListPreset>> showMobileSnagListStartSheet(QWidget *context, Project project);

// One list on the overview: badge, title, date, the four count pills and an
// arrow; a tap selects it.
class MobileSnagListHeaderButton : public QWidget {
    Q_OBJECT

public:
    MobileSnagListHeaderButton(const records::MobileSnagListGroup &list, std::function<void()> onTap,
                               QWidget *parent = nullptr);
    QStringList pillTexts() const { return m_pills; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList m_pills;
    std::function<void()> m_onTap;
};

// One snag of a list: the first photo (or a camera placeholder), title, detail
// line and status; a tap outside the photo edits it.
class MobileSnagTile : public QWidget {
    Q_OBJECT

public:
    MobileSnagTile(const ProjectActionItem &snag, std::function<void()> onEdit, QWidget *parent = nullptr);
    QString statusText() const;
    QColor statusColour() const;
    QString detailText() const;
    bool hasThumbnail() const { return m_thumbnail; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_status;
    QLabel *m_detail;
    QColor m_colour;
    bool m_thumbnail = false;
    std::function<void()> m_onEdit;
};

// Builds, previews and logs the PDF of one list (A4 landscape, 2 cm margins).
// Failures reach the caller.
QCoro::Task<> printMobileSnagListReport(SiteSnagServices services, Project project, QList<ProjectActionItem> snags,
                                        QList<ProjectActionItem> drawings, QString title);

// Issues and shares the trade snagging or client sign-off link of a list,
// stamping the snags concerned; the outcome is said over `context`.
QCoro::Task<> copyMobileSnagLink(QWidget *context, SiteSnagServices services, site::SnagLinkKind kind,
                                 QList<ProjectActionItem> records, records::MobileSnagListGroup group, Project project);

// "Snag List": the project's snag lists with their counts, or one list's snags
// with its PDF, links and deletion.
class MobileSnagListScreen : public SiteRecordsScreen {
    Q_OBJECT

public:
    using StartSheet = std::function<QCoro::Task<std::optional<site::MobileSnagListPreset>>(QWidget *, Project)>;
    using EditorOpener = std::function<QCoro::Task<>(
        QWidget *context, SiteSnagServices services, Project project, QList<ProjectActionItem> records,
        site::MobileSnagListPreset preset, std::optional<ProjectActionItem> existing)>;

    explicit MobileSnagListScreen(SiteScreenContext context, SiteSnagServices services = {}, QWidget *parent = nullptr);

    std::optional<QString> selectedKey() const { return m_selectedKey; }
    void selectList(const QString &key);
    void goBack();
    // The services with the app's wherever the screen was given none.
    SiteSnagServices services() const;
    // What opens the start sheet and the editor (the app's unless a test puts its
    // own in).
    void setOpeners(StartSheet startSheet, EditorOpener editor);

    QCoro::Task<> addSnagList();
    QCoro::Task<> addSnag();
    QCoro::Task<> editSnag(ProjectActionItem snag);
    QCoro::Task<> printSelectedList();
    QCoro::Task<> shareSelectedList(site::SnagLinkKind kind);
    QCoro::Task<> deleteSelectedList();

protected:
    QWidget *buildContent(const QList<ProjectActionItem> &records) override;

private:
    std::optional<records::MobileSnagListGroup> selectedList() const;
    QWidget *overview(const QList<ProjectActionItem> &snags, const QList<records::MobileSnagListGroup> &lists);
    QWidget *detail(const records::MobileSnagListGroup &list);
    // A page's column with the top bar in place.
    QWidget *pageColumn(QVBoxLayout **column);

    SiteSnagServices m_services;
    QPointer<state::ProviderContainer> m_container;
    std::optional<QString> m_selectedKey;
    StartSheet m_startSheet;
    EditorOpener m_editor;
};

// Puts the snag lists screen on the site app's screen registry.
void registerSiteSnagListScreen();

} // namespace pellorin::site
