/*
 * Checks table by table how a launch address is turned into a view, how review type names are
 * normalised, and when backend settings count as complete. Qt Test runs each test slot once per
 * row of the slot with the same name plus _data. For addresses, the result of chooseLaunchMode is
 * flattened into one string, so a single comparison covers the mode, the ids and the optional
 * fields together. The rows share no state, so each can be read and changed alone.
 */
#include "app/launch_mode.h"
#include "core/config/app_config.h"

#include "test_registry.h"

using namespace pellorin;

Q_DECLARE_METATYPE(pellorin::LaunchMode)

namespace {

QString describeChoice(const LaunchChoice &choice) {
    switch (choice.mode) {
    case LaunchMode::ClientReportPack: return "pack:" + choice.reportPackToken;
    case LaunchMode::ClientActionReview:
    case LaunchMode::ClientCommercialReview: {
        // Both review modes must arrive with review set, since it is dereferenced here for either
        // one.
        const auto &r = *choice.review;
        return QString(choice.mode == LaunchMode::ClientActionReview ? "action:" : "commercial:") +
               QStringList{r.projectId, r.token, r.type.value_or("<none>"), r.snagList.value_or("<none>")}.join('|') +
               (r.financialStatement ? "|statement:" + *r.financialStatement : QString());
    }
    case LaunchMode::FullApp: return "app";
    }
    // Reached only when mode holds none of the values above. The empty result matches no row, so
    // such a mode fails the test.
    return {};
}

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each launch address and the view it opens, written as mode:project|token|type|snagList.
    void launchModeChoice_data() {
        // Values streamed into a row must follow the order and types of these columns.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("desktop start") << ""
                                       << "app";
        QTest::newRow("plain web address") << "https://app.example/dashboard"
                                           << "app";
        QTest::newRow("pack in query") << "https://app.example/?clientReportPack=%20abc%20"
                                       << "pack:abc";
        // The query value trims to nothing, so it counts as absent and the fragment supplies abc.
        QTest::newRow("blank pack query, token in fragment")
            << "https://app.example/?clientReportPack=%20#/?clientReportPack=abc"
            << "pack:abc";
        // %zz is not a valid percent escape, and the expected result is the full app, not a pack
        // with a broken token.
        QTest::newRow("pack fragment that is no address") << "https://app.example/#/?clientReportPack=%zz"
                                                          << "app";
        QTest::newRow("pack wins over action review")
            << "https://app.example/?clientReportPack=K&clientActionsReview=P1&token=T"
            << "pack:K";
        QTest::newRow("action review, type normalised")
            << "https://app.example/?clientActionsReview=%20P1%20&token=T%20&type=Snags"
            << "action:P1|T|snag|<none>";
        // In the query form an unrecognised type is dropped, but the review still opens.
        QTest::newRow("action review, unknown type") << "/?clientActionsReview=P1&token=T&type=foo"
                                                     << "action:P1|T|<none>|<none>";
        // The clientRfiSchedule key itself fixes the type as rfi, so type=snag has no effect.
        QTest::newRow("key wins over type") << "/?clientRfiSchedule=P1&type=snag&token=T"
                                            << "action:P1|T|rfi|<none>";
        // A plus sign in the query stands for a space, so +A+ becomes " A " and is then trimmed to
        // A.
        QTest::newRow("trade snag key with snag list") << "/?tradeSnagList=P1&token=T&snagList=+A+"
                                                       << "action:P1|T|trade-snag|A";
        QTest::newRow("action review without token") << "/?clientActionsReview=P1"
                                                     << "app";
        // Both reviews need the same token, and two spaces trim to nothing, so neither can open.
        QTest::newRow("action token of spaces falls to commercial")
            << "/?clientActionsReview=P1&clientReview=C1&token=%20%20"
            << "app";
        QTest::newRow("action review wins over commercial") << "/?clientActionsReview=P1&clientReview=C1&token=T"
                                                            << "action:P1|T|<none>|<none>";
        QTest::newRow("path snag list") << "https://app.example/client-snag-list/P1?token=T"
                                        << "action:P1|T|snag|<none>";
        // The generic path names no type, so RFI is kept in capitals, whereas the query form turns
        // Snags into snag.
        QTest::newRow("path generic keeps type unchanged")
            << "https://app.example/client-actions-review/P1?token=T&type=RFI"
            << "action:P1|T|RFI|<none>";
        // %20P1 decodes to an id with a leading space, which is kept; the same padding in a query
        // value is removed.
        QTest::newRow("path id is not trimmed") << "/client-rfi-schedule/%20P1?token=T"
                                                << "action: P1|T|rfi|<none>";
        QTest::newRow("path without token") << "/client-snag-list/P1"
                                            << "app";
        QTest::newRow("fragment trade snag list") << "https://app.example/#/trade-snag-list/P1?token=T&snagList=%20A%20"
                                                  << "action:P1|T|trade-snag|A";
        QTest::newRow("fragment of one segment") << "https://app.example/#/client-snag-list/"
                                                 << "app";
        QTest::newRow("commercial query") << "/?clientReview=%20C1&token=T"
                                          << "commercial:C1|T|<none>|<none>";
        QTest::newRow("commercial path") << "/client-commercial-review/C1?token=T"
                                         << "commercial:C1|T|<none>|<none>";
        // The token is present but no id segment follows, so the review can't open.
        QTest::newRow("commercial single segment") << "/client-commercial-review?token=T"
                                                   << "app";
        QTest::newRow("commercial fragment") << "/#/client-commercial-review/C1?token=%20T"
                                             << "commercial:C1|T|<none>|<none>";
        QTest::newRow("commercial fragment without token") << "/#/client-commercial-review/C1"
                                                           << "app";
        // The plus decodes to a space inside the text, where trimming leaves it alone.
        QTest::newRow("commercial query with a statement") << "/?clientReview=C1&token=T&financialStatement=Main+works"
                                                           << "commercial:C1|T|<none>|<none>|statement:Main works";
        QTest::newRow("commercial path with a statement")
            << "/client-commercial-review/C1?token=T&financialStatement=s2"
            << "commercial:C1|T|<none>|<none>|statement:s2";
        QTest::newRow("commercial fragment with a statement")
            << "/#/client-commercial-review/C1?token=T&financialStatement=%20s2%20"
            << "commercial:C1|T|<none>|<none>|statement:s2";
        // A statement that trims to nothing is treated as absent, so no statement suffix is
        // expected.
        QTest::newRow("commercial blank statement") << "/?clientReview=C1&token=T&financialStatement=%20"
                                                    << "commercial:C1|T|<none>|<none>";
    }
    // QFETCH looks columns up by variable name, so address and expected must match the names given
    // to addColumn.
    void launchModeChoice() {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(describeChoice(chooseLaunchMode(address)), expected);
    }

    void actionReviewType_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("schedule path") << "client-rfi-schedule"
                                       << ""
                                       << "rfi";
        // Covers padding, capitals and the plural at once: "  RFIs " becomes rfi.
        QTest::newRow("padded capitals") << "  RFIs "
                                         << ""
                                         << "rfi";
        QTest::newRow("actions") << "Actions"
                                 << ""
                                 << "action";
        QTest::newRow("snag list") << "snag-list"
                                   << ""
                                   << "snag";
        QTest::newRow("trade snags") << "trade-snags"
                                     << ""
                                     << "trade-snag";
        // The fallback comes back with its spaces and capital intact; only the value is
        // normalised.
        QTest::newRow("unknown gives fallback unchanged") << "client-actions-review"
                                                          << " Odd "
                                                          << " Odd ";
        QTest::newRow("unknown without fallback") << "defects"
                                                  << ""
                                                  << "<none>";
    }
    void actionReviewType() {
        QFETCH(QString, value);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        // An empty fallback column means no fallback at all, so a row can't express a fallback
        // that is present but empty.
        const auto type = detail::actionReviewTypeForLaunch(
            value, fallback.isEmpty() ? std::nullopt : std::optional<QString>(fallback));
        QCOMPARE(type.value_or("<none>"), expected);
    }

    void configNeedsBothValues_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("complete");
        QTest::newRow("both") << "http://127.0.0.1:5400"
                              << "anon" << true;
        QTest::newRow("no key") << "http://127.0.0.1:5400"
                                << "" << false;
        // Spaces alone count as missing, just as an empty string does.
        QTest::newRow("blank url") << "   "
                                   << "anon" << false;
        QTest::newRow("blank key") << "http://x"
                                   << " \t" << false;
    }
    void configNeedsBothValues() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(bool, complete);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The url must come before the key, as the initialiser is positional.
        QCOMPARE((AppConfig{url, key}.hasBackendConfig()), complete);
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestLaunch)
#include "test_launch.moc"
