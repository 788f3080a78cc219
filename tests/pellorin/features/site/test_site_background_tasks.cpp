// The site app's background tasks run as a user starts them, inside the app's real composition
// placed as the app places it (the container on the app's view, the sheets on the window above
// it): adding a snag photo and saving the snag, a site note with a photo, a diary entry with a
// photo. Only the photo source (a platform port) and the records port are fakes. A task that reads a
// port outside any provider container logs the failure instead of doing its work: the test fails on
// the log as well as on the missing result.

#include "async/detach.h"
#include "features/site/data/site_logging.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/snag_editor.h"
#include "features/site/presentation/snag_inputs.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/form_fields.h"

#include "composed_app.h"
#include "event_turns.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"
#include "snag_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {
namespace backgroundtaskstest {

// One small PNG photo, as the library would give it.
struct OnePhotoSource : SitePhotoSource {
    QCoro::Task<QList<PickedPhoto>> pickFromLibrary(QWidget *, bool) override {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return QList<PickedPhoto>{PickedPhoto{QStringLiteral("site.png"), bytes}};
    }
};

// Every warning logged while it lives.
class LoggedWarnings {
public:
    LoggedWarnings() {
        current() = this;
        m_previous = qInstallMessageHandler(&LoggedWarnings::record);
    }
    ~LoggedWarnings() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;

    // The warnings that say a port was read where no container is.
    QStringList portReadsOutsideContainers() const {
        return m_texts.filter(QStringLiteral("outside any provider container"));
    }

private:
    static LoggedWarnings *&current() {
        static LoggedWarnings *logged = nullptr;
        return logged;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (LoggedWarnings *logged = current()) {
            if (type != QtDebugMsg && type != QtInfoMsg) {
                logged->m_texts.append(text);
            }
            if (logged->m_previous) {
                logged->m_previous(type, context, text);
            }
        }
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_texts;
};

// The app with a fake photo source, a screen in its view and a recording records port.
struct SiteAppFixture {
    LoggedWarnings warnings;
    ComposedAppView app;
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<SiteNotesPort> port = fakeSiteNotesPort(state);
    QWidget *screen = nullptr;

    SiteAppFixture() {
        app.bind(sitePhotoSourcePort, std::shared_ptr<SitePhotoSource>(std::make_shared<OnePhotoSource>()));
        screen = app.show(new QWidget);
        runQueuedWork();
    }

    template<typename Form>
    Form *openForm() const {
        for (Form *form : app.window()->findChildren<Form *>()) {
            if (form->isVisible()) {
                return form;
            }
        }
        return nullptr;
    }
};

// Runs `opening` to its end, noting that it ended.
QCoro::Task<> runTaskSheetUntilClosed(QCoro::Task<> opening, std::shared_ptr<bool> closed) {
    co_await std::move(opening);
    *closed = true;
}

} // namespace backgroundtaskstest
} // namespace

using namespace backgroundtaskstest;

class TestSiteBackgroundTasks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { runQueuedWork(); }

    void aSnagGetsItsPhotoAndSaves() {
        SiteAppFixture fixture;
        SiteSnagServices services;
        services.port = fixture.port;
        const QList<ProjectActionItem> records{snagfixtures::snag({.id = "s00"})};
        const site::MobileSnagListPreset preset{QStringLiteral("Handover snag list"), QStringLiteral("Handover"),
                                                QDate(2026, 3, 3)};
        auto closed = std::make_shared<bool>(false);
        async::detach(
            runTaskSheetUntilClosed(
                showMobileSnagEditor(fixture.screen, services, snagfixtures::snagProject(), records, preset), closed),
            fixture.screen, lcSite);
        QTRY_VERIFY(fixture.openForm<MobileSnagEditorSheet>());
        MobileSnagEditorSheet *editor = fixture.openForm<MobileSnagEditorSheet>();

        editor->photoField()->addButton()->click();
        QTRY_COMPARE(editor->photos().size(), 1);
        editor->titleField()->setText(QStringLiteral("Cracked tile"));
        editor->saveButton()->click();
        QTRY_VERIFY(*closed);
        QCOMPARE(fixture.state->created.size(), 1);
        QCOMPARE(fixture.state->created.first().photoUrls.size(), 1);
        QCOMPARE(fixture.warnings.portReadsOutsideContainers(), QStringList());
    }

    void aSiteNoteGetsItsPhotoAndSaves() {
        SiteAppFixture fixture;
        auto closed = std::make_shared<bool>(false);
        async::detach(runTaskSheetUntilClosed(showSiteMeetingNotesSheet(fixture.screen, fixture.port,
                                                                        sitefixtures::siteNotesProject(), {},
                                                                        QStringLiteral("r1")),
                                              closed),
                      fixture.screen, lcSite);
        QTRY_VERIFY(fixture.openForm<MobileCaptureSheet>());
        MobileCaptureSheet *form = fixture.openForm<MobileCaptureSheet>();
        form->findChild<TextField *>(QStringLiteral("siteNoteTitle"))->setText(QStringLiteral("Scaffold tie moved"));

        PhotoPanel *photos = form->findChild<PhotoPanel *>();
        QVERIFY(photos);
        photos->addButton()->click();
        QTRY_COMPARE(form->photos().size(), 1);
        async::detach(form->save(), form, lcSite);
        QTRY_VERIFY(*closed);
        QCOMPARE(fixture.state->created.size(), 1);
        QCOMPARE(fixture.state->created.first().photoUrls.size(), 1);
        QCOMPARE(fixture.warnings.portReadsOutsideContainers(), QStringList());
    }

    void aDiaryEntryGetsItsPhotoAndSaves() {
        SiteAppFixture fixture;
        auto closed = std::make_shared<bool>(false);
        const site::MobileDailyDiaryReportPreset preset{QStringLiteral("Daily Site Diary"), QDate(2026, 3, 3)};
        async::detach(runTaskSheetUntilClosed(showMobileDailyDiaryEditor(fixture.screen, completedCaptureServices({}),
                                                                         fixture.port, sitefixtures::siteNotesProject(),
                                                                         {}, preset),
                                              closed),
                      fixture.screen, lcSite);
        QTRY_VERIFY(fixture.openForm<MobileDailyDiaryEditorSheet>());
        MobileDailyDiaryEditorSheet *editor = fixture.openForm<MobileDailyDiaryEditorSheet>();
        editor->answerField(QStringLiteral("work_carried_out"))->setText(QStringLiteral("Brickwork to level 2"));

        auto *photos = editor->findChild<MobileSnagPhotoRow *>(QStringLiteral("dailyDiaryPhotos"));
        QVERIFY(photos);
        photos->addButton()->click();
        QTRY_COMPARE(editor->photos().size(), 1);
        editor->saveButton()->click();
        QTRY_VERIFY(*closed);
        QCOMPARE(fixture.state->created.size(), 1);
        QCOMPARE(fixture.state->created.first().photoUrls.size(), 1);
        QCOMPARE(fixture.warnings.portReadsOutsideContainers(), QStringList());
    }
};

PELLORIN_TEST_MAIN(TestSiteBackgroundTasks)
#include "test_site_background_tasks.moc"
