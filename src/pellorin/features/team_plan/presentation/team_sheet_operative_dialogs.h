#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "features/team_plan/domain/team_sheet_dialog_rules.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace pellorin::team_plan {

// "Manage site resources": the team sheet's own people (operatives, site managers without a login,
// agency labour), searched, added, edited and removed in a working copy. Answers the whole list on
// "Save site resources", none on "Cancel"; nothing is stored here.
QCoro::Task<std::optional<QList<TeamSheetOperative>>>
showManageOperativesDialog(QWidget *parent, QList<TeamSheetOperative> operatives, QList<WorkspaceMember> members);

// "Add site resource" (with the new person's id) or "Edit site resource" (with the person).
QCoro::Task<std::optional<TeamSheetOperative>>
showOperativeDetailsDialog(QWidget *parent, std::optional<TeamSheetOperative> operative, QString newId);

class ManageOperativesDialog : public DialogFrame {
    Q_OBJECT

public:
    ManageOperativesDialog(QList<TeamSheetOperative> operatives, QList<WorkspaceMember> members, QWidget *parent);

    // The working list, sorted by surname as shown.
    const QList<TeamSheetOperative> &items() const { return m_items; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *copyButton() const { return m_copy; }
    // The names listed now.
    QStringList listedNames() const;
    // The list's text when it lists nobody; empty otherwise.
    QString emptyText() const;

    // Opens the details dialog for a new person, or for the one at `index` of items().
    QCoro::Task<> add();
    QCoro::Task<> edit(qsizetype index);
    void remove(qsizetype index);
    void copyAllEmails();

private:
    void redraw();
    QWidget *entry(const TeamSheetOperative &person, qsizetype index);

    QList<TeamSheetOperative> m_items;
    QList<WorkspaceMember> m_members;
    QLineEdit *m_search;
    QPushButton *m_copy;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};

class OperativeDetailsDialog : public DialogFrame {
    Q_OBJECT

public:
    OperativeDetailsDialog(std::optional<TeamSheetOperative> operative, QString newId, QWidget *parent);

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *field(const QString &name) const;
    // Checks the fields; closes with the person, or shows what is missing and stays open.
    void save();
    std::optional<TeamSheetOperative> savedOperative() const { return m_result; }

private:
    void showType();

    QString m_id;
    QComboBox *m_type;
    QWidget *m_agency;
    QLabel *m_phoneCaption;
    QLabel *m_emailCaption;
    std::optional<TeamSheetOperative> m_result;
};

} // namespace pellorin::team_plan
