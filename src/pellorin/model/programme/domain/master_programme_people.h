#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_row.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The three project roles the delivery-team cells edit.
enum class ProjectStaffRole { projectManager, quantitySurveyor, siteManager };
QString projectStaffRoleLabel(ProjectStaffRole role);

// The four roles the resource plan counts people in; the name is also the leave store's role key.
enum class ResourceRole { allocatedManager, projectManager, quantitySurveyor, siteManager };
QString resourceRoleName(ResourceRole role);
std::optional<ProjectStaffRole> staffRoleOf(ResourceRole role);

// A project's purchase-order state as its `purchase_order_reference` holds it.
enum class PurchaseOrderStatus { awaitingPo, loiReceived, poReceived };
// Trimmed and lower-cased: "loi received"/"loi recieved", "po received"/"po recieved"/"yes";
// anything else awaits its PO.
PurchaseOrderStatus purchaseOrderStatusFromStored(const std::optional<QString> &stored);
// "Awaiting PO", "LOI Received", "PO Received": both the label and the stored text.
QString purchaseOrderStatusLabel(PurchaseOrderStatus status);

// "TBC" first, "Unassigned" last, everyone else by lower-cased name: negative, zero or positive.
int resourcePersonNameComparator(const QString &a, const QString &b);

// One person in one resource role, narrowing the master programme to that person's projects.
struct ResourcePersonFilter {
    ResourceRole role = ResourceRole::allocatedManager;
    QString name;

    bool matches(const MasterProgrammeProjectRow &row) const;
    // Same role and the same name ignoring case.
    bool operator==(const ResourcePersonFilter &other) const;
};
size_t qHash(const ResourcePersonFilter &filter, size_t seed = 0);

bool memberMatchesStaffRole(const WorkspaceMember &member, ProjectStaffRole role);
bool isSeniorManagerProgrammeMember(const WorkspaceMember &member);
// The display names, in list order and with duplicates, of the members the role's test admits.
QStringList resourceAvailableNames(const QList<WorkspaceMember> &members, ResourceRole role);

// One person the staff and cover pickers offer.
struct StaffCandidate {
    QString name;
    QString email;
    QString phone;
    std::optional<WorkspaceMember> member; // none for the "TBC" entry and a site manager without a login
    bool isNonLogin = false;
};
// The members of the role, one per lower-cased name (the first listed), sorted, "TBC" in front.
QList<StaffCandidate> staffCandidates(const QList<WorkspaceMember> &members, ProjectStaffRole role);

// The person filters the master programme's rows offer, role by role, each role's names in the
// person order with "Unassigned" when a row has nobody in it.
QList<ResourcePersonFilter> masterProgrammeTeamFilters(const QList<MasterProgrammeProjectRow> &rows);

} // namespace pellorin
