// The app's one save panel: opened without blocking the caller, answering the chosen path, none when
// cancelled or when its window goes while it is open.

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/save_location_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "test_registry.h"

using namespace pellorin;

namespace {

QFileDialog *openSavePanel(QWidget &window) { return window.findChild<QFileDialog *>("saveLocationPanel"); }

// The save panel open anywhere: over the active window, or a window of its own when there is none.
QFileDialog *anyOpenSavePanel() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *panel = qobject_cast<QFileDialog *>(top); panel && panel->objectName() == "saveLocationPanel") {
            return panel;
        }
        if (auto *panel = top->findChild<QFileDialog *>("saveLocationPanel")) {
            return panel;
        }
    }
    return nullptr;
}

} // namespace

class TestSaveLocationChooser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The caller gets its task back at once, with the panel open; the panel's answer ends the task.
    void answersThePathChosen_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void answersThePathChosen() {
        QFETCH(bool, accept);
        QTemporaryDir folder;
        QWidget window;
        window.show();
        const QString suggested = folder.filePath("Report.pdf");
        auto choosing = chooseSaveLocation({"Save PDF", suggested, "PDF files (*.pdf)"}, &window);
        QVERIFY2(!choosing.isReady(), "the panel must not hold up its caller");
        QFileDialog *panel = openSavePanel(window);
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QString("Save PDF"));
        QCOMPARE(panel->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(panel->nameFilters(), QStringList{"PDF files (*.pdf)"});
        if (accept) {
            panel->selectFile(suggested);
            static_cast<QDialog *>(panel)->accept(); // the panel's own accept is not public
        } else {
            panel->reject();
        }
        const std::optional<QString> chosen = async::waitForTask(std::move(choosing));
        QCOMPARE(chosen, accept ? std::optional<QString>(suggested) : std::nullopt);
        QTRY_VERIFY(!openSavePanel(window)); // the panel deletes itself once closed
    }

    // A bare name opens in the documents folder, not the working folder, with the file's own type.
    void bareNameOpensInDocumentsWithItsType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::newRow("csv") << "register.csv"
                             << "CSV files (*.csv)";
        QTest::newRow("pdf") << "Programme.PDF"
                             << "PDF files (*.pdf)";
        QTest::newRow("workbook") << "period.xlsx"
                                  << "Excel workbooks (*.xlsx)";
        QTest::newRow("unknown type") << "plan.dwg"
                                      << "DWG files (*.dwg)";
    }
    void bareNameOpensInDocumentsWithItsType() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QTemporaryDir working;
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        const QString before = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
            qputenv("HOME", realHome);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir(home.path()).mkpath("Documents"));
        QDir::setCurrent(working.path());
        QWidget window;
        window.show();
        auto choosing = chooseSaveLocation({"Save file", name, {}}, &window);
        QFileDialog *panel = openSavePanel(window);
        QVERIFY(panel);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QDir(panel->directory()).canonicalPath(), QDir(documents).canonicalPath());
        QVERIFY(QDir(panel->directory()).canonicalPath() != QDir(working.path()).canonicalPath());
        QCOMPARE(panel->nameFilters().first(), filter);
        QCOMPARE(panel->defaultSuffix(), QFileInfo(name).suffix());
        panel->reject();
        QCOMPARE(async::waitForTask(std::move(choosing)), std::nullopt);
    }

    // Wherever the panel is asked to start, it starts in a folder on disk and never in the working
    // folder: a path in a missing folder, no suggestion at all and the PDF save place (which once
    // joined the documents folder to the name whether or not it was there) all fall back to the
    // documents folder, and to the home folder where the user has none.
    void startsInAFolderOnDisk_data() {
        QTest::addColumn<QString>("suggested"); // "~" stands for the home folder
        QTest::addColumn<bool>("pdfPlace");
        QTest::addColumn<bool>("documentsOnDisk");
        QTest::addColumn<QString>("folder"); // relative to the home folder
        QTest::addColumn<QString>("file");
        QTest::newRow("path in a folder on disk") << "~/exports/Report.pdf" << false << true << "exports"
                                                  << "Report.pdf";
        QTest::newRow("path in a missing folder") << "~/gone/Report.pdf" << false << true << "Documents"
                                                  << "Report.pdf";
        QTest::newRow("no suggestion") << "" << false << true << "Documents"
                                       << "";
        QTest::newRow("no suggestion, no documents") << "" << false << false << ""
                                                     << "";
        QTest::newRow("bare name, no documents") << "register.csv" << false << false << ""
                                                 << "register.csv";
        QTest::newRow("pdf place") << "Programme.pdf" << true << true << "Documents"
                                   << "Programme.pdf";
        QTest::newRow("pdf place, no documents") << "Programme.pdf" << true << false << ""
                                                 << "Programme.pdf";
    }
    void startsInAFolderOnDisk() {
        QFETCH(QString, suggested);
        QFETCH(bool, pdfPlace);
        QFETCH(bool, documentsOnDisk);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QTemporaryDir working;
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        const QString before = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
            qputenv("HOME", realHome);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir(home.path()).mkpath("exports"));
        if (documentsOnDisk) {
            QVERIFY(QDir(home.path()).mkpath("Documents"));
        }
        QDir::setCurrent(working.path());
        suggested.replace('~', home.path());
        QWidget window;
        window.show();
        QCoro::Task<std::optional<QString>> choosing = pdfPlace
                                                           ? chooseNativePdfSaveLocation("Save PDF", suggested)
                                                           : chooseSaveLocation({"Save file", suggested, {}}, &window);
        QFileDialog *panel = nullptr;
        QTRY_VERIFY((panel = anyOpenSavePanel()));
        QCOMPARE(QDir(panel->directory()).canonicalPath(), QDir(home.filePath(folder)).canonicalPath());
        if (!file.isEmpty()) {
            QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(), file);
        }
        panel->reject();
        QCOMPARE(async::waitForTask(std::move(choosing)), std::nullopt);
    }

    // The window goes while the panel is open: the panel goes with it and the answer is none.
    void windowClosedWhileOpenAnswersNone() {
        auto window = std::make_unique<QWidget>();
        window->show();
        auto choosing = chooseSaveLocation({"Save file", "export.csv", {}}, window.get());
        QPointer<QFileDialog> panel = openSavePanel(*window);
        QVERIFY(panel);
        window.reset();
        QVERIFY(!panel);
        QCOMPARE(async::waitForTask(std::move(choosing)), std::nullopt);
    }
};

PELLORIN_TEST_MAIN(TestSaveLocationChooser)
#include "test_save_location_chooser.moc"
