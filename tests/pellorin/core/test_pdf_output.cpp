#include "async/timeout.h"
#include "async/wait_for.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/host_channels.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QFile>
#include <QTemporaryDir>
#include <utility>

#include "test_registry.h"

using namespace pellorin;

namespace {

const QByteArray samplePdf = QByteArray("%PDF-1.4\n% sample\n");

// The host's end of the PDF channel, answering printPdf as a test tells it to.
struct FakePdfHost {
    channels::BinaryMessenger hostSide;
    channels::BinaryMessenger appSide;
    std::function<QVariant(const channels::MethodCall &)> printAnswer;
    QList<channels::MethodCall> calls;

    FakePdfHost() {
        channels::connectMessengers(hostSide, appSide);
        channels::MethodChannel pdf(QString::fromLatin1(pdfChannelName), &hostSide);
        pdf.setMethodCallHandler([this](channels::MethodCall call) -> QCoro::Task<QVariant> {
            calls.append(call);
            if (!printAnswer) {
                throw channels::MethodNotImplemented(call.method);
            }
            co_return printAnswer(call);
        });
        setHostMessenger(&appSide);
    }
    ~FakePdfHost() { setHostMessenger(nullptr); }
};

PdfOutput::Layout bytesLayout(QByteArray bytes) {
    return [bytes](pdfkit::PageFormat) -> QCoro::Task<QByteArray> { co_return bytes; };
}

class TestPdfOutput : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    template<typename T>
    T wait(QCoro::Task<T> task) {
        return async::waitForTask(std::move(task));
    }

private Q_SLOTS:
    void cleanup() {
        PdfOutput::setLimits({});
        PdfOutput::unregisterPreview(this);
    }

    void validation_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a PDF") << samplePdf << true;
        QTest::newRow("exactly the marker") << QByteArray("%PDF-") << true;
        QTest::newRow("fewer than five bytes") << QByteArray("%PDF") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("another format") << QByteArray("PK\x03\x04 zip") << false;
        QTest::newRow("marker not at the start") << QByteArray(" %PDF-1.4") << false;
    }
    void validation() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        try {
            PdfOutput::validate(bytes);
            QVERIFY(valid);
        } catch (const AppError &error) {
            QVERIFY(!valid);
            QCOMPARE(error.message(), QString("The report did not produce a valid PDF. Please try again."));
        }
    }

    void saveName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::newRow("plain") << "Pellorin report"
                               << "Pellorin report.pdf";
        QTest::newRow("ends in .pdf already") << "Programme.PDF"
                                              << "Programme.PDF";
        QTest::newRow("a path: its last segment") << "../../etc/Weekly.pdf"
                                                  << "Weekly.pdf";
        QTest::newRow("a Windows path") << "C:\\Reports\\Log"
                                        << "Log.pdf";
    }
    void saveName() {
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QCOMPARE(PdfOutput::saveFileName(name), offered);
    }

    void invalidBuildOpensNothing() {
        FakePdfHost host;
        host.printAnswer = [](const channels::MethodCall &) { return QVariant(true); };
        QVERIFY_THROWS_EXCEPTION(AppError, wait(PdfOutput::layoutPdf(bytesLayout("<html>"))));
        QVERIFY(host.calls.isEmpty());
    }

    void slowBuildTimesOut() {
        PdfOutput::setLimits({std::chrono::milliseconds(30), std::chrono::seconds(5)});
        auto slow = [](pdfkit::PageFormat) -> QCoro::Task<QByteArray> {
            co_await async::delay(std::chrono::milliseconds(300));
            co_return std::as_const(samplePdf);
        };
        try {
            wait(PdfOutput::layoutPdf(slow));
            QFAIL("the build should have timed out");
        } catch (const async::TimeoutError &error) {
            QCOMPARE(error.message(), QString("PDF generation took too long. Please try again."));
        }
    }

    void buildFailureReachesTheCaller() {
        auto failing = [](pdfkit::PageFormat) -> QCoro::Task<QByteArray> {
            throw AppError("No programme to print.");
            co_return QByteArray();
        };
        QVERIFY_THROWS_EXCEPTION(AppError, wait(PdfOutput::layoutPdf(failing)));
    }

    void withoutPreviewPrintsThroughTheHost_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("printed");
        QTest::newRow("printed") << QVariant(true) << true;
        QTest::newRow("cancelled in the print dialog") << QVariant(false) << false;
        QTest::newRow("an empty answer") << QVariant() << false;
    }
    void withoutPreviewPrintsThroughTheHost() {
        QFETCH(QVariant, answer);
        QFETCH(bool, printed);
        FakePdfHost host;
        host.printAnswer = [answer](const channels::MethodCall &) { return answer; };
        QCOMPARE(wait(PdfOutput::layoutPdf(bytesLayout(samplePdf), pdfkit::PageFormat::a4(), "Weekly")), printed);
        QCOMPARE(host.calls.size(), 1);
        const QVariantMap arguments = host.calls.first().arguments.toMap();
        QCOMPARE(host.calls.first().method, QString("printPdf"));
        QCOMPARE(arguments.value("bytes").toByteArray(), samplePdf);
        QCOMPARE(arguments.value("name").toString(), QString("Weekly"));
    }

    void hostErrorsReachTheCaller() {
        FakePdfHost host;
        host.printAnswer = [](const channels::MethodCall &) -> QVariant {
            throw channels::MethodCallError("PRINT_BUSY",
                                            "Close the existing print window before opening another report.");
        };
        try {
            wait(PdfOutput::layoutPdf(bytesLayout(samplePdf)));
            QFAIL("the host's refusal should reach the caller");
        } catch (const channels::MethodCallError &error) {
            QCOMPARE(error.code, QString("PRINT_BUSY"));
        }
        host.printAnswer = nullptr; // a host without printing
        QVERIFY_THROWS_EXCEPTION(channels::MethodNotImplemented, wait(PdfOutput::layoutPdf(bytesLayout(samplePdf))));
    }

    void previewDecidesAndSavesUnderTheName() {
        FakePdfHost host;
        host.printAnswer = [](const channels::MethodCall &) { return QVariant(true); };
        std::optional<PdfPreviewRequest> shown;
        const QString target = m_dir.filePath("chosen.pdf");
        QString offered;
        PdfOutput::registerPreview(
            this,
            [&shown](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
                shown = request;
                const bool printed = co_await request.onPrint();
                co_return printed;
            },
            [&](QString title, QString fileName) -> QCoro::Task<std::optional<QString>> {
                offered = title + ":" + fileName;
                co_return target;
            });
        QVERIFY(wait(PdfOutput::layoutPdf(bytesLayout(samplePdf), pdfkit::PageFormat::a3(), "Site/Diary")));
        QVERIFY(shown);
        QCOMPARE(shown->format, pdfkit::PageFormat::a3());
        QCOMPARE(host.calls.size(), 1);
        wait(shown->onDownload());
        QCOMPARE(offered, QString("Save PDF:Diary.pdf"));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), samplePdf);
    }

    void closedPreviewAndLostScopeAnswerFalse() {
        PdfOutput::registerPreview(
            this, [](PdfPreviewRequest) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; }, {});
        QVERIFY(!wait(PdfOutput::layoutPdf(bytesLayout(samplePdf))));

        // The scope is replaced while the document is built: nothing is shown.
        int presented = 0;
        const auto present = [&presented](PdfPreviewRequest) -> QCoro::Task<std::optional<bool>> {
            ++presented;
            co_return true;
        };
        PdfOutput::registerPreview(this, present, {});
        auto replacing = [this, present](pdfkit::PageFormat) -> QCoro::Task<QByteArray> {
            PdfOutput::registerPreview(this, present, {});
            co_return std::as_const(samplePdf);
        };
        QVERIFY(!wait(PdfOutput::layoutPdf(replacing)));
        QCOMPARE(presented, 0);
        // A scope that has been replaced does not remove its successor.
        int other = 0;
        PdfOutput::unregisterPreview(&other);
        QVERIFY(wait(PdfOutput::layoutPdf(bytesLayout(samplePdf))));
        QCOMPARE(presented, 1);
    }

    void saveWritesOnlyTheChosenFile() {
        const QTemporaryDir folder;
        bool asked = false;
        const SaveLocationChooser cancel = [&asked](QString, QString) -> QCoro::Task<std::optional<QString>> {
            asked = true;
            co_return std::nullopt;
        };
        QVERIFY_THROWS_EXCEPTION(AppError, wait(PdfOutput::sharePdf(cancel, "not a pdf", "x.pdf")));
        QVERIFY(!asked);
        QVERIFY(!wait(PdfOutput::sharePdf(cancel, samplePdf, "x.pdf"))); // cancelled: nothing written
        QVERIFY(asked);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());

        const QString unwritable = folder.filePath("missing-folder/x.pdf");
        const SaveLocationChooser broken = [unwritable](QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return unwritable;
        };
        QVERIFY_THROWS_EXCEPTION(AppError, wait(PdfOutput::sharePdf(broken, samplePdf, "x.pdf")));
        QVERIFY(!QFile::exists(unwritable));
    }

    void aScreenSavesWhereItsContainerSaysAndNowhereElse() {
        const QString target = m_dir.filePath("from-screen.pdf");
        QStringList offered;
        state::ProviderContainer container;
        bindPort(container, pdfSaveLocationPort,
                 SaveLocationChooser([&](QString title, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     offered << title + ":" + fileName;
                     co_return target;
                 }));
        QObject screen;
        state::attachProviderContainer(&screen, &container);
        QVERIFY(wait(PdfOutput::sharePdf(&screen, samplePdf, "Weekly.pdf")));
        QCOMPARE(offered, QStringList{"Save PDF:Weekly.pdf"});
        QVERIFY(QFile::exists(target));
        // A screen outside any container has no place to save to: a programming error, not a save.
        QObject loose;
        QVERIFY_THROWS_EXCEPTION(UnboundPortError, wait(PdfOutput::sharePdf(&loose, samplePdf, "Other.pdf")));
        QCOMPARE(offered.size(), 1);
    }

    void themeIsLoadedOnce() {
        const pdfkit::PdfTheme first = wait(pellorinPdfTheme());
        const pdfkit::PdfTheme second = wait(pellorinPdfTheme());
        QVERIFY(!first.regularFamily.isEmpty());
        QCOMPARE(second.regularFamily, first.regularFamily);
        QCOMPARE(second.boldFamily, first.boldFamily);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPdfOutput)
#include "test_pdf_output.moc"
