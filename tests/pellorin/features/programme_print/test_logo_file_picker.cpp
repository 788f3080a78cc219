// Choosing a logo file: what comes back for each kind of choice, through a stand-in dialog and
// through the real one.

#include "async/wait_for.h"
#include "features/programme_print/data/logo_file_picker_native.h"

#include "core/theme/pellorin_theme.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::programme_print;

// Lets a test table column hold this optional type. The macro belongs at global scope and ahead of
// the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(std::optional<PickedLogoFile>)

class TestLogoFilePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three results are told apart: bytes for a readable PNG or JPEG, an empty optional for a
    // cancelled dialog, and a LogoFileError for a file that can't be used.
    void outcomes_data() {
        QTest::addColumn<std::optional<PickedLogoFile>>("picked");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("bytes"); // expected when it neither fails nor is cancelled
        const QByteArray notAnImage("not really a png");
        QTest::newRow("cancelled") << std::optional<PickedLogoFile>() << false << QByteArray();
        // The extension decides and the content isn't examined, so text under a .png name comes
        // back unchanged.
        QTest::newRow("png bytes as stored, not checked")
            << std::optional<PickedLogoFile>(PickedLogoFile{"/tmp/logo.png", notAnImage}) << false << notAnImage;
        QTest::newRow("upper-case JPEG extension")
            << std::optional<PickedLogoFile>(PickedLogoFile{"/tmp/LOGO.JPEG", QByteArray("\xff\xd8jpeg")}) << false
            << QByteArray("\xff\xd8jpeg");
        // An empty array and the absent content of the next row are different states of the
        // optional, and both have to fail. Neither may pass for a cancelled dialog.
        QTest::newRow("zero-byte file") << std::optional<PickedLogoFile>(PickedLogoFile{"/tmp/logo.png", QByteArray()})
                                        << true << QByteArray();
        QTest::newRow("content not loaded")
            << std::optional<PickedLogoFile>(PickedLogoFile{"/tmp/logo.jpg", std::nullopt}) << true << QByteArray();
        // The filter offered to the dialog doesn't bind what the user types, so the extension is
        // checked again on the file that comes back.
        QTest::newRow("svg typed past the filter")
            << std::optional<PickedLogoFile>(PickedLogoFile{"/tmp/logo.svg", QByteArray("<svg/>")}) << true
            << QByteArray();
        QTest::newRow("webp typed past the filter")
            << std::optional<PickedLogoFile>(PickedLogoFile{"/tmp/logo.webp", QByteArray("RIFF")}) << true
            << QByteArray();
    }
    void outcomes() {
        QFETCH(std::optional<PickedLogoFile>, picked);
        QFETCH(bool, fails);
        QFETCH(QByteArray, bytes);
        QStringList offered;
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's own
        // frame. The named variable therefore has to live until the wait below ends; a temporary
        // destroyed earlier would leave the captures dangling.
        const LogoFileDialog dialog = [picked,
                                       &offered](QStringList extensions) -> QCoro::Task<std::optional<PickedLogoFile>> {
            offered = extensions;
            co_return picked;
        };
        if (fails) {
            try {
                async::waitForTask(pickLogoBytes(dialog));
                // Reached only when the pick returns normally, which is the wrong result for these
                // rows.
                QFAIL("expected a failure");
            } catch (const LogoFileError &error) {
                QCOMPARE(QString::fromUtf8(error.what()),
                         QString("The selected logo could not be read. Choose a PNG or JPEG image."));
            }
        } else {
            const std::optional<QByteArray> result = async::waitForTask(pickLogoBytes(dialog));
            // A cancelled dialog must stay empty and not turn into an empty byte array, so
            // presence is compared before the bytes.
            QCOMPARE(result.has_value(), picked.has_value());
            if (result) {
                QCOMPARE(*result, bytes);
            }
        }
        // Checked for failing rows too, as the extensions are offered before anything can go wrong
        // with the file. Their order counts.
        QCOMPARE(offered, (QStringList{"png", "jpg", "jpeg"}));
    }

    // The platform dialog, driven as a user would: it offers only the image types and loads the
    // chosen file.
    void platformDialogLoadsChosenFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("brand.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        // Closing flushes the bytes to disk, so the dialog's loader finds the whole content.
        file.close();
        QStringList filters;
        QObject answering; // the answer goes with this test, should the dialog never open
        // Queued before the dialog is requested, because the wait below doesn't return until the
        // dialog is answered. The timer fires once the event loop runs under that wait, so the
        // captured locals are still alive.
        QTimer::singleShot(0, &answering, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            dialog->selectFile(path);
            // QFileDialog declares accept as protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const auto picked = async::waitForTask(openLogoFileDialog({"png", "jpg", "jpeg"}));
        QCOMPARE(filters, QStringList{"Images (*.png *.jpg *.jpeg)"});
        QVERIFY(picked);
        // The name that comes back is the full path, not just the file's base name.
        QCOMPARE(picked->name, path);
        QCOMPARE(picked->content, std::optional<QByteArray>("PNGDATA"));
    }

    // The file dialog keeps the platform's plain look (none of the app's colours), blocks the app
    // while open and starts in the user's pictures, or their home folder when there are none.
    void platformDialogIsPlainAndStartsInPictures() {
        // The dark theme is applied first; without it a plain dialog would prove nothing.
        PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark());
        QWidget window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The empty check has to come first: QDir of an empty string means the working directory,
        // which exists and would be taken for a pictures folder.
        const QString expected = !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
        QString folder;
        bool appModal = false;
        QColor cancelFill;
        QObject answering; // the answer goes with this test, should the dialog never open
        QTimer::singleShot(0, &answering, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            folder = QDir(dialog->directory()).absolutePath();
            appModal = dialog->windowModality() == Qt::ApplicationModal;
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                // Matches on part of the text, so a shortcut marker such as "&Cancel" still fits.
                if (button->isVisible() && button->text().contains("Cancel")) {
                    const QImage image = button->grab().toImage();
                    // Reads a pixel near the left edge at half height, away from the centred
                    // label, to get the button's fill. In an image 30 pixels high that is the
                    // point (6, 15).
                    cancelFill = image.pixelColor(6, image.height() / 2);
                }
            }
            dialog->reject();
        });
        async::waitForTask(openLogoFileDialog({"png"}));
        QCOMPARE(folder, QDir(expected).absolutePath());
        QVERIFY(appModal);
        // A colour that was never set is invalid and would also differ from the accent. This check
        // makes sure a Cancel button was really sampled before the comparison below counts.
        QVERIFY(cancelFill.isValid());
        QVERIFY2(cancelFill != QColor::fromRgba(PellorinTheme::accent), qPrintable(cancelFill.name()));
    }

    void platformDialogCancelled() {
        QObject answering; // the answer goes with this test, should the dialog never open
        QTimer::singleShot(0, &answering, [] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->reject();
        });
        QCOMPARE(async::waitForTask(openLogoFileDialog({"png"})).has_value(), false);
    }
};

PELLORIN_TEST_MAIN(TestLogoFilePicker)
#include "test_logo_file_picker.moc"
