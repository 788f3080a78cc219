// The project form's rules without a screen: the handover from a duration, reading its number
// fields, what its closed controls show, the checks before a save in their order, what a save sends
// and what a failed save says.

#include "features/projects/domain/project_form_rules.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"

#include <QJsonObject>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using namespace pellorin::projects::form_rules;

namespace {

// Stands for an authorisation amount that is absent, as distinct from a stored 0.0;
// contractSumsSaved uses both and needs the difference to be visible.
std::optional<double> noAmount() { return std::nullopt; }

// Calls the rule functions directly with plain values, so no screen, backend or shared state is
// involved and the slots do not depend on one another. Most rules with many cases have a _data
// slot that fills a table and a slot of the same name that runs once for each row. Expected texts
// are compared whole, so a change of wording in the rules has to be made here too.
class ProjectFormRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The start day is not counted and a week is seven days: 1 March plus 2 weeks is 14 days on,
    // 15 March.
    void handoverFromDuration_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("weeks");
        QTest::addColumn<QDate>("handover");
        QTest::newRow("two weeks") << QDate(2026, 3, 1) << 2 << true << QDate(2026, 3, 15);
        QTest::newRow("two days") << QDate(2026, 3, 1) << 2 << false << QDate(2026, 3, 3);
        QTest::newRow("over a month end") << QDate(2026, 1, 28) << 5 << false << QDate(2026, 2, 2);
        QTest::newRow("over a year end") << QDate(2026, 12, 20) << 2 << true << QDate(2027, 1, 3);
        // 2028 has a 29 February, so three days from the 27th pass the 28th and the 29th and end
        // on 1 March. In a year without it the answer would be 2 March.
        QTest::newRow("over a leap day") << QDate(2028, 2, 27) << 3 << false << QDate(2028, 3, 1);
    }
    void handoverFromDuration() {
        QFETCH(QDate, start);
        QFETCH(int, duration);
        QFETCH(bool, weeks);
        QFETCH(QDate, handover);
        QCOMPARE(calculateProjectHandover(start, duration, weeks), handover);
    }

    // Zero and a negative number are both tried, as a check against zero alone would let -3
    // through and put the handover before the start.
    void handoverRefusesADurationBelowOne() {
        for (const int duration : {0, -3}) {
            try {
                calculateProjectHandover(QDate(2026, 3, 1), duration, true);
                // QFAIL records the failure and returns from the slot; it is reached only if the
                // call above did not throw.
                QFAIL("a duration below 1 was accepted");
            } catch (const std::invalid_argument &error) {
                QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("duration: Must be positive"));
            }
        }
    }

    // The kind column picks the parser in numberFields. A null QVariant means that the parser must
    // give no value, which is not the same as giving 0.
    void numberFields_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value"); // null: none
        // The pound sign, the spaces and the commas are dropped before reading, so "£
        // 1,250,000.50" becomes 1250000.5.
        QTest::newRow("money with pound and commas") << "money"
                                                     << "£ 1,250,000.50" << QVariant(1250000.5);
        QTest::newRow("money in GBP") << "money"
                                      << "GBP 100,000" << QVariant(100000.0);
        // A field with nothing but its symbol counts as empty and not as zero.
        QTest::newRow("money blank") << "money"
                                     << "  £ " << QVariant();
        QTest::newRow("money letters") << "money"
                                       << "tbc" << QVariant();
        // Text that is not one number as a whole gives none; the parser does not settle for the
        // leading 1.2.
        QTest::newRow("money two points") << "money"
                                          << "1.2.3" << QVariant();
        QTest::newRow("percent") << "percent"
                                 << "2.5 %" << QVariant(2.5);
        QTest::newRow("percent blank") << "percent"
                                       << "%" << QVariant();
        QTest::newRow("amount with comma") << "amount"
                                           << "100,000" << QVariant(100000.0);
        // The sign is kept: this parser reads a number and does not judge its range, unlike the
        // rainfall parser below.
        QTest::newRow("amount negative") << "amount"
                                         << "-5" << QVariant(-5.0);
        QTest::newRow("rainfall") << "rainfall"
                                  << "4.5mm" << QVariant(4.5);
        // For rainfall and wind a threshold of zero means that none is set, and a negative
        // rainfall is treated the same way.
        QTest::newRow("rainfall zero is unset") << "rainfall"
                                                << "0" << QVariant();
        QTest::newRow("rainfall negative is unset") << "rainfall"
                                                    << "-2" << QVariant();
        QTest::newRow("wind with unit") << "wind"
                                        << "25 mph" << QVariant(25.0);
        QTest::newRow("wind zero is unset") << "wind"
                                            << "0mph" << QVariant();
        // Cold is the exception among the thresholds: zero and below are real temperatures, so -2
        // and 0 are kept and only a blank field means unset.
        QTest::newRow("cold below zero") << "cold"
                                         << "-2°C" << QVariant(-2.0);
        QTest::newRow("cold zero") << "cold"
                                   << "0 C" << QVariant(0.0);
        QTest::newRow("cold blank") << "cold"
                                    << " °C " << QVariant();
        QTest::newRow("duration") << "duration"
                                  << " 12 " << QVariant(12.0);
        // A duration must be at least 1, in line with calculateProjectHandover, which throws below
        // that.
        QTest::newRow("duration zero") << "duration"
                                       << "0" << QVariant();
        // The unit is not part of this field, so "2 weeks" is refused as a whole and not read as
        // 2.
        QTest::newRow("duration with words") << "duration"
                                             << "2 weeks" << QVariant();
    }
    void numberFields() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        // Stays empty unless the chosen parser gives a value. All results are held as double so
        // that one comparison below serves every kind.
        std::optional<double> read;
        if (kind == "money") {
            read = parseMoney(text);
        } else if (kind == "percent") {
            read = parsePercentage(text);
        } else if (kind == "amount") {
            read = parseProjectAmountText(text);
        } else if (kind == "rainfall") {
            read = parseRainfallThreshold(text);
        } else if (kind == "wind") {
            read = parseWindThreshold(text);
        } else if (kind == "cold") {
            // The last branch has no test of the kind, so "duration" lands here, and so would a
            // misspelt kind in the table.
            read = parseColdThreshold(text);
        } else if (const auto days = parseDuration(text)) {
            // The whole number of days or weeks is widened to double to fit the common result.
            read = *days;
        }
        // Presence is compared first, because an empty result must not be dereferenced and a
        // wrongly returned 0 must not pass for none.
        QCOMPARE(read.has_value(), !value.isNull());
        if (read) {
            QCOMPARE(*read, value.toDouble());
        }
    }

    // The months alone do not settle the text: 24 reads "Custom period" when the custom choice was
    // made and "No defects period" when it was not, while 6 and 12 are choices of their own.
    void closedControlsShow_data() {
        QTest::addColumn<QVariant>("months"); // null: none
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("shown");
        QTest::newRow("twelve") << QVariant(12) << false << "12 months";
        QTest::newRow("six") << QVariant(6) << false << "6 months";
        QTest::newRow("twenty-four without the custom choice") << QVariant(24) << false << "No defects period";
        QTest::newRow("twenty-four chosen as custom") << QVariant(24) << true << "Custom period";
        QTest::newRow("none") << QVariant() << false << "No defects period";
    }
    void closedControlsShow() {
        QFETCH(QVariant, months);
        QFETCH(bool, custom);
        QFETCH(QString, shown);
        // A null cell becomes an empty optional; without this step toInt() would turn it into 0
        // months.
        const std::optional<int> m = months.isNull() ? std::nullopt : std::optional<int>(months.toInt());
        // Runs both functions in a row, from the stored months to the choice and from the choice
        // to its text, so a case covers the pair.
        QCOMPARE(defectsPeriodChoiceText(defectsPeriodChoice(m, custom)), shown);
    }

    // A stored "yes" is shown as "Awaiting PO", while a status that is already a label passes
    // through unchanged.
    void orderReceivedAndRetentionTexts() {
        QCOMPARE(shownOrderReceivedStatus("yes"), QStringLiteral("Awaiting PO"));
        QCOMPARE(shownOrderReceivedStatus("LOI Received"), QStringLiteral("LOI Received"));
        // A whole percentage is shown without decimals and any other with two, so 3.0 gives "3%",
        // 3.333 gives "3.33%" and 2.5 gives "2.50%".
        QCOMPARE(retentionText(3.0), QStringLiteral("3%"));
        QCOMPARE(retentionText(3.333), QStringLiteral("3.33%"));
        QCOMPARE(retentionText(2.5), QStringLiteral("2.50%"));
        QCOMPARE(retentionText(std::nullopt), QStringLiteral("Not set"));
        // Day before month, both with two digits: 5 March, not 3 May.
        QCOMPARE(summaryDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(summaryDate(std::nullopt), QStringLiteral("Not set"));
    }

    // The value line follows from period and release, the caption from period, basis and actual.
    // The two are independent, so a row may have a dated value with a general caption or the other
    // way round.
    void retentionReleasePreview_data() {
        QTest::addColumn<bool>("period");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("basis");
        QTest::addColumn<bool>("actual");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        const QString awaiting = "Awaiting programme handover";
        const QString dated = "05 Mar 2027";
        // Without a defects period nothing else counts: the release date, basis and actual
        // handover given here are all ignored.
        QTest::newRow("no period") << false << true << true << true << "No defects period"
                                   << "No release date will be scheduled";
        QTest::newRow("nothing yet") << true << false << false << false << awaiting
                                     << "Set automatically from the programme";
        // The basis is known but no release date is, so the value still waits for the handover
        // although the caption already names its source.
        QTest::newRow("basis from handover")
            << true << false << true << true << awaiting << "Calculated from actual handover";
        QTest::newRow("basis forecast") << true << false << true << false << awaiting
                                        << "Forecast from current programme handover";
        // The actual flag means nothing without a basis date, so the caption falls back to the
        // general one even though actual is true.
        QTest::newRow("release without basis")
            << true << true << false << true << dated << "Set automatically from the programme";
        QTest::newRow("release from handover")
            << true << true << true << true << dated << "Calculated from actual handover";
        QTest::newRow("release forecast")
            << true << true << true << false << dated << "Forecast from current programme handover";
    }
    void retentionReleasePreview() {
        QFETCH(bool, period);
        QFETCH(bool, release);
        QFETCH(bool, basis);
        QFETCH(bool, actual);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        // The flags become fixed dates, 5 March 2026 for the basis and 5 March 2027 for the
        // release; only the release date appears in the expected value, as "05 Mar 2027".
        const auto lines =
            retentionReleaseLines(basis ? std::optional<QDate>(QDate(2026, 3, 5)) : std::nullopt,
                                  release ? std::optional<QDate>(QDate(2027, 3, 5)) : std::nullopt, actual, period);
        QCOMPARE(lines.value, value);
        QCOMPARE(lines.caption, caption);
    }

    // The order is member, procurement default, name, dates, defects. Rows with several mistakes
    // pair a check with later ones, so swapping two neighbouring checks changes a message and
    // fails a row.
    void checksBeforeSavingInTheirOrder_data() {
        QTest::addColumn<QString>("breaks"); // what the case gets wrong, several meaning the first wins
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << ""
                              << "";
        QTest::newRow("site app member") << "member,default,name"
                                         << "Only Admins and Managers can add projects.";
        QTest::newRow("default still loading") << "default,name,dates"
                                               << "Wait for the procurement preference to load, or retry.";
        QTest::newRow("blank name") << "name,dates"
                                    << "Project name is required.";
        // The dates are wrong and the defects period is missing as well; the date message must win
        // because it is checked first.
        QTest::newRow("handover before start") << "dates,defects"
                                               << "Handover date cannot be before start.";
        QTest::newRow("defects without a period")
            << "defects"
            << "Choose a defects and retention period before moving the project into defects.";
        // The same missing period that is refused in the row above is accepted for a pipeline
        // project.
        QTest::newRow("pipeline has no defects check") << "defects,pipeline"
                                                       << "";
        // The rule refuses a handover before the start, so an equal date is the boundary that must
        // still pass.
        QTest::newRow("same day handover") << "sameday"
                                           << "";
    }
    void checksBeforeSavingInTheirOrder() {
        QFETCH(QString, breaks);
        QFETCH(QString, message);
        const QStringList wrong = breaks.split(',', Qt::SkipEmptyParts);
        // Starts from a form that passes, then spoils just the parts named in the row, so an
        // unexpected message points to the part that was spoilt.
        SaveCheck check;
        check.projectName = "Quay Offices";
        check.startDate = QDate(2026, 3, 10);
        check.handoverDate = QDate(2026, 9, 10);
        check.status = ProjectStatus::active;
        // The member refusal concerns the site app, so the case sets both that the form is mobile
        // and that this member may not add.
        if (wrong.contains("member")) {
            check.mobile = true;
            check.memberMayAdd = false;
        }
        check.procurementDefaultPending = wrong.contains("default");
        if (wrong.contains("name")) {
            // Spaces and not an empty string, so the check has to trim before it decides that the
            // name is missing.
            check.projectName = "   ";
        }
        if (wrong.contains("dates")) {
            // One day before the start of 10 March, the smallest difference that has to be
            // refused.
            check.handoverDate = QDate(2026, 3, 9);
        }
        if (wrong.contains("sameday")) {
            check.handoverDate = check.startDate;
        }
        if (wrong.contains("defects")) {
            // No months are set at this point, which is what makes this status a mistake.
            check.status = ProjectStatus::defectsPeriod;
        }
        check.pipeline = wrong.contains("pipeline");
        // No refusal becomes an empty string, matching the empty message of the rows that must
        // pass.
        QCOMPARE(refusalBeforeSaving(check).value_or(QString()), message);
        // The counterpart to the defects refusal: once 12 months are chosen, the same form passes.
        // It is asked only of the row whose single mistake is the missing period.
        check.defectsMonths = 12;
        if (wrong == QStringList{"defects"}) {
            QVERIFY(!refusalBeforeSaving(check));
        }
    }

    // The arguments are the typed text, the LOI amount, the PO amount and the tender sum already
    // stored. Whether an amount is authorised decides if the text or the stored sums are used.
    void contractSumsSaved() {
        // No authorisation: the field's amount for both.
        auto sums = savedContractSums("£250,000", noAmount(), noAmount(), 90000.0);
        // The stored 90000 gives way to the typed 250000 in both results, because nothing has been
        // authorised yet.
        QCOMPARE(sums.contractValue, std::optional<double>(250000));
        QCOMPARE(sums.originalTenderSum, std::optional<double>(250000));
        // LOI and PO: their total, and the tender sum from before the first authorisation.
        sums = savedContractSums("150000", 100000.0, 50000.0, 120000.0);
        // 100000 from the LOI plus 50000 from the PO makes 150000.
        QCOMPARE(sums.contractValue, std::optional<double>(150000));
        // The stored 120000 is kept: once an authorisation exists, the tender sum no longer
        // follows the contract value.
        QCOMPARE(sums.originalTenderSum, std::optional<double>(120000));
        // A stored zero authorises nothing: the typed contract value is not replaced by 0.
        sums = savedContractSums("80000", 0.0, noAmount(), 70000.0);
        // The LOI amount is present but zero, and the PO amount is absent. Testing for presence
        // alone would save a total of 0 here.
        QCOMPARE(sums.contractValue, std::optional<double>(80000));
    }

    // Covers what the settings turn the raw field texts into, including the thresholds, which
    // follow the same reading rules as in numberFields.
    void contractSettingsSent() {
        ContractSettingsFields fields;
        fields.setupDetails = {{"Sector", "  Health "}, {"Notes", ""}};
        fields.tenderDate = QDate(2026, 3, 5);
        // Zero is entered on purpose: it must arrive as no threshold, as the comparison with an
        // empty optional below shows.
        fields.rainfall = "0";
        fields.wind = "25 mph";
        fields.cold = "-2°C";
        const ProjectContractSettings settings = contractSettingsFor(fields);
        const QJsonObject details = settings.projectSetupDetails;
        // The surrounding spaces of "  Health " are trimmed before sending.
        QCOMPARE(details.value("Sector").toString(), QStringLiteral("Health"));
        // An emptied detail is still sent as a string, neither left out nor turned into null.
        QVERIFY(details.value("Notes").isString());
        // A date is sent as midnight with milliseconds and no zone.
        QCOMPARE(details.value("tender_date").toString(), QStringLiteral("2026-03-05T00:00:00.000"));
        // isNull() is false for a missing key, which reads as undefined, so this also proves that
        // an unset date is sent as an explicit null.
        QVERIFY(details.value("follow_up_date").isNull());
        QVERIFY(details.value("last_contact_date").isNull());
        QCOMPARE(settings.inclementWeatherRainfallThresholdMm, std::optional<double>());
        QCOMPARE(settings.windSafetyReviewThresholdMph, std::optional<double>(25));
        QCOMPARE(settings.coldWeatherReviewThresholdC, std::optional<double>(-2));
    }

    // The error's type is looked at first and, for backend errors, its code. The code column is
    // used by kind 0 alone and stays empty for the others.
    void failedSaveMessages_data() {
        QTest::addColumn<int>("kind"); // 0 refusal with code, 1 time-out, 2 no workspace, 3 other
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("backendMessage");
        QTest::addColumn<QString>("shown");
        // Each of the texts below is expected for more than one row or long enough to hide the
        // codes, so they are named once here.
        const QString permission = "Your account can view this workspace but cannot create projects yet. Workspace "
                                   "permissions need updating.";
        const QString commercial = "Project commercial fields are not ready in Supabase yet. Apply the project "
                                   "details SQL update, then save again.";
        const QString table = "The projects table is not ready in Supabase yet.";
        QTest::newRow("time-out") << 1 << ""
                                  << ""
                                  << "Project save took too long. Please check the connection and "
                                     "try again.";
        QTest::newRow("no workspace") << 2 << ""
                                      << ""
                                      << "No active workspace was found for this account.";
        QTest::newRow("row-level security")
            << 0 << "42501"
            << "new row violates row-level security policy for table \"projects\"" << permission;
        // PGRST204 comes from PostgREST when it does not know the column, 42703 from PostgreSQL
        // itself; both mean the same to the user and give one message. The missing table below has
        // such a pair as well.
        QTest::newRow("missing column") << 0 << "PGRST204"
                                        << "Could not find the 'x' column" << commercial;
        QTest::newRow("undefined column") << 0 << "42703"
                                          << "column does not exist" << commercial;
        QTest::newRow("missing table") << 0 << "PGRST205"
                                       << "Could not find the table 'public.projects'" << table;
        QTest::newRow("undefined table") << 0 << "42P01"
                                         << "relation does not exist" << table;
        // A failure that merely names the table keeps its own message.
        QTest::newRow("duplicate on projects") << 0 << "23505"
                                               << "duplicate key value violates unique constraint \"projects_pkey\""
                                               << "duplicate key value violates unique constraint \"projects_pkey\"";
        // The text mentions the projects relation, but the code is a failed check and not a
        // missing table, so the backend's own words are shown.
        QTest::newRow("check on projects") << 0 << "23514"
                                           << "new row for relation \"projects\" violates check"
                                           << "new row for relation \"projects\" violates check";
        // A plain application error has no code to go by; its message passes through although it
        // names projects.
        QTest::newRow("other failure naming projects") << 3 << ""
                                                       << "Could not save projects right now."
                                                       << "Could not save projects right now.";
    }
    void failedSaveMessages() {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, backendMessage);
        QFETCH(QString, shown);
        // The errors are really thrown and caught as std::exception, so saveErrorMessage has to
        // tell them apart by their run-time type, as it must for a caller that catches the same
        // way.
        try {
            switch (kind) {
            // The status is 400 in all these rows, so differences between the messages come from
            // the code and the text.
            case 0: throw backend::PostgrestError(code, backendMessage, {}, {}, 400);
            case 1: throw async::TimeoutError("Saving the project timed out.");
            case 2: throw NoActiveWorkspaceError();
            default: throw AppError(backendMessage);
            }
        } catch (const std::exception &error) {
            QCOMPARE(saveErrorMessage(error), shown);
        }
    }

    // A match works in both directions: the typed text may be the start of a known name, or a
    // known name may be the start of the typed text.
    void clientSuggestionsBothWays() {
        // Phone-like gaps are left empty on purpose; the details line at the end has to skip them
        // without leaving a stray separator.
        ProjectClientProfile acme{"Acme Homes", QString("Jo"), std::nullopt, QString("jo@acme.test"), std::nullopt};
        ProjectClientProfile quay{"Quay Estates Ltd", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        const QList<ProjectClientProfile> known{acme, quay};
        const auto names = [&](const QString &typed) {
            QStringList out;
            for (const auto &client : clientSuggestions(known, typed)) {
                out << client.name;
            }
            return out;
        };
        // Nothing typed offers every known client, in the order of the list.
        QCOMPARE(names(""), QStringList({"Acme Homes", "Quay Estates Ltd"}));
        QCOMPARE(names("ac"), QStringList({"Acme Homes"}));
        // Case, the hyphen and the brackets do not count: the typed text still begins with the
        // words of "Acme Homes", and what follows them is ignored.
        QCOMPARE(names("ACME-homes (North) Ltd"), QStringList({"Acme Homes"}));
        QCOMPARE(names("Acme Homes North"), QStringList({"Acme Homes"})); // a longer name starting with one
        QCOMPARE(names("zz"), QStringList());
        QCOMPARE(clientSuggestionDetails(acme), QStringLiteral("Jo · jo@acme.test"));
    }

    // The notes come first, then one labelled line for each field that has content, joined by line
    // breaks. The blank job number and the address of two spaces leave no line and no label
    // behind.
    void pipelineNotesKeepOnlyLinesWithContent() {
        QCOMPARE(pipelineNotes(" Call back ", "", "  ", QDate(2026, 9, 4), "5"),
                 QStringLiteral("Call back\nProposed Handover: 4 Sep 2026\nRetention (%): 5"));
        // With no notes the text starts straight with the first labelled line, without an empty
        // line before it.
        QCOMPARE(pipelineNotes("", "J-12", "1 Road", std::nullopt, ""),
                 QStringLiteral("Job Number: J-12\nClient Address: 1 Road"));
    }

    // The planned status is shown as "Pre-start" and the message promises the project on mobile
    // and desktop; on hold, it mentions the desktop alone.
    void siteAppMessageAfterAdding() {
        QCOMPARE(mobileAddedMessage(ProjectStatus::planned),
                 QStringLiteral("Project added as Pre-start. It is now available on mobile and desktop."));
        QCOMPARE(mobileAddedMessage(ProjectStatus::onHold), QStringLiteral("Project added to desktop as On-Hold."));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(ProjectFormRulesTest)
#include "test_project_form_rules.moc"
