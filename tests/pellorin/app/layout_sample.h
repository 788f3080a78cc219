#pragma once

// What the layout test renders its pages over: a company's realistic data (Sample), the states a
// page is shown in (PageState), and what a registered page's first state reads (PageSample).
//
// The data of each area of the app lives in its own source, so that the areas can grow apart:
// layout_samples_commercial.cpp (statements, CVR, labour, procurement), layout_samples_company.cpp
// (company programme, people, accounts, owner portal) and layout_samples_records.cpp (records,
// design, site, pipeline, reports). Each offers its pages' samples and its extra states; the test
// merges them. An area's own helpers live in its namespace below `layoutsamples`.

#include "composed_app.h"
#include "fake_accounts_backend.h"
#include "fake_defaults_remote.h"
#include "fake_navigation.h"

#include "core/session/access_records.h"
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "shared/kit/kit_views.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

struct FakeCommercialRemote;

namespace layoutsamples {

using namespace pellorin;
using pellorin::testing::FakeAccountsBackend;

WorkspaceMember member(const QString &id, CompanyRole role, const QString &name, const QString &email,
                       const QString &title);
Project sampleProject(const QString &id, const QString &name, ProjectStatus status);

// A workspace with an administrator viewing it, members and invitations with long texts, stored
// report defaults, and an accounts backend that answers the account pages.
struct Sample {
    QTemporaryDir folder;
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> accounts = std::make_shared<FakeAccountsBackend>();
    std::shared_ptr<testing::FakeDefaultsRemote> defaults = std::make_shared<testing::FakeDefaultsRemote>();
    testing::FakeNavigation navigation;
    CompanyRole viewerRole = CompanyRole::companyAdmin;
    bool signedIn = false;
    QString launchAddress;
    QMap<QString, QString> settings; // app settings in place before the page opens
    QStringList flags;               // app flags set before the page opens
    QList<WorkspaceMember> members{
        member("1", CompanyRole::companyAdmin, "Alexandra Montgomery-Whitfield", "alexandra.montgomery@quaybuild.co.uk",
               "Managing Director"),
        member("2", CompanyRole::manager, "Sam Lee", "sam.lee@quaybuild.co.uk",
               "Senior • Project Manager • Site Manager"),
        member("3", CompanyRole::user, "Priya Chandrasekaran", "priya@quaybuild.co.uk", "Quantity Surveyor")};
    QList<WorkspaceInvitation> invitations;
    // A project in every status, one of them named with an "&".
    QList<Project> projects{
        sampleProject("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active),
        sampleProject("p2", "Northgate Primary School Kitchen and Dining Hall Remodelling", ProjectStatus::completed),
        sampleProject("p3", "Quayside Offices", ProjectStatus::planned),
        sampleProject("p4", "Smith & Sons Warehouse Roof & Cladding", ProjectStatus::defectsPeriod),
        sampleProject("p5", "Riverside Apartments Block C", ProjectStatus::onHold)};
    bool recordsInPlace = false; // a state gave the project's records itself
    bool isEmpty = false;        // empty() was called: what a page builds itself is to hold nothing either

    Sample();
    ~Sample();
    Sample(const Sample &) = delete;
    Sample &operator=(const Sample &) = delete;

    // Nothing recorded yet: the administrator alone, no invitations, no projects, no records.
    void empty();
    // Records of every kind the register keeps, with long titles and an "&", and a programme in the
    // local copy; left alone when a state gave its own records.
    void installRecords();
    // Puts the data in place; called once the test has adjusted the fields above.
    void install();
};

// ---- finding controls the way a user does ----

QLineEdit *field(QWidget *root, const QString &hint);
QAbstractButton *button(QWidget *root, const QString &text);

template<typename T>
bool anyVisible(QWidget *root) {
    for (T *w : root->findChildren<T *>()) {
        if (w->isVisible()) {
            return true;
        }
    }
    return false;
}

bool showsNotice(QWidget *root);
void fill(QWidget *page, const QString &hint, const QString &text);
void press(QWidget *page, const QString &text);
// Picks the first entry of the first drop-down, as a user choosing from it.
void chooseFirst(QWidget *page);

// ---- data sources more than one area puts in place ----

// A plain picture as an image data address, for the pages and dialogs that draw on one.
QString layoutPictureDataUrl(int width, int height);
// Projects' commercial documents on a stand-in backend that also takes saves; the stand-in is
// returned, for what else it answers (a review link's procedure).
std::shared_ptr<FakeCommercialRemote> installCommercialDocuments(Sample &sample, const QJsonArray &rows);

// ---- the pages' states ----

// What a registered page's first state reads. Both renderings get `args`; the rendering over data
// runs `data`, the empty one `none` (the same sources answering "nothing yet", which is not a
// failure to read them).
struct PageSample {
    QVariantMap args{};
    std::function<void(Sample &)> data{};
    std::function<void(Sample &)> none{};
    // Shows the page itself where the route table's factory cannot be given its sources (a page
    // opened by a review link): given the Sample, empty or not.
    std::function<QWidget *(Sample &)> build{};
    std::function<bool(QWidget *)> ready{}; // when the page has settled, if not once no spinner shows
    bool showsNoData = false;               // a page with nothing to load: its two renderings may well be the same
};

struct PageState {
    QString page; // a registered page, or empty with `build`
    QVariantMap args{};
    std::function<void(Sample &)> before{};         // adjusts the data before the page is made
    std::function<void(QWidget *, Sample &)> act{}; // what a user does once it shows
    std::function<bool(QWidget *)> ready = [](QWidget *page) { return !anyVisible<PellorinSpinner>(page); };
    // A page the route table shows without registering it, over the Sample (empty() gives an empty one).
    std::function<QWidget *(Sample &)> build{};
    bool failureState = false; // the state is a failure to read, as a user meets it ("could not be found")
    bool showsNoData = false;  // the state has nothing to load (a sign-in form): data and empty look alike
};

// Each area's samples of its registered pages, by page name, and its states beyond a page's first,
// by state name ("Page: what it shows").
QMap<QString, PageSample> commercialPageSamples();
QMap<QString, PageState> commercialStates();
QMap<QString, PageSample> companyPageSamples();
QMap<QString, PageState> companyStates();
QMap<QString, PageSample> recordsPageSamples();
QMap<QString, PageState> recordsStates();

// ---- what the dialogs share with the pages ----

namespace companyarea {
// The weekly resource plan's sample: site managers with a clash, leave with and without cover, a
// long name and a project nobody runs, over the twelve weeks from this Monday.
struct ResourcePlanSample {
    QList<MasterProgrammeProjectRow> rows;
    QList<WorkspaceMember> staff;
    QList<ResourceLeavePeriod> leave;
};
ResourcePlanSample resourcePlanSample();
resource_plan::AnnualLeaveInputs resourcePlanLeaveInputs();
} // namespace companyarea

namespace recordsarea {
// A project's thirty site visits, each with its notes, photos and an open action carried forward.
QList<ProjectActionItem> siteVisitSampleRecords();
} // namespace recordsarea

} // namespace layoutsamples
