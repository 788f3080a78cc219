/*
 * Shows a spinner while it fetches a report pack by its token, then either the pack's files or a
 * failure message with a retry button. Changes of state start in reload, which numbers the
 * attempt, draws the spinner and starts the load coroutine; finish stores the outcome and rebuild
 * swaps the body widget to match m_state. The backend, the system and the clock are reached
 * through the closures in ClientReportPackPageServices, so the page holds no client of its own.
 * The message and the file cards pass clicks on through callbacks given to them.
 */
#include "features/reports/presentation/client_report_pack_page.h"

#include "async/detach.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/reports/data/client_report_pack_repository.h"
#include "features/reports/data/reports_logging.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "state/container.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace {

using PackScope = QPointer<state::ProviderContainer>;

constexpr int packColumnWidth = 760;
constexpr int packLogoWidth = 180;
constexpr int packIconSize = 28;
constexpr int messageIconSize = 48;

// The scope and token are taken by value because a coroutine keeps its own copies of such
// parameters, while a reference could dangle once the caller has moved on. A container that has
// gone and a missing client end in the same AppError.
QCoro::Task<QJsonValue> loadPackOfApp(PackScope scope, QString token) {
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // The store lives in this coroutine's frame, so its task has to be awaited here. Returning the
    // inner task without co_await would destroy the store while the task might still be using it.
    const ClientReportPackRepository store(*client);
    co_return co_await store.packForToken(std::move(token));
}

// A missing container or client gives an empty QUrl and not an exception, unlike loadPackOfApp:
// this runs synchronously while loadedView builds the cards, and nothing there catches.
QUrl packFileUrlOfApp(const PackScope &scope, const QString &storagePath) {
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    return client ? ClientReportPackRepository(*client).downloadUrl(storagePath) : QUrl();
}

// Hands a file's address to the system. A refusal is logged without the address: its path holds the
// pack's token.
QCoro::Task<> openPackFile(QUrl address) {
    // The exception stops here because forApp detaches this task and nobody awaits its outcome.
    // FullyEncoded keeps spaces percent-encoded, so "a b.pdf" goes out as "a%20b.pdf".
    try {
        co_await openExternalUrl(address.toString(QUrl::FullyEncoded));
    } catch (const std::exception &) {
        qCWarning(lcReports) << "A report pack file could not be handed to the system.";
    }
}

// The widget passed as "on" lends its theme and pixel ratio but does not become the parent; the
// label gets an owner when the caller's layout takes it. Colour and ratio are read once, here.
QLabel *packIcon(const QString &symbol, const QString &tone, int size, QWidget *on) {
    auto *icon = new QLabel;
    const QColor ink = PellorinTheme::of(on).tone(tone).ink;
    icon->setPixmap(materialPixmap(symbol, ink, size, on->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

QFrame *packCard(const QString &objectName) {
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("surface", QStringLiteral("projectCard"));
    return card;
}

} // namespace

ClientReportPackPageServices ClientReportPackPageServices::forApp(state::ProviderContainer *container) {
    // The closures hold a QPointer, so a container destroyed before they run reads as null and not
    // as a dangling address. A null container is accepted here and surfaces when load is called.
    const PackScope scope(container);
    ClientReportPackPageServices services;
    services.load = [scope](QString token) { return loadPackOfApp(scope, std::move(token)); };
    services.downloadUrl = [scope](QString storagePath) { return packFileUrlOfApp(scope, storagePath); };
    services.openUrl = [](QUrl address) {
        // The context is the application object and not the page, so handing over the address does
        // not depend on the page still existing.
        async::detach(openPackFile(std::move(address)), QCoreApplication::instance(), lcReports);
    };
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

// ---- two-line file name ---------------------------------------------------------------------------

TwoLineElidedLabel::TwoLineElidedLabel(QString text, QWidget *parent) : QLabel(parent), m_full(std::move(text)) {
    // Line breaks come from elide alone; QLabel's own wrapping could add further lines.
    setWordWrap(false);
    setText(m_full);
    setToolTip(m_full);
}

// A least width of 0 lets a layout squeeze the label below the width of its text, which elide then
// cuts to fit. QLabel's own hint for unwrapped text would hold the row open at the full line
// width.
QSize TwoLineElidedLabel::minimumSizeHint() const { return QSize(0, fontMetrics().lineSpacing()); }

// The width is measured on the full name and not on the text shown, so a shortened label still
// asks for its room back. The height follows the break that elide inserted. A name 700 pixels wide
// on two lines asks for 480 by two line spacings; one of 200 on a single line asks for 200 by one.
QSize TwoLineElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int lines = text().contains(u'\n') ? 2 : 1;
    return QSize(std::min(metrics.horizontalAdvance(m_full), 480), lines * metrics.lineSpacing());
}

void TwoLineElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

// Lays out the full name afresh, so widening brings back text that an earlier pass cut. The first
// line is kept as laid out; the second is merely located, and everything from its start is elided
// to the width. If the name fits on one line, second stays -1 and no break is added.
void TwoLineElidedLabel::elide() {
    const int width = std::max(contentsRect().width(), 1);
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    QStringList lines;
    int second = -1;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The width decides where this line ends, so it is set before textLength is read and
        // before the next createLine, which begins at that end.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            second = line.textStart();
            break;
        }
        lines << m_full.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    QString shown = lines.value(0, m_full).trimmed();
    if (second >= 0) {
        shown += u'\n' + fontMetrics().elidedText(m_full.mid(second).trimmed(), Qt::ElideRight, width);
    }
    // A new text and updateGeometry can bring another resizeEvent and so another elide. Comparing
    // first ends that cycle once the text has settled for the width.
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}

// ---- message -------------------------------------------------------------------------------------

ReportPackMessage::ReportPackMessage(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reportPackMessage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::page);
    column->setSpacing(space::groups);
    column->addStretch(1);
    column->addWidget(packIcon(QStringLiteral("link_off"), QStringLiteral("danger"), messageIconSize, this), 0,
                      Qt::AlignHCenter);
    QLabel *heading = headingLabel(QString::fromUtf8(client_report_pack_reply::unavailableHeading));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel *text = roleLabel(message, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("reportPackMessageText"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    m_retry = primaryButton(QStringLiteral("Try again"), QStringLiteral("refresh"));
    m_retry->setObjectName(QStringLiteral("reportPackRetry"));
    // The page's retry runs reload, which discards this whole message while the click is still
    // being delivered. That works because rebuild uses deleteLater; a plain delete would destroy
    // the button inside its own signal. The callback is called unchecked, so it must hold a
    // function.
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// ---- file card -----------------------------------------------------------------------------------

ReportPackFileCard::ReportPackFileCard(const client_report_pack_reply::PackFileView &file, QUrl address,
                                       std::function<void(QUrl)> open, QWidget *parent)
    : QFrame(parent), m_address(std::move(address)) {
    setObjectName(QStringLiteral("reportPackFileCard"));
    setProperty("surface", QStringLiteral("projectCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::groups);
    row->addWidget(packIcon(QStringLiteral("picture_as_pdf"), QStringLiteral("accent"), packIconSize, this), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    QLabel *title = sizedLabel(file.title, 15, QFont::DemiBold, QStringLiteral("primary"));
    title->setObjectName(QStringLiteral("reportPackFileTitle"));
    texts->addWidget(title);
    auto *name = new TwoLineElidedLabel(file.fileName);
    name->setObjectName(QStringLiteral("reportPackFileName"));
    name->setProperty("textRole", QStringLiteral("muted"));
    texts->addWidget(name);
    row->addLayout(texts, 1);
    m_download = outlinedButton(QStringLiteral("Download"), QStringLiteral("download"));
    m_download->setObjectName(QStringLiteral("reportPackDownload"));
    // The address parameter was moved into m_address, so the handler's copy comes from the member.
    const QUrl target = m_address;
    connect(m_download, &QPushButton::clicked, this, [open = std::move(open), target] { open(target); });
    row->addWidget(m_download, 0, Qt::AlignVCenter);
}

// ---- page ----------------------------------------------------------------------------------------

ClientReportPackPage::ClientReportPackPage(QString token, ClientReportPackPageServices services, QWidget *parent)
    : QWidget(parent), m_token(std::move(token)), m_services(std::move(services)), m_root(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("clientReportPackPage"));
    m_root->setContentsMargins(insets::flush);
    // Comes last because it draws into m_root and calls m_services, which must both be ready.
    reload();
}

// Searching m_body alone leaves out cards of a replaced body that still waits for deletion. The
// search is recursive, as the cards sit deep inside the scroll area.
QList<ReportPackFileCard *> ClientReportPackPage::fileCards() const {
    return m_body ? m_body->findChildren<ReportPackFileCard *>() : QList<ReportPackFileCard *>();
}

// The old result is cleared before load starts: a load that ends without suspending calls finish
// at once, and clearing afterwards would wipe its result. The number tells attempts apart: if
// attempt 1 answers after a retry has raised m_generation to 2, finish sees 1 and drops it.
void ClientReportPackPage::reload() {
    const int generation = ++m_generation;
    m_state = State::loading;
    m_pack.reset();
    m_failure.clear();
    rebuild();
    async::detach(load(generation), this, lcReports);
}

QCoro::Task<> ClientReportPackPage::load(int generation) {
    // The page can be destroyed during the wait, so what is needed afterwards is copied into the
    // coroutine first. The copy of the reader also keeps its captures alive, which matters if the
    // function is itself a coroutine lambda.
    const QPointer<ClientReportPackPage> self(this);
    const auto reader = m_services.load;
    const auto clock = m_services.now;
    std::optional<client_report_pack_reply::PackView> pack;
    QString failure;
    try {
        auto reading = reader(m_token);
        const QJsonValue reply = co_await std::move(reading);
        // An empty result means the reply gave no pack to show. It becomes a failure text here, so
        // it takes the same path as a thrown error.
        pack = client_report_pack_reply::readPackReply(reply, clock ? clock() : QDateTime::currentDateTime());
        if (!pack) {
            failure = QString::fromUtf8(client_report_pack_reply::unavailableMessage);
        }
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // No member may be touched between the co_await and this check.
    if (!self) {
        co_return;
    }
    finish(generation, std::move(pack), std::move(failure));
}

void ClientReportPackPage::finish(int generation, std::optional<client_report_pack_reply::PackView> pack,
                                  QString failure) {
    if (generation != m_generation) {
        return; // overtaken by "Try again"
    }
    if (pack) {
        m_state = State::loaded;
        m_pack = std::move(pack);
    } else {
        m_state = State::failed;
        // A blank message would leave the failed view without an explanation, so text that trims
        // to nothing is replaced.
        m_failure = failure.trimmed().isEmpty() ? QStringLiteral("This link could not be opened.") : failure;
    }
    rebuild();
}

void ClientReportPackPage::rebuild() {
    // deleteLater leaves the old body alive until control returns to the event loop. Hiding it
    // first takes it out of sight and out of the layout's space, so two bodies never share the
    // page.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    switch (m_state) {
    case State::loading: {
        m_body = new QWidget;
        m_body->setObjectName(QStringLiteral("reportPackLoading"));
        auto *centre = new QVBoxLayout(m_body);
        centre->addStretch(1);
        centre->addWidget(new PellorinSpinner(34, 3), 0, Qt::AlignCenter);
        centre->addStretch(1);
        break;
    }
    case State::failed: m_body = new ReportPackMessage(m_failure, [this] { reload(); }); break;
    case State::loaded: m_body = loadedView(); break;
    }
    m_root->addWidget(m_body);
}

QWidget *ClientReportPackPage::loadedView() {
    // Needs m_pack to be set, which finish does before it moves to State::loaded. The returned
    // scroll area has no parent until rebuild adds it to m_root.
    const client_report_pack_reply::PackView &pack = *m_pack;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportPackScroll"));
    scroll->setProperty("surface", QStringLiteral("clear"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(insets::page);
    auto *columnWidget = new QWidget;
    columnWidget->setObjectName(QStringLiteral("reportPackColumn"));
    columnWidget->setMaximumWidth(packColumnWidth);
    // The stretches 1, 100 and 1 give the column nearly the full width until it reaches its
    // maximum, then the sides take the rest. With 400 pixels to share the column gets about 392;
    // with 1200 it stops at 760 and each side gets 220.
    centring->addStretch(1);
    centring->addWidget(columnWidget, 100);
    centring->addStretch(1);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    column->addWidget(new PellorinLogo(packLogoWidth), 0, Qt::AlignHCenter);

    QFrame *header = packCard(QStringLiteral("reportPackHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(insets::panel);
    headerColumn->setSpacing(space::tight);
    QLabel *heading =
        sizedLabel(client_report_pack_reply::packHeading(pack.weekLabel), 22, QFont::Bold, QStringLiteral("primary"));
    heading->setObjectName(QStringLiteral("reportPackHeading"));
    headerColumn->addWidget(heading);
    QLabel *project = sizedLabel(pack.projectName, 16, QFont::DemiBold, QStringLiteral("primary"));
    project->setObjectName(QStringLiteral("reportPackProject"));
    headerColumn->addWidget(project);
    if (!pack.siteAddress.isEmpty()) {
        QLabel *address = roleLabel(pack.siteAddress, QStringLiteral("muted"));
        address->setObjectName(QStringLiteral("reportPackAddress"));
        headerColumn->addWidget(address);
    }
    QLabel *issued = roleLabel(client_report_pack_reply::issuedText(pack.createdAt), QStringLiteral("muted"));
    issued->setObjectName(QStringLiteral("reportPackIssued"));
    headerColumn->addWidget(issued);
    column->addWidget(header);

    if (pack.files.isEmpty()) {
        QFrame *empty = packCard(QStringLiteral("reportPackEmpty"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(insets::panel);
        QLabel *text = roleLabel(QString::fromUtf8(client_report_pack_reply::noFilesMessage), QStringLiteral("muted"));
        text->setAlignment(Qt::AlignHCenter);
        emptyColumn->addWidget(text);
        column->addWidget(empty);
    }
    for (const client_report_pack_reply::PackFileView &file : pack.files) {
        // Without a downloadUrl service the card is still shown, with an empty address. Each card
        // receives its own copy of openUrl.
        const QUrl address = m_services.downloadUrl ? m_services.downloadUrl(file.storagePath) : QUrl();
        column->addWidget(new ReportPackFileCard(file, address, m_services.openUrl));
    }

    QLabel *closing = roleLabel(QString::fromUtf8(client_report_pack_reply::closingLine), QStringLiteral("muted"));
    closing->setObjectName(QStringLiteral("reportPackClosing"));
    closing->setAlignment(Qt::AlignHCenter);
    column->addWidget(closing);
    column->addStretch(1);
    // The content is handed over once its layout is in place, as QScrollArea requires, and belongs
    // to the scroll area from then on.
    scroll->setWidget(content);
    return scroll;
}

} // namespace pellorin::reports
