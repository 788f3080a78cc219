// The owner portal's summary shaped from its tables once they have arrived: 2,000 workspaces,
// 40,000 members, 60,000 projects, 3,000 account rows and 5,000 invitations, read from their pages
// into rows and counted per company. Target: under 150 ms.
// The time is wall time; the CPU column counts every thread of the process.

#include "features/admin/domain/admin_dashboard_summary.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>

using namespace pellorin;

namespace {

// Times the shaping of a dashboard summary from five tables, with and without reading the rows out
// of their JSON pages. pages() generates the tables once, cut into pages, and both benchmarks
// share them. objectsOf() flattens the pages of a table into one list, and
// AdminDashboardSummary::fromTables() counts over the five lists. BM_AdminSummary repeats both
// steps in each iteration, BM_AdminSummaryCounting only the second, so the difference between them
// is the cost of reading the pages.
constexpr int workspaceCount = 2000;

// Serves for every kind of id, not just workspaces. Other tables add an offset (members 100000,
// users 200000, projects 300000 and so on) that is larger than any row count here, so no two
// ranges meet.
QString workspaceId(int index) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0'));
}

QJsonArray rows(int count, const std::function<QJsonObject(int)> &make) {
    QJsonArray all;
    for (int index = 0; index < count; ++index) {
        all.append(make(index));
    }
    return all;
}

// The pages as they arrive, 1,000 rows each.
struct Pages {
    QList<QJsonArray> workspaces, members, projects, accounts, invitations;
};

// Cuts the rows into pages in their order; 2,000 rows give two pages. The last page may be short,
// and no rows give no pages at all.
QList<QJsonArray> pagesOf(const QJsonArray &all) {
    QList<QJsonArray> pages;
    for (qsizetype from = 0; from < all.size(); from += 1000) {
        QJsonArray page;
        for (qsizetype index = from; index < std::min<qsizetype>(from + 1000, all.size()); ++index) {
            page.append(all.at(index));
        }
        pages.append(page);
    }
    return pages;
}

const Pages &pages() {
    // Made on the first call and kept, so both benchmarks have to call pages() before their loop
    // to leave the making untimed.
    static const Pages made = [] {
        Pages p;
        p.workspaces = pagesOf(rows(workspaceCount, [](int i) {
            return QJsonObject{{"id", workspaceId(i)},
                               {"name", QStringLiteral("Company %1 Builders").arg(i)},
                               {"created_at", "2026-01-05T10:00:00.123456+00:00"}};
        }));
        p.members = pagesOf(rows(40000, [](int i) {
            // Each workspace gets 20 members. The suspended test comes first: member 85 is
            // divisible by both 17 and 5 and is suspended, member 10 has a null status, member 1
            // is active. As 2000 is a multiple of 20, the admins gather in every twentieth
            // workspace.
            return QJsonObject{
                {"id", workspaceId(100000 + i)},
                {"workspace_id", workspaceId(i % workspaceCount)},
                {"user_id", workspaceId(200000 + i)},
                {"status", i % 17 == 0 ? "suspended" : (i % 5 == 0 ? QJsonValue() : QJsonValue("active"))},
                {"company_role", i % 20 == 0 ? "company_admin" : "user"},
                {"display_name", QStringLiteral("Member %1").arg(i)},
                {"created_at", "2026-02-05T10:00:00.123456+00:00"}};
        }));
        p.projects = pagesOf(rows(60000, [](int i) {
            // 7 and 2000 share no factor, so the projects still spread evenly, 30 to a workspace,
            // but neighbouring rows belong to different ones.
            return QJsonObject{{"id", workspaceId(300000 + i)},
                               {"workspace_id", workspaceId((i * 7) % workspaceCount)},
                               {"project_name", QStringLiteral("Project %1").arg(i)},
                               {"status", "Active"},
                               {"created_at", "2026-03-05T10:00:00.123456+00:00"}};
        }));
        p.accounts = pagesOf(rows(3000, [](int i) {
            // With 3,000 rows for 2,000 workspaces, the first 1,000 workspaces have two account
            // rows and the others one, so the summary meets duplicates.
            return QJsonObject{{"id", workspaceId(400000 + i)},
                               {"workspace_id", workspaceId(i % workspaceCount)},
                               {"billing_contact_name", QStringLiteral("Bill %1").arg(i)},
                               {"billing_contact_email", QStringLiteral("bill%1@example.com").arg(i)},
                               {"billing_contact_phone", "01234 567890"},
                               {"billing_notes", "Pays by invoice"}};
        }));
        p.invitations = pagesOf(rows(5000, [](int i) {
            // Every third role has spaces around it, so the summary also meets text that is not
            // trimmed.
            return QJsonObject{{"id", workspaceId(500000 + i)},
                               {"workspace_id", workspaceId(i % workspaceCount)},
                               {"company_role", i % 3 == 0 ? " company_admin " : "user"},
                               {"status", i % 4 == 0 ? "accepted" : "pending"},
                               {"display_name", QStringLiteral("Invitee %1").arg(i)},
                               {"invited_email", QStringLiteral("invitee%1@example.com").arg(i)},
                               {"job_title", "Director"}};
        }));
        return p;
    }();
    return made;
}

QList<QJsonObject> objectsOf(const QList<QJsonArray> &arrived) {
    QList<QJsonObject> objects;
    for (const QJsonArray &page : arrived) {
        for (const QJsonValue &row : page) {
            // An entry that is not an object is skipped, not turned into an empty row.
            if (row.isObject()) {
                objects.append(row.toObject());
            }
        }
    }
    return objects;
}

void BM_AdminSummary(benchmark::State &state) {
    const Pages &arrived = pages();
    for (auto _ : state) {
        // The tables are made anew in each iteration, so filling and freeing them is part of the
        // time.
        admin::AdminSummaryTables tables;
        tables.workspaces = objectsOf(arrived.workspaces);
        tables.members = objectsOf(arrived.members);
        tables.projects = objectsOf(arrived.projects);
        tables.accounts = objectsOf(arrived.accounts);
        tables.invitations = objectsOf(arrived.invitations);
        const admin::AdminDashboardSummary summary = admin::AdminDashboardSummary::fromTables(
            tables, admin::WebsiteAnalyticsSummary(), QDateTime::currentDateTime());
        benchmark::DoNotOptimize(summary.subscribers.size());
    }
}
BENCHMARK(BM_AdminSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counting alone, the rows already read from their pages.
void BM_AdminSummaryCounting(benchmark::State &state) {
    const Pages &arrived = pages();
    // Filled once before the loop and reused unchanged by each iteration.
    admin::AdminSummaryTables tables;
    tables.workspaces = objectsOf(arrived.workspaces);
    tables.members = objectsOf(arrived.members);
    tables.projects = objectsOf(arrived.projects);
    tables.accounts = objectsOf(arrived.accounts);
    tables.invitations = objectsOf(arrived.invitations);
    for (auto _ : state) {
        const admin::AdminDashboardSummary summary = admin::AdminDashboardSummary::fromTables(
            tables, admin::WebsiteAnalyticsSummary(), QDateTime::currentDateTime());
        benchmark::DoNotOptimize(summary.subscribers.size());
    }
}
BENCHMARK(BM_AdminSummaryCounting)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Expands to main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
