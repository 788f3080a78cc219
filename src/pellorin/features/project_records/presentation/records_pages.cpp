/*
 * Binds two page names to factories that turn loosely typed navigation arguments into the typed
 * options of each page. Each request builds a new page and hands it to the caller. The names and
 * argument keys are plain strings shared with whoever opens the pages, so a changed spelling is
 * not caught when compiling.
 */
#include "features/project_records/presentation/records_pages.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/page_registry.h"
#include "features/project_records/presentation/client_review_page.h"
#include "features/project_records/presentation/project_actions_page.h"

namespace pellorin::project_records {

namespace {

// Keeps "not given" apart from "given but empty": a missing key yields an invalid variant and so
// no value, while an empty text stays an empty text.
std::optional<QString> optionalArgument(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

void registerRecordsPages() {
    // The review links' public pages: the token alone decides what they show and may answer.
    registerAppPage(QStringLiteral("ProjectActionsClientReviewPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectActionsClientReviewPage::Arguments arguments;
        arguments.projectId = request.args.value(QStringLiteral("id")).toString();
        arguments.token = optionalArgument(request.args.value(QStringLiteral("token"))).value_or(QString());
        arguments.type = optionalArgument(request.args.value(QStringLiteral("type")));
        arguments.snagList = optionalArgument(request.args.value(QStringLiteral("snagList")));
        return new ProjectActionsClientReviewPage(std::move(arguments),
                                                  ClientReviewServices::forApp(request.container));
    });
    registerAppPage(QStringLiteral("ProjectActionsPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectActionsPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        const QVariant project = request.args.value(QStringLiteral("project"));
        // The project is taken only when the variant holds exactly a Project. With any other type
        // the option stays unset and the page has just the id to go by.
        if (project.metaType() == QMetaType::fromType<Project>()) {
            options.project = project.value<Project>();
        }
        const QVariant returnPath = request.args.value(QStringLiteral("returnPath"));
        if (returnPath.isValid() && !returnPath.isNull()) {
            options.returnPath = returnPath.toString();
        }
        const QVariant section = request.args.value(QStringLiteral("initialSection"));
        if (section.isValid() && !section.isNull()) {
            options.initialSection = section.toString();
        }
        if (request.args.value(QStringLiteral("hasBackAction")).toBool()) {
            // The navigation is looked up when back is used, not when the page is made, and
            // nothing is popped when there is no page to return to.
            options.onBack = [] {
                if (AppNavigation *navigation = AppNavigation::current(); navigation && navigation->canPop()) {
                    navigation->pop();
                }
            };
        }
        return new ProjectActionsPage(std::move(options));
    });
}

} // namespace pellorin::project_records
