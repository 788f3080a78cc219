// The host's window, menus and channels against the app's own channel code, in one process: the
// app side calls through the same messenger link the host program wires up.

#include "async/wait_for.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/host_channels.h"
#include "host/desktop_menus.h"
#include "host/host_window.h"
#include "host/pdf_printing.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;

namespace {

// A PDF whose pages have the given sizes in points.
QByteArray pdfWithPages(const QList<QSizeF> &sizes) {
    // The PDF is built in memory. `sizes` needs at least one entry, because `first()` is read
    // before the loop.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Size and margins are set before the painter exists, since starting the painter opens page
    // one with the layout of that moment.
    writer.setPageSize(QPageSize(sizes.first(), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < sizes.size(); ++i) {
        // Page one is already open, so just the later entries start a page. The new size goes in
        // before `newPage()`, which applies it to the page it opens: with two sizes, i = 0 draws
        // straight away and i = 1 sets the second size and then breaks the page.
        if (i > 0) {
            writer.setPageSize(QPageSize(sizes.at(i), QPageSize::Point));
            writer.newPage();
        }
        painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter finishes the document; the buffer read any earlier would lack the end of
    // the PDF.
    painter.end();
    return buffer.data();
}

QVariantMap pdfArguments(const QByteArray &bytes) {
    QVariantMap arguments;
    arguments.insert("bytes", bytes);
    return arguments;
}

// Calls the host as the app does and blocks until the answer is there. A HostFixture has to be
// alive, since it sets the messenger these calls travel through. A refusal comes out as an
// exception, which `errorCodeOf` turns into text.
QVariant callHost(const char *channel, const QString &method, const QVariant &arguments = {}) {
    return async::waitForTask(invokeHostMethod(QString::fromLatin1(channel), method, arguments));
}

// Gives the refusal's code, "not implemented" for a method the host does not know, or a null
// string when the call succeeds. Comparing with a code therefore also fails on an unexpected
// success. Other exceptions pass through.
QString errorCodeOf(const char *channel, const QString &method, const QVariant &arguments = {}) {
    try {
        callHost(channel, method, arguments);
    } catch (const channels::MethodCallError &error) {
        return error.code;
    } catch (const channels::MethodNotImplemented &) {
        return QStringLiteral("not implemented");
    }
    return QString();
}

// Separators become "-", so that one comparison covers the entries, their order and their
// grouping.
QStringList titles(const QList<QAction *> &actions) {
    QStringList list;
    for (QAction *action : actions) {
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return list;
}

// Matches the whole title exactly and gives null when the bar has no such entry.
QAction *menuNamed(QMenuBar *bar, const QString &title) {
    for (QAction *action : bar->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Both ends of the channel link and a host window, in one process. The messengers are declared
// before the window because the window is given a pointer to `hostSide`, so they have to outlive
// it.
struct HostFixture {
    channels::BinaryMessenger hostSide;
    channels::BinaryMessenger appSide;
    std::unique_ptr<host::HostWindow> window;

    HostFixture() {
        channels::connectMessengers(hostSide, appSide);
        setHostMessenger(&appSide);
        window = std::make_unique<host::HostWindow>(new QWidget, &hostSide);
    }
    ~HostFixture() {
        // The window goes first, while both messengers still exist. Then the global pointer to
        // `appSide` is cleared, so that it does not outlast the fixture.
        window.reset();
        setHostMessenger(nullptr);
    }
    // Installs nothing by itself: it lets the event loop run once, so that the window's pending
    // menu set-up takes place. A test can therefore call the host before the menus are there.
    void installMenus() { QTest::qWait(0); }
};

class TestHostChannels : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The first page alone decides the orientation: the second row is landscape although its last
    // page is upright, and 500 by 500 is not wider than high, so it counts as portrait.
    void printsToPageOnePaperAndAnswersAtOnce_data() {
        QTest::addColumn<QList<QSizeF>>("pages");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait A4") << QList<QSizeF>{{595.28, 841.89}} << false;
        QTest::newRow("landscape, later pages of another size")
            << QList<QSizeF>{{841.89, 595.28}, {595.28, 841.89}} << true;
        QTest::newRow("square prints portrait") << QList<QSizeF>{{500, 500}} << false;
    }
    void printsToPageOnePaperAndAnswersAtOnce() {
        QFETCH(QList<QSizeF>, pages);
        QFETCH(bool, landscape);
        HostFixture f;
        // Each data row prints to a file of its own; "portrait A4" becomes portrait_A4.pdf.
        const QString output = m_dir.filePath(QString(QTest::currentDataTag()).replace(' ', '_') + ".pdf");
        QString jobName;
        std::optional<QPageLayout::Orientation> orientation;
        // Takes the place of the user's dialog. It notes what the host has already set on the
        // printer, then turns the output into a PDF file, and accepts by returning true.
        f.window->pdfPrinting()->setPrintDialog([&](QPrinter &printer, QWidget *) {
            jobName = printer.docName();
            orientation = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            return true;
        });
        // Through the app's own output service, as every PDF of the app is printed.
        QVERIFY(async::waitForTask(PdfOutput::printThroughHost(pdfWithPages(pages), "Weekly report")));
        QCOMPARE(jobName, QString("Weekly report"));
        // `orientation` has a value only if the dialog ran, which the job name compared just
        // before has shown.
        QCOMPARE(*orientation == QPageLayout::Landscape, landscape);
        // The answer came before the pages were drawn; they follow, and the host is free again.
        QTRY_VERIFY(!f.window->pdfPrinting()->printing());
        // Read only once `printing()` is false, because the file is still being written until
        // then.
        QFile printed(output);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const auto inspection = host::PdfPrinting::inspect(printed.readAll());
        QVERIFY(inspection);
        QCOMPARE(inspection->pages, int(pages.size()));
        const QSizeF first = inspection->firstPage;
        QCOMPARE(first.width() > first.height(), landscape);
        // Compares the longer sides, whichever way the page is turned, and leaves room for
        // rounding to whole points: 842 against 841.89 passes, while 792 would be about 50 off and
        // fail.
        QVERIFY(qAbs(std::max(first.width(), first.height()) - std::max(pages[0].width(), pages[0].height())) < 2);
    }

    // Cancelling is an ordinary answer of false and not an error. The same call shows that a name
    // of the wrong type is replaced by the default job name rather than refused.
    void cancelledPrintAnswersFalseAndNamesDefault() {
        HostFixture f;
        QString jobName;
        f.window->pdfPrinting()->setPrintDialog([&](QPrinter &printer, QWidget *) {
            jobName = printer.docName();
            return false;
        });
        QVariantMap arguments = pdfArguments(pdfWithPages({{595.28, 841.89}}));
        arguments.insert("name", 42); // not text
        QCOMPARE(callHost("com.quillmoor/pdf", "printPdf", arguments), QVariant(false));
        QCOMPARE(jobName, QString("Pellorin report"));
        QVERIFY(!f.window->pdfPrinting()->printing());
    }

    // The inner calls run inside the dialog callback of the outer print. The inner print has to be
    // refused before it opens a dialog, or the callback would enter itself again.
    void secondPrintWhileOneIsOpenIsRefused() {
        HostFixture f;
        const QByteArray pdf = pdfWithPages({{595.28, 841.89}});
        QString whileOpen;
        QString invalidWhileOpen;
        QVariant inspectedWhileOpen;
        f.window->pdfPrinting()->setPrintDialog([&](QPrinter &, QWidget *) {
            // The first print's dialog is open: other calls arrive meanwhile.
            whileOpen = errorCodeOf("com.quillmoor/pdf", "printPdf", pdfArguments(pdf));
            // Invalid bytes are reported as such even while a print is open, so the bytes are
            // checked before the busy state.
            invalidWhileOpen = errorCodeOf("com.quillmoor/pdf", "printPdf", pdfArguments("not a pdf"));
            // Inspecting is not held up by an open print.
            inspectedWhileOpen = callHost("com.quillmoor/pdf", "inspectPdf", pdfArguments(pdf));
            return false;
        });
        QCOMPARE(callHost("com.quillmoor/pdf", "printPdf", pdfArguments(pdf)), QVariant(false));
        QCOMPARE(whileOpen, QString("PRINT_BUSY"));
        QCOMPARE(invalidWhileOpen, QString("INVALID_PDF"));
        QCOMPARE(inspectedWhileOpen.toMap().value("pages").toInt(), 1);
    }

    void inspectAndRefusals() {
        HostFixture f;
        const QVariantMap a4 = callHost("com.quillmoor/pdf", "inspectPdf",
                                        pdfArguments(pdfWithPages({{595.28, 841.89}, {841.89, 595.28}, {100, 100}})))
                                   .toMap();
        // All three pages are counted, but width and height are those of the first.
        QCOMPARE(a4.value("pages").toInt(), 3);
        QVERIFY(qAbs(a4.value("width").toDouble() - 595.28) < 0.5);
        QVERIFY(qAbs(a4.value("height").toDouble() - 841.89) < 0.5);
        // Missing arguments and a list in place of a map are answered like unreadable bytes, with
        // INVALID_PDF.
        QCOMPARE(errorCodeOf("com.quillmoor/pdf", "inspectPdf"), QString("INVALID_PDF"));
        QCOMPARE(errorCodeOf("com.quillmoor/pdf", "printPdf", QVariantList{1, 2}), QString("INVALID_PDF"));
        QCOMPARE(errorCodeOf("com.quillmoor/pdf", "sharePdf", pdfArguments("x")), QString("not implemented"));
        QCOMPARE(errorCodeOf("com.quillmoor/desktop", "setNotificationBadge", QVariantMap{{"count", 3}}),
                 QString("not implemented"));
    }

    void menusAreAdaptedOnce() {
        HostFixture f;
        f.installMenus();
        QMenuBar *bar = f.window->menuBar();
        QCOMPARE(titles(bar->actions()), QStringList({"Pellorin", "File", "Edit", "View", "Help"}));
        QCOMPARE(titles(menuNamed(bar, "Pellorin")->menu()->actions()),
                 QStringList({"About Pellorin", "Settings…", "-", "Quit Pellorin"}));
        QCOMPARE(titles(menuNamed(bar, "File")->menu()->actions()), QStringList({"Close Window"}));
        QCOMPARE(titles(menuNamed(bar, "View")->menu()->actions()),
                 QStringList({"Back", "Forward", "Refresh", "Find on This Screen…", "-", "Full Screen"}));
        QCOMPARE(titles(menuNamed(bar, "Edit")->menu()->actions()),
                 QStringList({"Undo", "Redo", "Cut", "Copy", "Paste", "-", "Find on This Screen…"}));
        QCOMPARE(titles(menuNamed(bar, "Help")->menu()->actions()),
                 QStringList({"Pellorin Help", "Check for Updates…"}));
        // Back stays disabled until a navigation state has been received.
        QVERIFY(!f.window->desktopMenus()->backAction()->isEnabled());
        f.window->desktopMenus()->installDesktopMenus(bar); // a second run changes nothing
        // Six counts the separator too; a repeated installation that added entries would raise it.
        QCOMPARE(titles(menuNamed(bar, "View")->menu()->actions()).size(), 6);
    }

    void existingFileMenuIsKept() {
        // Works on a bare menu bar without a host window. Both pointers may be null here because
        // no menu action is triggered.
        host::DesktopMenus menus(nullptr, nullptr);
        QMenuBar bar;
        bar.addMenu("Pellorin")->addAction("Preferences");
        bar.addMenu("File")->addAction("Open");
        bar.addMenu("Window");
        menus.installDesktopMenus(&bar);
        // A bar that brings its own File menu gets no Edit, View or Help, and File gains no Close
        // Window.
        QCOMPARE(titles(bar.actions()), QStringList({"Pellorin", "File", "Window"}));
        QCOMPARE(titles(menuNamed(&bar, "File")->menu()->actions()), QStringList({"Open"}));
        QCOMPARE(menuNamed(&bar, "Pellorin")->menu()->actions().first()->text(), QString("Settings…"));
        QVERIFY(!menus.backAction()); // no View menu: the state is only recorded
    }

    // Only real booleans count: "yes" and 1 leave both actions disabled, and a missing key means
    // false. Arguments that are not a map are taken as no state, without an error.
    void navigationStateEnablesBackAndForward_data() {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("back alone") << QVariant(QVariantMap{{"back", true}}) << true << false;
        QTest::newRow("both") << QVariant(QVariantMap{{"back", true}, {"forward", true}}) << true << true;
        QTest::newRow("not booleans") << QVariant(QVariantMap{{"back", "yes"}, {"forward", 1}}) << false << false;
        QTest::newRow("not a map") << QVariant(QVariantList{true, true}) << false << false;
    }
    void navigationStateEnablesBackAndForward() {
        QFETCH(QVariant, arguments);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        HostFixture f;
        // Told before the menus exist: they show it once installed.
        callHost("com.quillmoor/desktop", "navigationState", arguments);
        f.installMenus();
        QCOMPARE(f.window->desktopMenus()->backAction()->isEnabled(), back);
        QCOMPARE(f.window->desktopMenus()->forwardAction()->isEnabled(), forward);
        // Each state replaces the whole of the one before. After the row "both", a map with
        // `forward` alone turns Back off again.
        callHost("com.quillmoor/desktop", "navigationState", QVariantMap{{"forward", true}});
        QVERIFY(!f.window->desktopMenus()->backAction()->isEnabled());
        QVERIFY(f.window->desktopMenus()->forwardAction()->isEnabled());
    }

    void menuCommandsReachTheApp() {
        HostFixture f;
        f.installMenus();
        QStringList received;
        // Only the address of `owner` matters: it identifies the handler when it is removed.
        int owner = 0;
        addHostCallHandler(QString::fromLatin1(desktopChannelName), &owner,
                           [&received](channels::MethodCall call) -> QCoro::Task<QVariant> {
                               received << call.method;
                               co_return QVariant();
                           });
        QMenuBar *bar = f.window->menuBar();
        // Entries are picked by position, separators included, so these indexes follow the order
        // checked in `menusAreAdaptedOnce`.
        menuNamed(bar, "View")->menu()->actions().at(2)->trigger();       // Refresh
        // The loop also triggers the separator, which sends nothing: seven entries give six
        // commands.
        for (QAction *item : menuNamed(bar, "Edit")->menu()->actions()) { // Undo … Paste, Find
            item->trigger();
        }
        menuNamed(bar, "Pellorin")->menu()->actions().at(1)->trigger(); // Settings…
        menuNamed(bar, "Help")->menu()->actions().at(1)->trigger();     // Check for Updates…
        // The handler holds a reference to `received`, so it is removed before that list goes out
        // of scope.
        removeHostCallHandler(QString::fromLatin1(desktopChannelName), &owner);
        // No event loop runs between the triggers and this comparison, so each command has to
        // reach the handler within `trigger()` itself.
        QCOMPARE(received,
                 QStringList({"refresh", "undo", "redo", "cut", "copy", "paste", "find", "settings", "updates"}));
        // Keys the app answers itself are shown but left to it, so that a focused field gets them.
        QCOMPARE(menuNamed(bar, "Edit")->menu()->actions().first()->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(menuNamed(bar, "Edit")->menu()->actions().first()->shortcutContext(), Qt::WidgetShortcut);
    }

    void appInfoAndWindowActions() {
        HostFixture f;
        QCoreApplication::setApplicationVersion("1.4.2");
        qApp->setProperty("pellorinBuild", QString("17"));
        const QVariantMap info = callHost("com.quillmoor/desktop", "appInfo").toMap();
        QCOMPARE(info.value("version").toString(), QString("1.4.2"));
        QCOMPARE(info.value("build").toString(), QString("17"));
        // An invalid QVariant removes the property, after which the build reads as empty text.
        qApp->setProperty("pellorinBuild", QVariant());
        QCOMPARE(callHost("com.quillmoor/desktop", "appInfo").toMap().value("build").toString(), QString());
        // Shown first, because a window that was never visible would pass the check after `close`
        // without proving anything.
        f.window->show();
        callHost("com.quillmoor/desktop", "close");
        QVERIFY(!f.window->isVisible());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestHostChannels)
#include "test_host_channels.moc"
