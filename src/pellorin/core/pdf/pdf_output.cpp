#include "core/pdf/pdf_output.h"

#include "async/timeout.h"
#include "channels/standard_codec.h"
#include "core/errors/app_error.h"
#include "core/platform/host_channels.h"
#include "core/platform/save_location_chooser.h"

#include <QApplication>
#include <QStyle>
#include <QVariantMap>

#include <exception>
#include <memory>

namespace pellorin {

namespace {

// The preview's "Download PDF": whether a file was written is the preview's own business.
QCoro::Task<> saveFromPreview(SaveLocationChooser choose, QByteArray bytes, QString fileName) {
    co_await PdfOutput::sharePdf(std::move(choose), std::move(bytes), std::move(fileName));
}

struct PreviewRegistration {
    const void *owner = nullptr;
    PdfPreviewPresenter presenter;
    SaveLocationChooser saveLocation;
    quint64 generation = 0;
};

PreviewRegistration &registration() {
    static PreviewRegistration current;
    return current;
}

PdfOutput::Limits &limits() {
    static PdfOutput::Limits current;
    return current;
}

// The build's own failures and its late failures are treated alike.
QCoro::Task<QByteArray> runLayout(PdfOutput::Layout onLayout, pdfkit::PageFormat format) {
    co_return co_await onLayout(format);
}

QVariantMap printArguments(const QByteArray &bytes, const QString &name) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("bytes"), bytes);
    arguments.insert(QStringLiteral("name"), name);
    return arguments;
}

} // namespace

QCoro::Task<std::optional<QString>> chooseNativePdfSaveLocation(QString title, QString fileName) {
    // The bare name: the panel opens in the user's documents folder (the home folder where there is
    // none) and offers PDF documents only.
    SaveLocationRequest request{std::move(title), downloadSuggestedName(fileName), QStringLiteral("PDF files (*.pdf)")};
    QCoro::Task<std::optional<QString>> choosing = chooseSaveLocation(std::move(request));
    co_return co_await std::move(choosing);
}

void PdfOutput::validate(const QByteArray &bytes) {
    if (bytes.size() < 5 || !bytes.startsWith("%PDF-")) {
        throw AppError(QStringLiteral("The report did not produce a valid PDF. Please try again."));
    }
}

QString PdfOutput::saveFileName(const QString &name) {
    const QString segment = downloadSuggestedName(name);
    return segment.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? segment : segment + QStringLiteral(".pdf");
}

void PdfOutput::registerPreview(const void *owner, PdfPreviewPresenter presenter, SaveLocationChooser saveLocation) {
    auto &current = registration();
    current.owner = owner;
    current.presenter = std::move(presenter);
    current.saveLocation = std::move(saveLocation);
    ++current.generation;
}

void PdfOutput::unregisterPreview(const void *owner) {
    auto &current = registration();
    if (current.owner != owner) {
        return; // a newer scope has taken over; leave it alone
    }
    current.owner = nullptr;
    current.presenter = nullptr;
    current.saveLocation = nullptr;
    ++current.generation;
}

void PdfOutput::setLimits(Limits next) { limits() = next; }

QCoro::Task<bool> PdfOutput::layoutPdf(Layout onLayout, pdfkit::PageFormat format, QString name) {
    // Read before the build: a scope that changes while the document is built is noticed below.
    const quint64 generation = registration().generation;
    const bool hadScope = registration().presenter != nullptr;
    const QByteArray bytes =
        co_await async::withTimeout(runLayout(std::move(onLayout), format), limits().build,
                                    QStringLiteral("PDF generation took too long. Please try again."));
    validate(bytes);
    if (!hadScope) {
        co_return co_await printThroughHost(bytes, name);
    }
    if (registration().generation != generation || !registration().presenter) {
        co_return false;
    }
    const QString fileName = saveFileName(name);
    const SaveLocationChooser save = registration().saveLocation;
    PdfPreviewRequest request{bytes, format, name, [bytes, name] { return printThroughHost(bytes, name); },
                              [save, bytes, fileName] { return saveFromPreview(save, bytes, fileName); }};
    const PdfPreviewPresenter presenter = registration().presenter;
    const std::optional<bool> printed = co_await presenter(std::move(request));
    co_return printed.value_or(false);
}

QCoro::Task<bool> PdfOutput::printThroughHost(QByteArray bytes, QString name) {
    // The host answers once printing has started or been cancelled; the limit only stops waiting.
    const QVariant answer = co_await async::withTimeout(
        invokeHostMethod(QString::fromLatin1(pdfChannelName), QStringLiteral("printPdf"), printArguments(bytes, name)),
        limits().print, QStringLiteral("The print window did not finish. Close it and try Download PDF."));
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

QCoro::Task<bool> PdfOutput::sharePdf(SaveLocationChooser choose, QByteArray bytes, QString fileName) {
    validate(bytes);
    co_return co_await saveFileForUser(std::move(choose), std::move(bytes), std::move(fileName),
                                       QStringLiteral("Save PDF"));
}

QCoro::Task<bool> PdfOutput::sharePdf(const QObject *context, QByteArray bytes, QString fileName) {
    // Read before the first suspension: the context may go while the dialog is open.
    SaveLocationChooser choose = portOf(context, pdfSaveLocationPort);
    co_return co_await sharePdf(std::move(choose), std::move(bytes), std::move(fileName));
}

QCoro::Task<bool> saveFileForUser(SaveLocationChooser choose, QByteArray bytes, QString fileName, QString title) {
    if (!choose) {
        // A preview registered without a place to save to.
        throw UnboundPortError(pdfSaveLocationPort.name());
    }
    co_return co_await saveBytesToChosenFile(std::move(choose), std::move(bytes), std::move(fileName),
                                             std::move(title));
}

namespace {

struct ThemeLoad {
    std::optional<pdfkit::PdfTheme> theme;
    std::exception_ptr failure;
};

// One load per process; its outcome, failure included, answers every later call.
const ThemeLoad &themeLoad() {
    static const ThemeLoad load = [] {
        ThemeLoad result;
        try {
            result.theme = pdfkit::pdfTheme();
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    }();
    return load;
}

} // namespace

QCoro::Task<pdfkit::PdfTheme> pellorinPdfTheme() {
    const ThemeLoad &load = themeLoad();
    if (load.failure) {
        std::rethrow_exception(load.failure);
    }
    co_return *load.theme;
}

} // namespace pellorin
