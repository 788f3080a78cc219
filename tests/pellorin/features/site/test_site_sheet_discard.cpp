// Closing a site sheet never throws away what the user typed without asking: with typed input its
// close button asks "Discard changes?" ("Cancel" keeps the sheet and the text, "Discard" closes);
// untouched, or holding only what it opened with, it closes at once.

#include "async/detach.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/snag_editor.h"
#include "shared/kit/form_fields.h"

#include "composed_app.h"
#include "event_turns.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"
#include "snag_fixtures.h"

#include <QToolButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {
namespace sheetdiscardtest {

QCoro::Task<> runSheetUntilClosed(QCoro::Task<> opening, std::shared_ptr<bool> closed) {
    co_await std::move(opening);
    *closed = true;
}

// Opens the named sheet over `context`; answers the field a user types into.
QCoro::Task<> openSheet(const QString &kind, QWidget *context, std::shared_ptr<SiteNotesPort> port,
                        std::optional<ProjectActionItem> existing) {
    if (kind == QLatin1String("snag editor")) {
        SiteSnagServices services;
        services.port = port;
        const site::MobileSnagListPreset preset{QStringLiteral("Handover snag list"), QStringLiteral("Handover"),
                                                QDate(2026, 3, 3)};
        return showMobileSnagEditor(context, services, snagfixtures::snagProject(), {snagfixtures::snag({.id = "s00"})},
                                    preset, existing);
    }
    if (kind == QLatin1String("site note")) {
        return showSiteMeetingNotesSheet(context, port, sitefixtures::siteNotesProject(), {}, QStringLiteral("r1"));
    }
    const site::MobileDailyDiaryReportPreset preset{QStringLiteral("Daily Site Diary"), QDate(2026, 3, 3)};
    return showMobileDailyDiaryEditor(context, completedCaptureServices({}), port, sitefixtures::siteNotesProject(), {},
                                      preset);
}

QWidget *typedField(const QString &kind, QWidget *sheet) {
    if (kind == QLatin1String("snag editor")) {
        return sheet->findChild<MobileSnagEditorSheet *>()->titleField();
    }
    if (kind == QLatin1String("site note")) {
        return sheet->findChild<TextField *>(QStringLiteral("siteNoteTitle"));
    }
    return sheet->findChild<MobileDailyDiaryEditorSheet *>()->answerField(QStringLiteral("work_carried_out"));
}

MobileBottomSheetShell *shownSheet(QWidget *window) {
    for (MobileBottomSheetShell *sheet : window->findChildren<MobileBottomSheetShell *>()) {
        if (sheet->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

} // namespace sheetdiscardtest
} // namespace

using namespace sheetdiscardtest;

class TestSiteSheetDiscard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { runQueuedWork(); }

    void closingAsksOnlyOverTypedInput_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer"); // the button pressed when asked
        QTest::addColumn<bool>("closes");
        for (const QString &kind :
             {QStringLiteral("snag editor"), QStringLiteral("site note"), QStringLiteral("diary")}) {
            const QByteArray name = kind.toUtf8();
            QTest::newRow(name + ": typed, kept") << kind << true << QStringLiteral("Cancel") << false;
            QTest::newRow(name + ": typed, discarded") << kind << true << QStringLiteral("Discard") << true;
            QTest::newRow(name + ": untouched") << kind << false << QString() << true;
        }
    }
    void closingAsksOnlyOverTypedInput() {
        QFETCH(QString, kind);
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        ComposedAppView app;
        auto state = std::make_shared<SiteNotesFakeState>();
        QWidget *screen = app.show(new QWidget);
        auto closed = std::make_shared<bool>(false);
        async::detach(runSheetUntilClosed(openSheet(kind, screen, fakeSiteNotesPort(state), std::nullopt), closed),
                      screen, lcSite);
        QTRY_VERIFY(shownSheet(app.window()));
        MobileBottomSheetShell *sheet = shownSheet(app.window());
        QWidget *field = typedField(kind, sheet);
        QVERIFY(field);
        const QString text = QStringLiteral("Cracked tile by the lift");
        if (typed) {
            static_cast<TextField *>(field)->setText(text);
        }

        sheet->closeButton()->click();
        if (typed) {
            QTRY_VERIFY(openDialog(QStringLiteral("confirmActionDialog")));
            QDialog *asked = openDialog(QStringLiteral("confirmActionDialog"));
            QCOMPARE(asked->windowTitle(), QStringLiteral("Discard changes?"));
            // A second close while asking opens no second question.
            sheet->closeButton()->click();
            QVERIFY(pressDialogButton(asked, answer));
        } else {
            runQueuedWork();
            QVERIFY(!openDialog(QStringLiteral("confirmActionDialog")));
        }
        QTRY_COMPARE(*closed, closes);
        if (!closes) {
            runQueuedWork();
            QVERIFY(!*closed);
            QVERIFY(sheet->isVisible());
            QCOMPARE(static_cast<TextField *>(typedField(kind, sheet))->text(), text);
            // Asked once and kept: a later close asks again.
            sheet->closeButton()->click();
            QTRY_VERIFY(openDialog(QStringLiteral("confirmActionDialog")));
            QVERIFY(pressDialogButton(openDialog(QStringLiteral("confirmActionDialog")), QStringLiteral("Discard")));
            QTRY_VERIFY(*closed);
        }
        QVERIFY(state->created.isEmpty());
    }

    void whatTheSheetOpenedWithIsNoChange() {
        // An existing snag opens with its title and note filled in: closing it untouched asks nothing,
        // and editing back to what it opened with is no change either.
        ComposedAppView app;
        auto state = std::make_shared<SiteNotesFakeState>();
        QWidget *screen = app.show(new QWidget);
        auto closed = std::make_shared<bool>(false);
        const ProjectActionItem stored = snagfixtures::snag({.id = "s01"});
        async::detach(runSheetUntilClosed(
                          openSheet(QStringLiteral("snag editor"), screen, fakeSiteNotesPort(state), stored), closed),
                      screen, lcSite);
        QTRY_VERIFY(shownSheet(app.window()));
        MobileBottomSheetShell *sheet = shownSheet(app.window());
        auto *editor = sheet->findChild<MobileSnagEditorSheet *>();
        QVERIFY(!editor->titleField()->text().isEmpty());
        const QString opened = editor->titleField()->text();
        editor->titleField()->setText(opened + QStringLiteral(" (moved)"));
        QVERIFY(sheet->hasUnsavedInput());
        editor->titleField()->setText(opened);
        QVERIFY(!sheet->hasUnsavedInput());
        sheet->closeButton()->click();
        QTRY_VERIFY(*closed);
        QVERIFY(!openDialog(QStringLiteral("confirmActionDialog")));
    }
};

PELLORIN_TEST_MAIN(TestSiteSheetDiscard)
#include "test_site_sheet_discard.moc"
