/*
 * Shows a project's procurement packages on a scrolling screen with today's trades, three totals,
 * a search and an outstanding-orders filter. attach() supplies the container and starts the first
 * load; refresh() then fills m_data or m_error and calls rebuild(), which redraws the notices, the
 * head cards and the list. Changes to the search, the filter or an opened card touch only the
 * list, through rebuildList(), and load nothing. A failed refresh keeps the last data, so rows and
 * an error can be on screen together.
 */
#include "features/site/presentation/mobile_programme_procurement.h"

#include "async/detach.h"
#include "async/timeout.h"
#include "core/platform/app_settings.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/data/site_procurement_loader.h"
#include "features/site/domain/site_hub_rules.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_frame.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace programme_procurement {
namespace {

constexpr const char *refreshFailedMessage = "Could not refresh procurement. Pull down or tap Retry.";
constexpr const char *contactFailedMessage = "No suitable app is available to open this contact.";

// The opener used when the services bring none. The URL is taken by value so that it stays alive
// while the coroutine waits.
QCoro::Task<bool> openUrl(QUrl url) { co_return co_await openExternalUrl(url.toString()); }

// Fixes the locale to British English so that day and month names do not follow the device's
// language. With "d MMM yyyy" the fifth of March 2030 reads "5 Mar 2030".
QString date(const QDate &date, const char *format) {
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date, QString::fromLatin1(format));
}

// An empty `name` leaves the label without an object name; the callers give one where the label is
// to be found from outside.
QLabel *textLabel(const QString &text, int points, QFont::Weight weight, const QColor &colour,
                  const QString &name = {}) {
    QLabel *label = tintedLabel(text, points, weight, colour);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

PanelLook cardLook() { return {siteColour(siteRole::rowCard), siteColour(siteRole::onSurface, 0.08), radius::card}; }

// A small label in the colour on a 12 % tint of it.
Pill *badge(const QString &text, QRgb role, const QString &name) {
    auto *badge = new Pill(text, siteColour(role, 0.12), siteColour(role, 0.32), siteColour(role), 10, QFont::Bold);
    badge->setObjectName(name);
    return badge;
}

// A caption above a large number in the colour.
QWidget *metric(const QString &caption, int value, QRgb role, const QString &name) {
    auto *box = new PanelFrame(cardLook());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::row);
    column->addWidget(textLabel(caption, 10, QFont::Bold, siteColour(siteRole::mutedText)));
    column->addWidget(textLabel(QString::number(value), 20, QFont::Black, siteColour(role), name));
    return box;
}

// A label over its value.
QWidget *detailRow(const QString &label, const QString &value) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("procurementDetail"));
    // The detail rows share one object name, so this property is what tells them apart.
    box->setProperty("label", label);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::hairline);
    column->addWidget(textLabel(label, 10, QFont::Bold, siteColour(siteRole::recordLabel)));
    column->addWidget(
        textLabel(value, 12, QFont::Normal, siteColour(siteRole::onSurface), QStringLiteral("procurementDetailValue")));
    return box;
}

// Empties a layout while a signal from one of its own widgets may still be running: a click on a
// package header leads through togglePackage() to here and removes the card holding that header.
// deleteLater() puts the destruction off until control is back in the event loop, and hide() keeps
// the old card from showing beside its replacement meanwhile. takeAt() hands over the layout item,
// which is deleted separately from its widget. Nested layouts are not descended into, so only
// widgets should be added to m_head and m_list.
void clear(QVBoxLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace
} // namespace programme_procurement

// Builds the fixed parts once: title, notices, error row and filters. m_head and m_list are empty
// layouts between and below them whose contents are replaced later, so a redraw leaves the search
// field, its text and its focus untouched.
MobileProcurementSchedule::MobileProcurementSchedule(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileProcurementSchedule"));
    if (!m_services.openUrl) {
        m_services.openUrl = programme_procurement::openUrl;
    }
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    mobileScrollingScreen(this, inner);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(mobileSectionLabel(QStringLiteral("Procurement")), 1);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("procurementRefresh"));
    refreshButton->setToolTip(QStringLiteral("Refresh procurement"));
    refreshButton->setIcon(materialIcon(QStringLiteral("refresh"), siteColour(siteRole::onSurface), 22));
    refreshButton->setAutoRaise(true);
    refreshButton->setFixedSize(44, 44);
    connect(refreshButton, &QToolButton::clicked, this, [this] { async::detach(refresh(), this, lcSite); });
    titleRow->addWidget(refreshButton);
    column->addLayout(titleRow);

    m_subtitle = programme_procurement::textLabel(QStringLiteral("QS schedule • planned site dates from the programme"),
                                                  12, QFont::Normal, siteColour(siteRole::mutedText),
                                                  QStringLiteral("procurementSubtitle"));
    column->addWidget(m_subtitle);
    m_offline = programme_procurement::textLabel(QStringLiteral("Offline copy — order status may have changed."), 12,
                                                 QFont::Bold, siteColour(siteRole::orderOutstanding),
                                                 QStringLiteral("procurementOffline"));
    column->addWidget(m_offline);
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("procurementLoading"));
    // An equal minimum and maximum of 0 makes QProgressBar show a busy indicator instead of a
    // percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(space::tight);
    m_progress = progress;
    column->addWidget(m_progress);

    m_errorBox = new QWidget;
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(insets::flush);
    m_errorText = programme_procurement::textLabel(QString(), 12, QFont::Bold, siteColour(siteRole::orderOutstanding),
                                                   QStringLiteral("procurementError"));
    errorRow->addWidget(m_errorText, 1);
    auto *retry = textButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    retry->setObjectName(QStringLiteral("procurementRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { async::detach(refresh(), this, lcSite); });
    errorRow->addWidget(retry);
    column->addWidget(m_errorBox);

    m_head = new QVBoxLayout;
    m_head->setSpacing(space::items);
    column->addLayout(m_head);

    m_filters = new QWidget;
    auto *filters = new QVBoxLayout(m_filters);
    filters->setContentsMargins(insets::flush);
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("procurementSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Search trade, company or contact"));
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) { setSearchText(text); });
    filters->addWidget(m_searchField);
    m_outstandingChip = new QToolButton;
    m_outstandingChip->setObjectName(QStringLiteral("procurementOutstanding"));
    m_outstandingChip->setText(QStringLiteral("Orders outstanding"));
    m_outstandingChip->setCheckable(true);
    // toggled() also fires when the code calls setChecked(), so setOrdersOutstandingOnly() can be
    // entered a second time from within itself; its equality test ends that second call.
    connect(m_outstandingChip, &QToolButton::toggled, this, [this](bool on) { setOrdersOutstandingOnly(on); });
    filters->addWidget(m_outstandingChip, 0, Qt::AlignLeft);
    column->addWidget(m_filters);

    m_list = new QVBoxLayout;
    m_list->setSpacing(space::related);
    column->addLayout(m_list);
    column->addStretch();

    // Puts the screen into its waiting state before a container is known: with neither data nor an
    // error, the progress bar shows and the filters are hidden.
    rebuild();
    QPointer<MobileProcurementSchedule> self(this);
    // The callback holds a QPointer because it may be called after the widget has been destroyed.
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (self) {
            self->attach(container);
        }
    });
}

// m_container must be set before refresh() is called, since refresh() returns at once without it.
// The pulse's value is ignored: a change of it is only the cue to load again. The refresh on the
// last line is the first load and does not wait for a pulse.
void MobileProcurementSchedule::attach(state::ProviderContainer &container) {
    m_container = &container;
    QPointer<MobileProcurementSchedule> self(this);
    container.listen(backgroundSyncPulseProvider, this, [self](const int &) {
        if (self) {
            async::detach(self->refresh(), self, lcSite);
        }
    });
    async::detach(refresh(), this, lcSite);
}

// Once attached, the day comes from the clock of the procurement sources and not from the system,
// so the date on the today card follows the same sources as the loaded data. Before that the
// system date stands in.
QDate MobileProcurementSchedule::today() const {
    if (!m_container) {
        return QDate::currentDate();
    }
    return m_container->read(mobileProcurementSourcesProvider)->now().date();
}

// The owner asks for a reload by passing a different number: going from 3 to 4 loads, 3 again does
// nothing. A token that arrives before attach() is only remembered, and the first load there
// covers it.
void MobileProcurementSchedule::setRefreshToken(int token) {
    if (token == m_options.refreshToken) {
        return;
    }
    m_options.refreshToken = token;
    async::detach(refresh(), this, lcSite);
}

// Runs one load at a time. A call made while another is under way, from the button, a pulse or a
// new token, is dropped and not queued. The flag is set before the first wait, so a second call
// cannot slip in between the test and the load.
QCoro::Task<> MobileProcurementSchedule::refresh() {
    if (m_refreshing || !m_container) {
        co_return;
    }
    QPointer<MobileProcurementSchedule> self(this);
    m_refreshing = true;
    const std::shared_ptr<const MobileProcurementSources> sources = m_container->read(mobileProcurementSourcesProvider);
    std::optional<site::MobileProcurementData> loaded;
    try {
        // The load gets eight seconds. A std::exception from it is logged and leaves `loaded`
        // empty, which is how the code below recognises failure.
        loaded =
            co_await async::withTimeout(loadMobileProcurement(sources, m_options.projectId), std::chrono::seconds(8),
                                        QString::fromLatin1(programme_procurement::refreshFailedMessage));
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "The procurement schedule could not be refreshed:" << error.what();
    }
    // The widget may have been deleted during the wait, so this test has to come before any member
    // is used.
    if (!self) {
        co_return;
    }
    // Success replaces the data as a whole and clears an earlier error. Failure sets only the
    // error and leaves m_data alone, so the rows of the last good load stay readable.
    if (loaded) {
        m_data = std::move(loaded);
        m_error.reset();
    } else {
        m_error = QString::fromLatin1(programme_procurement::refreshFailedMessage);
    }
    // Cleared on success and failure alike; if it stayed set, each later refresh would return at
    // its first test.
    m_refreshing = false;
    rebuild();
}

void MobileProcurementSchedule::setSearchText(const QString &text) {
    // Compares the trimmed, lower-case form, so "  Brick " is held as "brick", and typing a space
    // after a word does not rebuild the list. The text in the field stays as typed.
    const QString search = text.trimmed().toLower();
    if (search == m_search) {
        return;
    }
    m_search = search;
    rebuildList();
}

// The member is assigned before the chip is updated. setChecked() emits toggled(), which calls
// this method again, and that inner call finds the values equal and returns, so the list is
// rebuilt once.
void MobileProcurementSchedule::setOrdersOutstandingOnly(bool only) {
    if (only == m_outstandingOnly) {
        return;
    }
    m_outstandingOnly = only;
    m_outstandingChip->setChecked(only);
    rebuildList();
}

// Applies the search and the outstanding filter together and keeps the order of the loaded rows.
// Before the first successful load the result is empty.
QList<ProcurementScheduleRow> MobileProcurementSchedule::shownRows() const {
    QList<ProcurementScheduleRow> shown;
    if (m_data) {
        for (const ProcurementScheduleRow &row : m_data->rows) {
            if (site::mobileProcurementRowPasses(row, m_search, m_outstandingOnly)) {
                shown.append(row);
            }
        }
    }
    return shown;
}

void MobileProcurementSchedule::togglePackage(const QString &rowId) {
    // remove() answers whether the id was in the set, so one call both closes an open package and
    // detects a closed one. Ids are not dropped when a row is filtered out or the data is
    // reloaded, so a package that returns with the same id is open again.
    if (!m_expanded.remove(rowId)) {
        m_expanded.insert(rowId);
    }
    rebuildList();
}

// Derives the visibility of each notice from m_data and m_error. The progress bar shows only while
// both are empty, so later refreshes run without it. The offline line takes the place of the
// subtitle and depends on the data, not on the error. Without data the filters are hidden and the
// head stays empty.
void MobileProcurementSchedule::rebuild() {
    const bool offline = m_data && m_data->offline;
    m_subtitle->setVisible(!offline);
    m_offline->setVisible(offline);
    m_progress->setVisible(!m_data && !m_error);
    m_errorBox->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    programme_procurement::clear(m_head);
    m_filters->setVisible(m_data.has_value());
    if (m_data) {
        m_head->addWidget(todayCard());
        m_head->addWidget(figures());
    }
    rebuildList();
}

// Needs m_data to be set, as it is read without a test; rebuild() calls it only in that case.
QWidget *MobileProcurementSchedule::todayCard() const {
    auto *card = new PanelFrame(programme_procurement::cardLook());
    card->setObjectName(QStringLiteral("procurementToday"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->addWidget(programme_procurement::textLabel(QStringLiteral("Planned on Site Today"), 14, QFont::Black,
                                                       siteColour(siteRole::onSurface)));
    column->addWidget(programme_procurement::textLabel(programme_procurement::date(today(), "dddd d MMMM"), 11,
                                                       QFont::Normal, siteColour(siteRole::supportingText),
                                                       QStringLiteral("procurementTodayDate")));
    // An empty day has two meanings: a programme exists but has no trade for today, or there is no
    // programme to read dates from.
    if (m_data->todayTrades.isEmpty()) {
        column->addWidget(programme_procurement::textLabel(
            m_data->hasProgramme ? QStringLiteral("No trades are scheduled in the programme for today.")
                                 : QStringLiteral("Programme dates are not available yet."),
            12, QFont::Normal, siteColour(siteRole::mutedText), QStringLiteral("procurementTodayEmpty")));
    }
    // Joins the companies found for the trade onto its line: "Roofing" with two of them reads
    // "Roofing — Firm A • Firm B". A trade without a company stands alone.
    for (const QString &trade : m_data->todayTrades) {
        const QStringList companies = site::mobileProcurementCompaniesOf(m_data->rows, trade);
        QString line = trade;
        if (!companies.isEmpty()) {
            line += QStringLiteral(" — ") + companies.join(QStringLiteral(" • "));
        }
        column->addWidget(programme_procurement::textLabel(line, 12, QFont::Bold, siteColour(siteRole::onSurface),
                                                           QStringLiteral("procurementTodayTrade")));
    }
    return card;
}

// Counts all loaded rows and not shownRows(), so the totals do not move with the search or the
// filter. With 12 packages of which 5 are placed, the figures are 12, 5 and 7. Like todayCard(),
// it needs m_data to be set.
QWidget *MobileProcurementSchedule::figures() const {
    int ordered = 0;
    for (const ProcurementScheduleRow &row : m_data->rows) {
        ordered += row.isPlaced() ? 1 : 0;
    }
    const int all = int(m_data->rows.size());
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->addWidget(programme_procurement::metric(QStringLiteral("Packages"), all, siteRole::onSurface,
                                                 QStringLiteral("procurementPackages")));
    row->addWidget(programme_procurement::metric(QStringLiteral("Ordered"), ordered, siteRole::orderPlaced,
                                                 QStringLiteral("procurementOrdered")));
    row->addWidget(programme_procurement::metric(QStringLiteral("To order"), all - ordered, siteRole::orderOutstanding,
                                                 QStringLiteral("procurementToOrder")));
    return box;
}

void MobileProcurementSchedule::rebuildList() {
    programme_procurement::clear(m_list);
    if (!m_data) {
        return;
    }
    const QList<ProcurementScheduleRow> rows = shownRows();
    for (const ProcurementScheduleRow &row : rows) {
        m_list->addWidget(packageCard(row));
    }
    // Tells an empty schedule from filters that match nothing, so that the user knows whether
    // changing the search can help.
    if (rows.isEmpty()) {
        m_list->addWidget(programme_procurement::textLabel(
            m_data->rows.isEmpty() ? QStringLiteral("No procurement packages yet. Packages and "
                                                    "contacts appear here "
                                                    "when added to the desktop schedule or programme.")
                                   : QStringLiteral("No packages match these filters."),
            12, QFont::Normal, siteColour(siteRole::mutedText), QStringLiteral("procurementEmpty")));
    }
}

// Builds a card from scratch on each rebuild of the list. Nothing is kept in the card itself:
// whether it is open is looked up in m_expanded by the row's id.
QWidget *MobileProcurementSchedule::packageCard(const ProcurementScheduleRow &row) {
    const bool expanded = m_expanded.contains(row.id);
    auto *card = new PanelFrame(programme_procurement::cardLook());
    card->setObjectName(QStringLiteral("procurementPackage"));
    // Package cards share one object name; the row id in this property identifies a single card.
    card->setProperty("identity", QStringLiteral("procurement:") + row.id);
    card->setProperty("expanded", expanded);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);

    auto *header = new QToolButton;
    header->setObjectName(QStringLiteral("procurementPackageHeader"));
    header->setAutoRaise(true);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // QToolButton works out its size from its own icon and text, not from a layout placed inside
    // it, so the minimum height is what gives the labels and badges room.
    header->setMinimumHeight(64);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    auto *titles = new QVBoxLayout;
    titles->addWidget(programme_procurement::textLabel(row.trade, 14, QFont::Black, siteColour(siteRole::onSurface),
                                                       QStringLiteral("procurementTrade")));
    const QString company = row.companyName.trimmed();
    titles->addWidget(
        programme_procurement::textLabel(company.isEmpty() ? QStringLiteral("Company not assigned") : company, 12,
                                         QFont::Normal, siteColour(siteRole::supportingText)));
    auto *badges = new QHBoxLayout;
    // The badge's words come from the status, but its colour only from isPlaced(), the same test
    // that figures() counts with.
    badges->addWidget(programme_procurement::badge(procurementstatus::label(row.status),
                                                   row.isPlaced() ? siteRole::orderPlaced : siteRole::orderOutstanding,
                                                   QStringLiteral("procurementStatus")));
    badges->addWidget(programme_procurement::badge(
        row.programmeStartDate
            ? QStringLiteral("On site ") + programme_procurement::date(*row.programmeStartDate, "d MMM yyyy")
            : QStringLiteral("Site date not set"),
        siteRole::siteDate, QStringLiteral("procurementSiteDate")));
    badges->addStretch();
    titles->addLayout(badges);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(mobileSymbol(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                      siteColour(siteRole::onSurface), 22));
    column->addWidget(header);
    // The handler needs its own copy of the id: `row` refers to a list local to rebuildList(),
    // which is gone by the time of a click.
    const QString id = row.id;
    connect(header, &QToolButton::clicked, this, [this, id] { togglePackage(id); });
    if (!expanded) {
        return card;
    }
    // The order-by date matters only until the order is placed, so a placed package leaves the row
    // out. When no date can be given, the text tells the user which entries are needed.
    if (!row.isPlaced()) {
        const std::optional<QDate> orderBy = row.criticalOrderDate();
        column->addWidget(programme_procurement::detailRow(
            QStringLiteral("Order needed by"), orderBy ? programme_procurement::date(*orderBy, "d MMM yyyy")
                                                       : QStringLiteral("Set site date and lead time on desktop")));
    }
    // Trimming is used only to detect a blank reference; a recorded one is shown exactly as
    // entered.
    column->addWidget(programme_procurement::detailRow(
        QStringLiteral("Order reference"),
        row.orderNumber.trimmed().isEmpty() ? QStringLiteral("Not recorded") : row.orderNumber));
    // A lead time of zero or less counts as not set, and the row is left out. A value of 6 with
    // the unit label "Weeks" reads "6 weeks".
    if (row.leadTime > 0) {
        column->addWidget(programme_procurement::detailRow(QStringLiteral("Lead time"),
                                                           QString::number(row.leadTime) + QLatin1Char(' ') +
                                                               procurementunit::label(row.leadTimeUnit).toLower()));
    }
    column->addWidget(programme_procurement::detailRow(QStringLiteral("Contact"), row.contactName.trimmed().isEmpty()
                                                                                      ? QStringLiteral("Not recorded")
                                                                                      : row.contactName));
    if (!row.contactNumber.trimmed().isEmpty()) {
        auto *phone = textButton(row.contactNumber, QStringLiteral("call"));
        phone->setObjectName(QStringLiteral("procurementPhone"));
        // The button shows the number as recorded, while the link is made from its dialled form.
        // The finished URL is captured by value, so the click does not depend on `row`.
        const QUrl url = site::telephoneLink(site::mobileProcurementDialledNumber(row.contactNumber));
        connect(phone, &QPushButton::clicked, this, [this, url] { async::detach(openContact(url), this, lcSite); });
        column->addWidget(phone, 0, Qt::AlignLeft);
    }
    if (!row.contactEmail.trimmed().isEmpty()) {
        auto *email = textButton(row.contactEmail, QStringLiteral("mail"));
        email->setObjectName(QStringLiteral("procurementEmail"));
        // The address is trimmed for the link, so stray spaces around the recorded text do not end
        // up in it.
        const QUrl url = site::emailLink(row.contactEmail.trimmed());
        connect(email, &QPushButton::clicked, this, [this, url] { async::detach(openContact(url), this, lcSite); });
        column->addWidget(email, 0, Qt::AlignLeft);
    }
    if (!row.notes.trimmed().isEmpty()) {
        column->addWidget(programme_procurement::detailRow(QStringLiteral("QS notes"), row.notes));
    }
    column->addWidget(programme_procurement::textLabel(
        QStringLiteral("Site dates are planned programme dates. Confirm attendance with the "
                       "subcontractor."),
        10, QFont::Normal, siteColour(siteRole::mutedText)));
    return card;
}

// The opener is copied into the coroutine so that it lasts through the wait even if the screen is
// deleted. `opened` starts as false, so an exception and a plain refusal lead to the same message.
QCoro::Task<> MobileProcurementSchedule::openContact(QUrl url) {
    QPointer<MobileProcurementSchedule> self(this);
    const auto open = m_services.openUrl;
    bool opened = false;
    try {
        opened = co_await open(url);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "A procurement contact could not be opened:" << error.what();
    }
    // The message is left out when the user has already moved away from the screen, or when the
    // screen no longer exists.
    if (!opened && self && self->isVisible()) {
        showTransientMessage(self, QString::fromLatin1(programme_procurement::contactFailedMessage));
    }
}

} // namespace pellorin::site
