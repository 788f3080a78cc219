// The status sheet and the verbal completion sign-off: what each writes, what it refuses before
// writing, what the user is told when the backend refuses, and how the sign-off history reads.

#include "features/projects/presentation/project_status_sheet.h"
#include "features/projects/presentation/verbal_completion_dialog.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/domain/completion_signoff.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "fake_accounts_backend.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using namespace pellorin::testing;

namespace {

// One row in an array, as the backend answers its status procedures. Passing a status other than
// "Completed" gives an answer that arrives without error but does not confirm the completion.
QJsonValue completedRow(const QString &status = QStringLiteral("Completed")) {
    return QJsonArray{QJsonObject{{"id", "p1"}, {"status", status}}};
}

// A container whose projects repository works over a recording backend; the dialogs are made under
// a host attached to it. Counts the single-project reads so that a test sees what the projects' store
// told to read again; the stand-in readers follow its notice as the real ones do.
struct SheetFixture {
    QTemporaryDir dir;
    // Declared before the host, so the host is destroyed while the container it is attached to
    // still exists.
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    QWidget host;
    int projectReads = 0;
    int registerReads = 0;

    SheetFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        // The pointer is converted to the base type explicitly because the provider holds an
        // AccountsBackend, not the fake. The fixture keeps the typed pointer to set answers and
        // read the recorded calls.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        container.overrideFamily(projectProvider, state::FutureProviderFamily<Project, QString>(
                                                      [this](state::Ref &ref, QString id) -> QCoro::Task<Project> {
                                                          // Watching with an id ties this reader to that one
                                                          // project, and the register's reader below watches
                                                          // without one, so a notice for p1 makes both run
                                                          // again. The counters go up on each run and touch no
                                                          // backend, so they leave the recorded calls alone.
                                                          projectsChanged.watch(ref, id);
                                                          ++projectReads;
                                                          Project project;
                                                          project.id = id;
                                                          project.projectName = "Quay Offices";
                                                          co_return project;
                                                      }));
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [this](state::Ref &ref) -> QCoro::Task<QList<Project>> {
                                                             projectsChanged.watch(ref);
                                                             ++registerReads;
                                                             co_return QList<Project>();
                                                         }));
        state::attachProviderContainer(&host, &container);
        // Both are watched, as the workspace page and the register would.
        container.listen(projectProvider(QStringLiteral("p1")), &host, [](const auto &) {});
        container.listen(projectsProvider, &host, [](const auto &) {});
        // Lets the first reads finish here, so a count taken later in a test is a settled starting
        // point and any rise comes from a notice.
        runQueuedWork();
    }
    ~SheetFixture() { pellorin::detail::resetAppPlatform({}); }

    // Returns the targets in the order of the calls. Comparing the whole list pins the name as
    // well as how often it was called.
    QStringList calls(const QString &kind) const {
        QStringList lines;
        for (const BackendCall &call : backend->calls) {
            if (call.kind == kind) {
                lines << call.target;
            }
        }
        return lines;
    }
};

// Tests press the real buttons and then look at two things: what reached the recording backend and
// what the dialog shows. Checks made directly after a click cover what happens at once; anything
// that depends on an answer goes through a retrying comparison.
class ProjectStatusSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signoffFieldRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("commentError");
        // The shortest entries that pass: two characters for the name, three for the comment.
        QTest::newRow("both fine") << "Jo"
                                   << "Yes"
                                   << ""
                                   << "";
        // Blanks around the text do not count. "  J  " is five characters long but only one after
        // trimming, which is below two.
        QTest::newRow("one letter between blanks") << "  J  "
                                                   << "All snags fine"
                                                   << "Enter the client name."
                                                   << "";
        // " ok " trims to two characters, one short of the three a comment needs. The name here is
        // fine, so the two rules are shown to be independent.
        QTest::newRow("two letter comment") << "Jo Bloggs"
                                            << " ok "
                                            << ""
                                            << "Describe the verbal approval.";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Enter the client name."
                                    << "Describe the verbal approval.";
    }
    void signoffFieldRules() {
        QFETCH(QString, name);
        QFETCH(QString, comment);
        QFETCH(QString, nameError);
        QFETCH(QString, commentError);
        // A valid entry gives no error at all rather than an empty one; value_or turns that into
        // the empty string used in the rows.
        QCOMPARE(completionsignoff::clientNameError(name).value_or(QString()), nameError);
        QCOMPARE(completionsignoff::clientCommentError(comment).value_or(QString()), commentError);
    }

    void invalidEntriesAreRefusedInTheDialogAndNothingIsSent() {
        SheetFixture f;
        VerbalCompletionDialog dialog("p1", f.container.read(projectsRepositoryProvider), &f.host);
        dialog.nameField()->setText(" J ");
        dialog.commentField()->setPlainText("ok");
        QVERIFY(!dialog.saveButton()->isEnabled()); // not confirmed yet
        dialog.confirmBox()->setChecked(true);
        // The tick alone enables the button; both fields are still invalid here. The entries are
        // judged when the button is pressed, so the user gets a message under each field instead
        // of a dead button.
        QVERIFY(dialog.saveButton()->isEnabled());
        dialog.saveButton()->click();
        runQueuedWork();
        // Both messages appear together and no call was recorded, so the check on the entries runs
        // before anything is sent.
        QVERIFY(f.backend->calls.isEmpty());
        QCOMPARE(dialog.nameError()->text(), QStringLiteral("Enter the client name."));
        QCOMPARE(dialog.commentError()->text(), QStringLiteral("Describe the verbal approval."));
    }

    void unconfirmedSaveDoesNothingEvenWhenReached() {
        SheetFixture f;
        VerbalCompletionDialog dialog("p1", f.container.read(projectsRepositoryProvider), &f.host);
        dialog.nameField()->setText("Jo Bloggs");
        dialog.commentField()->setPlainText("All snags accepted on the phone");
        // A disabled button ignores click(), so the method is called directly. It has to check the
        // confirmation itself and return without entering the saving state.
        dialog.save();
        runQueuedWork();
        QVERIFY(f.backend->calls.isEmpty());
        QVERIFY(!dialog.isSaving());
    }

    void refusalsAndFailuresKeepTheDialogOpenAndRetrySendsTheSameRequest_data() {
        QTest::addColumn<QString>("code"); // empty: not a refusal of the backend
        QTest::addColumn<QString>("shown");
        QTest::newRow("check violation") << "23514"
                                         << "Close the open snags first.";
        QTest::newRow("invalid parameter") << "22023"
                                           << "Close the open snags first.";
        QTest::newRow("no privilege") << "42501"
                                      << "Close the open snags first.";
        // The three codes above carry wording meant for the user and it is shown as it came. For
        // any other code, and for a time-out, the dialog shows its own general text and leaves the
        // backend's message out.
        QTest::newRow("other refusal") << "PGRST301" << QString::fromUtf8(completionsignoff::saveFailedText);
        QTest::newRow("time-out") << "" << QString::fromUtf8(completionsignoff::saveFailedText);
    }
    void refusalsAndFailuresKeepTheDialogOpenAndRetrySendsTheSameRequest() {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        SheetFixture f;
        bool refuse = true;
        // The lambda reads refuse by reference, so the same backend refuses the first press and
        // accepts the second.
        f.backend->answer = [&](const BackendCall &) -> QJsonValue {
            if (!refuse) {
                return completedRow();
            }
            if (code.isEmpty()) {
                throw async::TimeoutError("Recording the sign-off timed out.");
            }
            throw backend::PostgrestError(code, "Close the open snags first.", {}, {}, 400);
        };
        // Made on the heap and deleted at the end of the test. The spy and the later comparisons
        // need the dialog to survive both attempts.
        auto *dialog = new VerbalCompletionDialog("p1", f.container.read(projectsRepositoryProvider), &f.host);
        QSignalSpy accepted(dialog, &QDialog::accepted);
        dialog->nameField()->setText("  Jo Bloggs ");
        dialog->commentField()->setPlainText(" Happy with every snag. ");
        dialog->confirmBox()->setChecked(true);
        dialog->saveButton()->click();
        QTRY_COMPARE(dialog->errorText(), shown);
        QVERIFY(!dialog->isSaving());
        // After a failure the confirmation still stands, so the user can press again without
        // ticking the box or typing anything anew.
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(accepted.count(), 0);

        refuse = false;
        dialog->saveButton()->click();
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(f.calls("rpc"), QStringList(2, QStringLiteral("complete_project_with_verbal_signoff")));
        const QJsonObject first = f.backend->calls.first().values;
        const QJsonObject second = f.backend->calls.last().values;
        // After a time-out the client cannot know whether the first request was carried out.
        // Sending the same id again lets the repeat be recognised as the same sign-off.
        QCOMPARE(first.value("p_request_id"), second.value("p_request_id"));
        // Needed beside the comparison above, because two missing ids would also be equal.
        QVERIFY(!first.value("p_request_id").toString().isEmpty());
        QCOMPARE(second.value("p_client_name").toString(), QStringLiteral("Jo Bloggs"));
        QCOMPARE(second.value("p_client_comment").toString(), QStringLiteral("Happy with every snag."));
        QCOMPARE(second.value("p_project_id").toString(), QStringLiteral("p1"));
        delete dialog;
    }

    void whileSavingTheDialogCannotBeLeft() {
        SheetFixture f;
        // The delay keeps the answer away long enough for the checks below to see the dialog in
        // the middle of saving.
        f.backend->delays.insert("rpc", 50);
        f.backend->answer = [](const BackendCall &) { return completedRow(); };
        VerbalCompletionDialog dialog("p1", f.container.read(projectsRepositoryProvider), &f.host);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.nameField()->setText("Jo Bloggs");
        dialog.commentField()->setPlainText("All accepted");
        dialog.confirmBox()->setChecked(true);
        dialog.saveButton()->click();
        // Saving is entered within the click itself, before the event loop turns, so a second
        // press cannot slip in.
        QVERIFY(dialog.isSaving());
        QCOMPARE(dialog.saveButton()->text(), QStringLiteral("Saving sign-off…"));
        QVERIFY(!dialog.cancelButton()->isEnabled());
        QVERIFY(!dialog.nameField()->isEnabled());
        dialog.reject(); // Escape
        // The rejection is ignored while the request is under way; closing then would report a
        // cancel for a project that may be completed a moment later. Once the answer arrives the
        // dialog closes by itself, once, as accepted.
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void answerThatIsNotTheCompletedProjectIsAFailure() {
        SheetFixture f;
        // The call succeeds but the project comes back as "Active". The dialog trusts the returned
        // status and not the mere lack of an error, so this ends as a failed save.
        f.backend->answer = [](const BackendCall &) { return completedRow(QStringLiteral("Active")); };
        VerbalCompletionDialog dialog("p1", f.container.read(projectsRepositoryProvider), &f.host);
        dialog.nameField()->setText("Jo Bloggs");
        dialog.commentField()->setPlainText("All accepted");
        dialog.confirmBox()->setChecked(true);
        dialog.saveButton()->click();
        QTRY_COMPARE(dialog.errorText(), QString::fromUtf8(completionsignoff::saveFailedText));
    }

    void statusButtonWritesTheStatusEvenTheCurrentOneAndCloses_data() {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("stored");
        // The button reads "Pre-start" but the value written is "Planned": the label and the
        // stored word differ, and only the stored one may go to the backend.
        QTest::newRow("pre-start is stored as planned") << int(ProjectStatus::planned) << "Planned";
        // The sheet opens with active, so this row presses the status the project already has. It
        // is still written and closes the sheet.
        QTest::newRow("the current status again") << int(ProjectStatus::active) << "Active";
        QTest::newRow("defects period") << int(ProjectStatus::defectsPeriod) << "Defects Period";
    }
    void statusButtonWritesTheStatusEvenTheCurrentOneAndCloses() {
        QFETCH(int, pressed);
        QFETCH(QString, stored);
        SheetFixture f;
        f.backend->answer = [&](const BackendCall &call) -> QJsonValue {
            // Echoes the status that was sent, so the answer agrees with the request in each row.
            return QJsonArray{QJsonObject{{"id", "p1"}, {"status", call.values.value("p_status")}}};
        };
        ProjectStatusSheet sheet(ProjectStatus::active, "p1", &f.host);
        QSignalSpy accepted(&sheet, &QDialog::accepted);
        // Both counts are taken after the fixture has settled. The later rises show that one
        // status change refreshes the project itself as well as the register.
        const int readsBefore = f.projectReads;
        const int registerBefore = f.registerReads;
        QCOMPARE(sheet.statusButton(ProjectStatus::planned)->text(), QStringLiteral("Pre-start"));
        sheet.statusButton(ProjectStatus(pressed))->click();
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(f.calls("rpc"), QStringList{"update_project_status"});
        QCOMPARE(f.backend->calls.first().values.value("p_status").toString(), stored);
        QTRY_VERIFY(f.projectReads > readsBefore);
        QTRY_VERIFY(f.registerReads > registerBefore);
    }

    void failedChangeSaysWhyAndTheNextPressClearsIt() {
        SheetFixture f;
        int attempt = 0;
        // As in the dialog test, the delay leaves time to see the busy state before the refusal
        // arrives.
        f.backend->delays.insert("rpc", 30);
        f.backend->answer = [&](const BackendCall &) -> QJsonValue {
            ++attempt;
            if (attempt == 1) {
                throw backend::PostgrestError("23514", "Open snags must be closed first.", {}, {}, 400);
            }
            throw backend::PostgrestError("42501", "permission denied for function update_project_status", {}, {}, 403);
        };
        ProjectStatusSheet sheet(ProjectStatus::active, "p1", &f.host);
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.statusButton(ProjectStatus::completed)->click();
        // While the write runs no button reacts.
        QVERIFY(sheet.isBusy());
        for (const ProjectStatus status : allProjectStatuses) {
            QVERIFY(!sheet.statusButton(status)->isEnabled());
        }
        QVERIFY(!sheet.verbalButton()->isEnabled());
        // The text is a fixed sentence followed by the backend's message. Unlike the sign-off
        // dialog, which shows its own text for some codes, the sheet passes on both messages tried
        // here.
        QTRY_COMPARE(sheet.errorText(),
                     QStringLiteral("Project status could not be updated. Open snags must be closed first."));
        QVERIFY(sheet.statusButton(ProjectStatus::onHold)->isEnabled());

        sheet.statusButton(ProjectStatus::onHold)->click();
        // Checked before the event loop turns, while the second answer is still 30 ms away, so the
        // old reason is not left beside a new attempt.
        QCOMPARE(sheet.errorText(), QString()); // cleared at once
        QTRY_COMPARE(sheet.errorText(), QStringLiteral("Project status could not be updated. permission denied for "
                                                       "function update_project_status"));
        // Two refusals in a row have not closed the sheet, and its buttons have been given back
        // for another try.
        QCOMPARE(finished.count(), 0);
    }

    void completedProjectOffersNoVerbalSignoff() {
        SheetFixture f;
        ProjectStatusSheet completed(ProjectStatus::completed, "p1", &f.host);
        // The button is not created at all for a completed project, so the accessor returns null
        // and callers have to test it before use.
        QVERIFY(!completed.verbalButton());
        QVERIFY(completed.statusButton(ProjectStatus::completed));
        ProjectStatusSheet active(ProjectStatus::active, "p1", &f.host);
        QCOMPARE(active.verbalButton()->text(), QStringLiteral("Record verbal client sign-off…"));
    }

    void verbalSignoffClosesTheSheetOnlyWhenTheProjectWasCompleted() {
        SheetFixture f;
        bool completes = false;
        QStringList opened;
        // Takes the place of the real dialog and returns whether the project was completed. The
        // sheet waits for that result, so the test can play a cancelled and a successful sign-off
        // through the same button.
        const auto dialog = [&](QWidget *, QString projectId) -> QCoro::Task<bool> {
            opened << projectId;
            if (completes) {
                // The sign-off completed the project: the projects' store tells its readers.
                projectsChanged.notifier(f.container).notifyChanged(projectId);
            }
            co_return completes;
        };
        ProjectStatusSheet sheet(ProjectStatus::active, "p1", dialog, &f.host);
        QSignalSpy accepted(&sheet, &QDialog::accepted);
        sheet.verbalButton()->click();
        runQueuedWork();
        // The dialog returned false, so the sheet stays open and its button can be pressed again.
        QCOMPARE(accepted.count(), 0);
        completes = true;
        const int readsBefore = f.projectReads;
        sheet.verbalButton()->click();
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(opened, QStringList({"p1", "p1"}));
        QTRY_VERIFY(f.projectReads > readsBefore);
    }

    void historyBlocksRead_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("block");
        // A time without an offset is taken as local, so 14:05 is shown as 14:05 in whatever zone
        // the test runs. The day has no leading zero: 7 Mar.
        QTest::newRow("local time") << QJsonObject{{"client_name", "Jo Bloggs"},
                                                   {"client_comment", "All good"},
                                                   {"recorded_at", "2026-03-07T14:05:00"},
                                                   {"recorded_by_name", "Ann Site"}}
                                    << "Jo Bloggs · 7 Mar 2026 · 14:05\nAll good\nRecorded by Ann Site";
        QTest::newRow("no time") << QJsonObject{{"client_name", "Jo"},
                                                {"client_comment", "Fine"},
                                                {"recorded_by_name", "Ann"}}
                                 << "Jo · Time not available\nFine\nRecorded by Ann";
        // Text that is not a date is treated like a missing one; the rest of the block still
        // shows.
        QTest::newRow("unreadable time") << QJsonObject{{"client_name", "Jo"},
                                                        {"client_comment", "Fine"},
                                                        {"recorded_at", "yesterday"},
                                                        {"recorded_by_name", "Ann"}}
                                         << "Jo · Time not available\nFine\nRecorded by Ann";
    }
    void historyBlocksRead() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, block);
        QCOMPARE(completionsignoff::historyBlock(CompletionSignoff::fromRow(row)), block);
    }

    void historyTimeIsShownInLocalTime() {
        // Half an hour before midnight in UTC, so zones east of it move to the next day. At UTC+1
        // the expected text is "2 Jul 2026 · 00:30". The expectation is worked out from the
        // machine's own zone, so the test holds wherever it runs.
        const QDateTime utc(QDate(2026, 7, 1), QTime(23, 30), QTimeZone::utc());
        const QDateTime local = utc.toLocalTime();
        const QString expected = QStringLiteral("%1 %2 2026 · %3")
                                     .arg(QString::number(local.date().day()),
                                          local.date().month() == 7 ? QStringLiteral("Jul") : QStringLiteral("Jun"),
                                          local.time().toString("HH:mm"));
        // The row has a time and nothing else, which also shows that a row with missing fields can
        // be read.
        const CompletionSignoff signoff = CompletionSignoff::fromRow({{"recorded_at", "2026-07-01T23:30:00+00:00"}});
        QCOMPARE(completionsignoff::recordedTimeText(signoff.recordedAt), expected);
    }

    void historyPanelShowsRowsNothingOrItsFailure() {
        SheetFixture f;
        QJsonArray rows;
        bool fails = false;
        // Rows and fails are captured by reference: the three panels below share one backend whose
        // answer changes between them. Each panel starts its own read when it is made, so the
        // answer has to be set before the panel is constructed.
        f.backend->answer = [&](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select" && fails) {
                throw backend::PostgrestError("42501", "permission denied", {}, {}, 403);
            }
            return rows;
        };
        ProjectCompletionSignoffHistory empty("p1", &f.host);
        runQueuedWork();
        QTRY_COMPARE(f.calls("select"), QStringList{"project_completion_signoffs"});
        // With no sign-offs the panel hides itself, so a project without any shows no empty
        // section.
        QVERIFY(empty.isHidden());
        // The first recorded call is this panel's select, because the fixture's readers do not use
        // the backend. Descending order together with the limit keeps the newest 20; ascending
        // order would keep the oldest.
        const RowQuery query = f.backend->calls.first().query;
        QCOMPARE(query.limit, std::optional<int>(20));
        QCOMPARE(query.orderBy, std::optional<QString>("recorded_at"));
        QVERIFY(query.descending);

        rows = {QJsonObject{{"client_name", "Jo"}, {"client_comment", "Fine"}, {"recorded_by_name", "Ann"}}};
        ProjectCompletionSignoffHistory listed("p2", &f.host);
        QTRY_COMPARE(listed.shownBlocks(), QStringList{"Jo · Time not available\nFine\nRecorded by Ann"});
        QVERIFY(!listed.isHidden());

        fails = true;
        ProjectCompletionSignoffHistory failed("p3", &f.host);
        // A failed read is shown as a block of its own. Hiding the panel here would look the same
        // as a project with no sign-offs.
        QTRY_COMPARE(failed.shownBlocks(), QStringList{QString::fromUtf8(completionsignoff::historyFailedText)});
    }
};

} // namespace

PELLORIN_TEST_MAIN(ProjectStatusSheetTest)
#include "test_project_status_sheet.moc"
