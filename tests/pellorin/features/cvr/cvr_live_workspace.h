#pragma once
// One workspace on the local backend for the CVR live tests: an administrator, a member allowed
// commercial figures workspace-wide and a member without; projects with both members assigned;
// and the CVR records a project's commercial document holds, read past every policy.

#include "backend_http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <utility>

struct CvrLiveWorkspace {
    pellorin::testing::BackendHttp b;
    QByteArray admin, commercial, plain;
    QString adminId, workspaceId, adminEmail, commercialEmail, plainEmail;

    // Signs the three up under `prefix`; a test checks ready() afterwards.
    void setUp(const QString &prefix) {
        adminEmail = pellorin::testing::uniqueEmail(prefix + QStringLiteral(".admin"));
        commercialEmail = pellorin::testing::uniqueEmail(prefix + QStringLiteral(".commercial"));
        plainEmail = pellorin::testing::uniqueEmail(prefix + QStringLiteral(".plain"));
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Cost Co"}});
        if (admin.isEmpty()) {
            return;
        }
        workspaceId = b.workspaceOf(admin);
        QString commercialId;
        std::tie(commercial, commercialId) = b.join(adminId, workspaceId, commercialEmail, "Cal Commercial", "user");
        // Commercial documents open to members allowed commercial figures, not to a project flag alone.
        if (b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(commercialId),
                   QJsonObject{{"can_view_commercial", true}}, b.serviceKey)
                .status != 200) {
            commercial.clear();
        }
        plain = b.join(adminId, workspaceId, plainEmail, "Pat Plain", "user").first;
    }
    bool ready() const { return !admin.isEmpty() && !commercial.isEmpty() && !plain.isEmpty(); }

    // A new project with both members assigned; the plain member's assignment carries
    // `plainAssignmentCommercial`, which opens nothing on its own.
    QString project(const QString &name, bool plainAssignmentCommercial) {
        const pellorin::testing::Reply p = b.send("POST", "/rest/v1/projects?select=id",
                                                  QJsonObject{{"workspace_id", workspaceId},
                                                              {"project_name", name},
                                                              {"client_name", "Cleo Client"},
                                                              {"contract_value", 90000}},
                                                  admin);
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        for (const auto &[token, flag] : {std::pair{commercial, true}, std::pair{plain, plainAssignmentCommercial}}) {
            const QString userId = b.get("/auth/v1/user", token).object()["id"].toString();
            b.send("POST", "/rest/v1/project_assignments",
                   QJsonObject{{"project_id", id},
                               {"workspace_id", workspaceId},
                               {"user_id", userId},
                               {"can_view_commercial", flag}},
                   admin);
        }
        return id;
    }

    QJsonArray storedRecords(const QString &projectId) {
        const QJsonArray rows =
            b.get("/rest/v1/commercial_statements?select=statement_json&project_id=eq." + projectId, b.serviceKey)
                .rows();
        return rows.isEmpty() ? QJsonArray() : rows.first()["statement_json"].toObject()["cvr_records"].toArray();
    }
};
