/*
 * Holds the fixed table of training lessons and picks from it by number, by route path or for the
 * site app. The table is built at first use and shared from then on; the other lists are copies
 * taken from it through trainingLesson(). A help button's path runs from
 * trainingLessonsForRoute(), which finds the lessons for a page, to offeredTrainingLessons(),
 * which narrows them for site users.
 */
#include "shared/input/training_lessons.h"

#include "pellorin_build_config.h"

#include <QRegularExpression>

namespace pellorin {

namespace {

// Rows must stay in number order without gaps, because trainingLesson() uses the number less one
// as the position. A row inserted in the middle means renumbering those after it, the site list
// and the route rules.
QList<TrainingLesson> buildLessons() {
    return {
        {1, "Company and team setup", "company and team setup", "01-company-team.mp4"},
        {2, "Dashboard and Project Workspace", "Dashboard and Project Workspace", "05-dashboard-workspace.mp4"},
        {3, "Leads and pre-construction", "leads and pre-construction", "03-preconstruction.mp4"},
        {4, "Creating your first project", "project setup", "02-create-project.mp4"},
        {5, "Master Programme and weekly resources", "Master Programme and resources", "04-master-resources.mp4"},
        {6, "Build or import a programme", "programme", "06-programme-builder.mp4"},
        {7, "Procurement and orders", "procurement", "10-procurement.mp4"},
        {8, "Mobile Site Workflow", "mobile site workflow", "07-mobile-site-workflow.mp4"},
        {9, "Site Notes, RFI's and Potential Events", "Site Notes, RFI's and Potential Events", "08-site-records.mp4"},
        {10, "Snagging, Trade Links and Client Sign-off", "snagging and client sign-off", "09-snagging-signoff.mp4"},
        {11, "Financial Statement and Variations", "Financial Statement and variations", "11-financial-variations.mp4"},
        {12, "CVR and Commercial Labour", "CVR and Commercial Labour", "12-cvr-labour.mp4"},
        {13, "Portfolio Performance", "portfolio performance", "13-portfolio-performance.mp4"},
        {14, "Reports, Exports and Client Packs", "reports and client packs", "14-reports-client-packs.mp4"},
        {15, "Client Issue Register", "client issue register", "15-client-issue-register.mp4"},
        {16, "Project Evidence Report", "project evidence", "16-project-evidence.mp4"},
        {17, "Defects, Retention and Close-out", "defects, retention and close-out", "17-closeout.mp4"},
    };
}

// Decides both siteTrainingLessons() and isSiteTrainingLesson(). A number outside the table would
// put lesson 1 into the site list, since trainingLesson() falls back to it.
const QList<int> kSiteLessonNumbers{8, 9, 10, 14, 17};

QList<TrainingLesson> lessonsNumbered(std::initializer_list<int> numbers) {
    QList<TrainingLesson> lessons;
    for (int number : numbers) {
        lessons.append(trainingLesson(number));
    }
    return lessons;
}

} // namespace

QString TrainingLesson::tooltip() const {
    return QStringLiteral("Open the guided ") + topic + QStringLiteral(" lesson.");
}

QUrl TrainingLesson::websiteUri() const {
    // The same page for every lesson: none of the lesson's own fields enter the address.
    return detail::trainingWebsiteUri(QStringLiteral(PELLORIN_BUILD_TRAINING_URL));
}

QString TrainingLesson::menuText() const {
    // Width 2, base 10, filled with "0": lesson 8 gives "08", lesson 12 stays "12". The title goes
    // in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("%1 \u00B7 %2").arg(number, 2, 10, QLatin1Char('0')).arg(title);
}

const QList<TrainingLesson> &trainingLessons() {
    static const QList<TrainingLesson> lessons = buildLessons();
    return lessons;
}

const QList<TrainingLesson> &siteTrainingLessons() {
    static const QList<TrainingLesson> lessons = [] {
        QList<TrainingLesson> site;
        for (int number : kSiteLessonNumbers) {
            site.append(trainingLesson(number));
        }
        return site;
    }();
    return lessons;
}

const TrainingLesson &trainingLesson(int number) {
    const auto &all = trainingLessons();
    // 17 reads position 16; 0 and 18 both give the first lesson. The reference points into the
    // shared table, so it stays valid while the program runs.
    return number >= 1 && number <= all.size() ? all.at(number - 1) : all.first();
}

bool isSiteTrainingLesson(const TrainingLesson &lesson) { return kSiteLessonNumbers.contains(lesson.number); }

// Rules run from top to bottom and the first match returns, so their order is part of the result.
// Matching is case-sensitive and expects a bare path: with a trailing slash, "/dashboard/" matches
// no rule.
QList<TrainingLesson> trainingLessonsForRoute(const QString &path) {
    auto is = [&](const char *text) { return path == QLatin1String(text); };
    auto ends = [&](const char *text) { return path.endsWith(QLatin1String(text)); };
    auto starts = [&](const char *text) { return path.startsWith(QLatin1String(text)); };
    auto has = [&](const char *text) { return path.contains(QLatin1String(text)); };
    static const QRegularExpression projectPage(QStringLiteral("^/projects/[^/]+$"));

    if (ends("/procurement-schedule")) {
        return lessonsNumbered({7});
    }
    if (starts("/pre-construction")) {
        return lessonsNumbered({3});
    }
    if (is("/portfolio-performance")) {
        return lessonsNumbered({13});
    }
    // These "contains" rules stand before the suffix rules and win over them: a path such as
    // "/projects/7/evidence/reports" gives lesson 16, not 14.
    if (has("client-issue")) {
        return lessonsNumbered({15});
    }
    if (has("evidence")) {
        return lessonsNumbered({16});
    }
    if (has("action-log") || has("delay-log") || has("internal-event")) {
        return lessonsNumbered({9});
    }
    if (is("/dashboard")) {
        return lessonsNumbered({2, 17});
    }
    if (is("/settings") || is("/team-access") || is("/admin")) {
        return lessonsNumbered({1});
    }
    if (is("/projects")) {
        return lessonsNumbered({4});
    }
    if (starts("/master-programme")) {
        return lessonsNumbered({5});
    }
    // The leading slash makes the suffix a whole segment, so "/master-programme" does not end in
    // "/programme".
    if (ends("/programme") || ends("/programme/builder") || ends("/team-sheet")) {
        return lessonsNumbered({6});
    }
    if (ends("/snag-list")) {
        return lessonsNumbered({10});
    }
    if (ends("/actions") || ends("/site-survey")) {
        return lessonsNumbered({9});
    }
    if (ends("/reports")) {
        return lessonsNumbered({14});
    }
    // Must stay above the "/commercial" rule, which also matches this ending and would give lesson
    // 11.
    if (ends("/labour-model/commercial")) {
        return lessonsNumbered({12});
    }
    if (ends("/labour-model")) {
        return lessonsNumbered({6, 12});
    }
    if (ends("/cvr")) {
        return lessonsNumbered({12});
    }
    if (ends("/commercial") || ends("/variations")) {
        return lessonsNumbered({11});
    }
    if (projectPage.match(path).hasMatch()) {
        return lessonsNumbered({2});
    }
    return {};
}

// Order is kept: the dashboard's lessons 2 and 17 become 17 alone, while 6 and 12 leave nothing
// and become lesson 8. Without `siteOnly` an empty list stays empty.
QList<TrainingLesson> offeredTrainingLessons(const QList<TrainingLesson> &lessons, bool siteOnly) {
    if (!siteOnly) {
        return lessons;
    }
    QList<TrainingLesson> site;
    for (const auto &lesson : lessons) {
        if (isSiteTrainingLesson(lesson)) {
            site.append(lesson);
        }
    }
    if (site.isEmpty()) {
        site.append(trainingLesson(8));
    }
    return site;
}

namespace detail {

QUrl trainingWebsiteUri(const QString &configuredAddress) {
    // Trimming comes first, as a space at the end would hide the slashes from the loop:
    // "training// " ends as "training/".
    QString address = configuredAddress.trimmed();
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return QUrl(address + QLatin1Char('/'));
}

} // namespace detail

} // namespace pellorin
