/*
 * Shows a project's labour allocation in two modes: team cards by week, and cumulative person-days
 * by trade set against the commercial allowance. The constructor builds the switches and draws a
 * first state, then attach() receives the provider container and subscribes to the plan data.
 * Subscriptions, tabs, mode buttons and card headers change a member and then call rebuild(),
 * which clears the area under the switches and makes its widgets afresh. State that has to survive
 * a rebuild therefore lives in members such as m_tab, m_cumulative and m_expanded, not in the
 * widgets. The labour model is watched just while the cumulative mode is on.
 */
#include "features/site/presentation/mobile_programme_workforce.h"

#include "async/detach.h"
#include "core/platform/app_settings.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "features/site/data/site_workforce_providers.h"
#include "features/site/domain/site_hub_rules.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/programme/domain/team_plan_allocated_totals.h"
#include "model/programme/domain/team_plan_managers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_frame.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace programme_workforce {
namespace {

constexpr const char *phoneRefusedMessage = "This device could not open the phone app.";

// The default for Services::openUrl, adapting a QUrl to the string that openExternalUrl() takes.
// The URL is passed by value so that it lives in the coroutine's own frame while the call is
// suspended.
QCoro::Task<bool> openUrl(QUrl url) { co_return co_await openExternalUrl(url.toString()); }

// A checkable segment of a switch, in its group.
QToolButton *segment(const QString &text, const QString &name, QButtonGroup *group, int id, QHBoxLayout *row) {
    // The button starts without a parent and gets one when its row belongs to a widget's layout;
    // the mode row is added to the root layout after its buttons are made. The id is what
    // idClicked reports and what button(id) looks up later, so it has to match the value the
    // handlers use.
    auto *button = new QToolButton;
    button->setText(text);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->addButton(button, id);
    row->addWidget(button);
    return button;
}

PanelLook cardLook() { return {siteColour(siteRole::rowCard), siteColour(siteRole::onSurface, 0.08), radius::card}; }

QLabel *textLabel(const QString &text, int points, QFont::Weight weight, QRgb role, const QString &name = {}) {
    QLabel *label = tintedLabel(text, points, weight, siteColour(role));
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

// One day chip: the letter on cyan, or violet for a night.
Pill *dayChip(int day, bool night) {
    // Days run from 1 for Monday to 7 for Sunday, so day 3 reads index 2 and gives "W". The range
    // test keeps the array read in bounds: 0 or 8 shows a dash instead.
    static const char *letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    const QString letter = day >= 1 && day <= 7 ? QLatin1String(letters[day - 1]) : QStringLiteral("–");
    const QColor fill = night ? siteColour(siteRole::nightShift, 0.22) : siteColour(siteRole::dayShift, 0.13);
    auto *chip = new Pill(letter, fill, fill, siteColour(siteRole::onSurface), 10, QFont::Bold);
    chip->setObjectName(QStringLiteral("workforceDay"));
    chip->setProperty("night", night);
    return chip;
}

QWidget *figure(const QString &caption, int value) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::hairline);
    column->addWidget(textLabel(caption, 9, QFont::Bold, siteRole::mutedText));
    column->addWidget(
        textLabel(QString::number(value), 18, QFont::Black, siteRole::onSurface, QStringLiteral("workforceFigure")));
    return box;
}

// The allowance lines of a trade, or the text that stands in for them.
QWidget *allowanceDetails(const std::optional<TeamPlanLabourAllowance> &allowance, const QDate &asOf, bool loading) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("commercialAllowance"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    // A missing allowance and one without dated entries are treated alike. The loading flag
    // matters just in this branch, where it chooses between a wait text and a final one.
    if (!allowance || allowance->allowanceByDate.isEmpty()) {
        column->addWidget(textLabel(loading ? QStringLiteral("Loading commercial allowance…")
                                            : QStringLiteral("No commercial allowance available for this trade."),
                                    11, QFont::Normal, siteRole::mutedText, QStringLiteral("allowanceEmpty")));
        return box;
    }
    column->addWidget(
        textLabel(QStringLiteral("COMMERCIAL LABOUR • PERSON-DAYS"), 9, QFont::Bold, siteRole::mutedText));
    for (const site::WorkforceAllowanceLine &line : site::workforceAllowanceLines(*allowance, asOf)) {
        if (line.dividerBefore) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            setStyleRole(divider, "surface", QStringLiteral("divider"));
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        auto *row = new QHBoxLayout;
        row->addWidget(textLabel(line.label, 11, QFont::Normal, siteRole::supportingText));
        row->addStretch();
        // The highlight is tested first, so a line that is both highlighted and muted takes the
        // over-allowance colour.
        const QRgb ink = line.highlighted ? siteRole::overAllowance
                         : line.muted     ? siteRole::mutedText
                                          : siteRole::onSurface;
        QLabel *value = textLabel(line.value, 11, QFont::Bold, ink, QStringLiteral("allowanceValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setProperty("label", line.label);
        value->setProperty("highlighted", line.highlighted);
        row->addWidget(value);
        column->addLayout(row);
    }
    column->addWidget(textLabel(QStringLiteral("Projection uses allocations to date plus the remaining commercial "
                                               "allowance, including future bookings above allowance. Allocations "
                                               "are "
                                               "not confirmed attendance."),
                                10, QFont::Normal, siteRole::mutedText));
    return box;
}

} // namespace
} // namespace programme_workforce

// Order matters here: m_weeks and m_content have to exist before openOnInitialWeek() checks a tab
// and rebuild() fills the layout, and both run before a container is attached.
MobileProgrammeWorkforce::MobileProgrammeWorkforce(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileProgrammeWorkforce"));
    // After this the opener is set whether or not the caller gave one, which is why memberRow()
    // and callMember() use it without a test.
    if (!m_services.openUrl) {
        m_services.openUrl = programme_workforce::openUrl;
    }
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(m_options.embedded ? insets::flush
                                                : QMargins(space::groups, space::none, space::groups, space::none));
    root->setSpacing(space::items);

    auto *modes = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    // Ids 0 and 1 are repeated in the click handler below and in setShowCumulative(), so the three
    // places have to change together.
    programme_workforce::segment(QStringLiteral("Team Plan"), QStringLiteral("workforceTeamPlan"), m_modes, 0, modes)
        ->setChecked(true);
    programme_workforce::segment(QStringLiteral("Cumulative"), QStringLiteral("workforceCumulative"), m_modes, 1,
                                 modes);
    root->addLayout(modes);
    // idClicked comes from a click, not from setChecked(), so the handlers may check a button
    // themselves without being called again.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setShowCumulative(id == 1); });

    m_weekSwitch = new QWidget;
    auto *weeks = new QHBoxLayout(m_weekSwitch);
    weeks->setContentsMargins(insets::flush);
    m_weeks = new QButtonGroup(this);
    // The week buttons use the tab constants as their ids, so m_tab can be passed straight to
    // m_weeks->button().
    programme_workforce::segment(QStringLiteral("This week"), QStringLiteral("workforceThisWeek"), m_weeks, thisWeek,
                                 weeks);
    programme_workforce::segment(QStringLiteral("Next week"), QStringLiteral("workforceNextWeek"), m_weeks, nextWeek,
                                 weeks);
    programme_workforce::segment(QStringLiteral("History"), QStringLiteral("workforceHistory"), m_weeks, history,
                                 weeks);
    root->addWidget(m_weekSwitch);
    connect(m_weeks, &QButtonGroup::idClicked, this, [this](int id) { selectWeek(id); });

    auto *inner = new QWidget;
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(insets::flush);
    m_content->setSpacing(space::items);
    if (m_options.embedded) {
        // Inside the programme screen's area the view scrolls its content under the
        // switches; alone it lies in its sheet, which scrolls.
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(inner);
        root->addWidget(scroll, 1);
    } else {
        root->addWidget(inner, 1);
    }

    // No container is attached yet, so the device's date picks the first tab; attach() picks again
    // by the app's clock.
    openOnInitialWeek(QDate::currentDate());
    rebuild();
    // The callback holds a QPointer, not a bare this, so a call that arrives after the view has
    // been destroyed does nothing.
    QPointer<MobileProgrammeWorkforce> self(this);
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (self) {
            self->attach(container);
        }
    });
}

void MobileProgrammeWorkforce::attach(state::ProviderContainer &container) {
    // Set before today() is called, because today() reads the clock through this pointer and falls
    // back to the device's date while it is null. The view keeps the address and does not own the
    // container, so the container has to stay alive while the view uses it.
    m_container = &container;
    // The opening tab follows the app's clock.
    openOnInitialWeek(today());
    QPointer<MobileProgrammeWorkforce> self(this);
    // The whole AsyncValue is stored, with its loading and error state, because rebuild() chooses
    // what to draw from all three. The key is built from project and workspace, and
    // setRefreshToken() has to build an equal one to invalidate this same provider.
    m_dataSubscription = container.listen(
        mobileProgrammeWorkforceProvider(MobileWorkforceKey{m_options.projectId, m_options.workspaceId}), this,
        [self](const state::AsyncValue<site::MobileWorkforceData> &value) {
            if (self) {
                self->m_data = value;
                self->rebuild();
            }
        },
        true);
    // Cumulative may have been chosen before the container arrived. watchLabourModel() returned
    // early then, so its subscription is started here.
    if (m_cumulative) {
        watchLabourModel();
    }
}

void MobileProgrammeWorkforce::watchLabourModel() {
    // Without a container there is nothing to listen to yet, and attach() calls again later. The
    // second test stops a repeated press on Cumulative from replacing a running subscription.
    if (!m_container || m_labourSubscription.isActive()) {
        return;
    }
    QPointer<MobileProgrammeWorkforce> self(this);
    m_labourSubscription = m_container->listen(
        mobileLabourAllowanceProvider(m_options.projectId), this,
        [self](const state::AsyncValue<ProjectLabourModel> &value) {
            if (self) {
                self->m_labour = value;
                // The team plan does not use the labour model, so a value that comes in outside
                // the cumulative mode is kept without redrawing.
                if (self->m_cumulative) {
                    self->rebuild();
                }
            }
        },
        true);
}

void MobileProgrammeWorkforce::openOnInitialWeek(const QDate &today) {
    // Sets the tab and its button but does not redraw, which is left to the caller. When the
    // wanted week falls under History, its card is marked open as well. The "history-" prefix plus
    // week key has to equal the identity that buildTeamPlan() gives that card, or the card would
    // not be found open.
    m_tab = site::mobileWorkforceInitialTab(m_options.initialWeek, today);
    if (m_tab == history && m_options.initialWeek) {
        m_expanded.insert(QStringLiteral("history-") + site::workforceWeekKey(*m_options.initialWeek), true);
    }
    m_weeks->button(m_tab)->setChecked(true);
}

QDate MobileProgrammeWorkforce::today() const {
    if (!m_container) {
        return QDate::currentDate();
    }
    return m_container->read(mobileWorkforceSourcesProvider)->now().date();
}

void MobileProgrammeWorkforce::setRefreshToken(int token) {
    // Tokens are compared for being different, not larger, so going from 3 to 2 reloads too, while
    // the same token twice does nothing. The new token is stored even before a container is
    // attached.
    if (token == m_options.refreshToken) {
        return;
    }
    m_options.refreshToken = token;
    if (m_container) {
        m_container->invalidate(
            mobileProgrammeWorkforceProvider(MobileWorkforceKey{m_options.projectId, m_options.workspaceId}));
        // The labour model is invalidated in either mode, so the allowances are not left behind
        // the plan when the user moves to Cumulative later.
        m_container->invalidate(mobileLabourAllowanceProvider(m_options.projectId));
    }
}

void MobileProgrammeWorkforce::selectWeek(int tab) {
    // button() returns null for an id outside the group, and the result is used directly below.
    // This test relies on thisWeek being the lowest and history the highest of the consecutive tab
    // values.
    if (tab < thisWeek || tab > history) {
        return;
    }
    m_tab = tab;
    m_weeks->button(tab)->setChecked(true);
    rebuild();
}

void MobileProgrammeWorkforce::setShowCumulative(bool cumulative) {
    // Set before watchLabourModel(), because the listener reads this flag to decide whether to
    // redraw. The button is checked here too, so a call from code moves the switch just as a click
    // does.
    m_cumulative = cumulative;
    m_modes->button(cumulative ? 1 : 0)->setChecked(true);
    if (cumulative) {
        watchLabourModel();
    } else {
        // Closing stops the updates but leaves m_labour as it was, so a return to Cumulative can
        // draw the last known allowances until a newer value arrives.
        m_labourSubscription.close();
    }
    rebuild();
}

void MobileProgrammeWorkforce::toggleCard(const QString &identity) {
    m_expanded.insert(identity, !cardExpanded(identity));
    rebuild();
}

void MobileProgrammeWorkforce::rebuild() {
    while (QLayoutItem *item = m_content->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so the two are disposed of
        // separately. The widget is hidden at once and deleted later because rebuild() can run
        // inside the clicked signal of a card header that is itself being removed; deleting it
        // here would destroy the sender during its own signal. The trailing stretch has no widget,
        // and deleting its item is enough.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The week tabs have no bearing on cumulative figures, which draw on the weeks together.
    // Hiding the row leaves m_tab alone, so the earlier tab is still chosen on return.
    m_weekSwitch->setVisible(!m_cumulative);
    // The value is tested first, so a state that carries data is drawn even if it also reports
    // loading or an error. Without data, an error shows the failure text unless a new attempt is
    // running, which shows the progress bar instead.
    if (!m_data.hasValue()) {
        if (m_data.hasError() && !m_data.isLoading()) {
            m_content->addWidget(programme_workforce::textLabel(QStringLiteral("The labour plan could not be loaded."),
                                                                12, QFont::Normal, siteRole::mutedText,
                                                                QStringLiteral("workforceFailed")));
        } else {
            auto *progress = new QProgressBar;
            progress->setObjectName(QStringLiteral("workforceLoading"));
            // A range of 0 to 0 makes QProgressBar show a busy indicator, as the progress of the
            // load is not known.
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setMaximumHeight(space::tight);
            m_content->addWidget(progress);
        }
        m_content->addStretch();
        return;
    }
    if (m_cumulative) {
        buildCumulative(m_content);
    } else {
        buildTeamPlan(m_content);
    }
    m_content->addStretch();
}

void MobileProgrammeWorkforce::buildTeamPlan(QVBoxLayout *layout) {
    const QMap<QString, QList<site::MobileTeamMember>> weeks =
        site::mobileWorkforceWeeks(m_data.value(), m_options.projectId);
    const QDate monday = site::workforceMondayOf(today());
    if (m_tab != history) {
        // The step is seven days from this week's Monday: if that is the 6th, next week's card
        // starts on the 13th.
        const QDate week = m_tab == nextWeek ? monday.addDays(7) : monday;
        const QString identity = QStringLiteral("current-") + QString::number(m_tab);
        // The card is opened just the first time its tab is drawn. Once the user folds it, an
        // entry holding false exists, so going to History and back leaves it folded. The identity
        // carries the tab number and not the date, so that choice belongs to the tab.
        if (!m_expanded.contains(identity)) {
            m_expanded.insert(identity, true);
        }
        // A week missing from the map yields an empty list, which weekCard() turns into the text
        // that no plan has been compiled.
        layout->addWidget(weekCard(
            identity, m_tab == nextWeek ? QStringLiteral("Next week's team") : QStringLiteral("This week's team"), week,
            weeks.value(site::workforceWeekKey(week))));
        return;
    }
    layout->addWidget(mobileSectionLabel(QStringLiteral("Previous weeks")));
    const QString thisKey = site::workforceWeekKey(monday);
    bool any = false;
    // QMap is sorted by key, so walking back from the end puts the newest week first. The iterator
    // is stepped before it is read because constEnd() points past the last entry; an empty map
    // skips the loop.
    for (auto it = weeks.constEnd(); it != weeks.constBegin();) {
        --it;
        // Keys are compared as text, which matches date order because they are zero-padded year,
        // month and day. Within one year, if this week is 10-06, then 10-13 and 10-06 are passed
        // over and 09-29 is shown.
        if (it.key() >= thisKey) {
            continue;
        }
        any = true;
        layout->addWidget(weekCard(QStringLiteral("history-") + it.key(), QStringLiteral("Allocated team"),
                                   QDate::fromString(it.key(), QStringLiteral("yyyy-MM-dd")), it.value()));
    }
    if (!any) {
        layout->addWidget(programme_workforce::textLabel(QStringLiteral("No previous allocations recorded."), 12,
                                                         QFont::Normal, siteRole::mutedText,
                                                         QStringLiteral("workforceNoHistory")));
    }
}

// Builds the header with its head count in both states and the member rows just when the card is
// open. Folding is not done in place: the header's click changes m_expanded through toggleCard(),
// and the rebuild that follows calls this again.
QWidget *MobileProgrammeWorkforce::weekCard(const QString &identity, const QString &title, const QDate &weekStart,
                                            const QList<site::MobileTeamMember> &members) {
    const bool expanded = cardExpanded(identity);
    auto *card = new PanelFrame(programme_workforce::cardLook());
    card->setObjectName(QStringLiteral("workforceWeekCard"));
    card->setProperty("identity", identity);
    card->setProperty("expanded", expanded);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);

    auto *header = new QToolButton;
    header->setObjectName(QStringLiteral("workforceCardHeader"));
    header->setAutoRaise(true);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->addWidget(new IconTile(QStringLiteral("groups"), siteColour(siteRole::information), 34, 18));
    auto *titles = new QVBoxLayout;
    titles->addWidget(programme_workforce::textLabel(title, 14, QFont::Black, siteRole::onSurface));
    titles->addWidget(programme_workforce::textLabel(
        QStringLiteral("w/c ") +
            QLocale(QLocale::English, QLocale::UnitedKingdom).toString(weekStart, QStringLiteral("d MMM yyyy")),
        11, QFont::Normal, siteRole::supportingText));
    headerRow->addLayout(titles, 1);
    auto *count = new Pill(QString::number(members.size()), siteColour(siteRole::information, 0.16),
                           siteColour(siteRole::information, 0.45), siteColour(siteRole::onSurface), 11, QFont::Bold);
    count->setObjectName(QStringLiteral("workforceCount"));
    headerRow->addWidget(count);
    headerRow->addWidget(mobileSymbol(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                      siteColour(siteRole::onSurface), 22));
    // A QToolButton works out its size from its own text and icon, not from a layout placed inside
    // it, so the height for the icon and two title lines has to be set by hand.
    header->setMinimumHeight(48);
    column->addWidget(header);
    // The identity is captured by value, since the reference passed in may be gone by the time of
    // a click.
    connect(header, &QToolButton::clicked, this, [this, identity] { toggleCard(identity); });

    if (!expanded) {
        return card;
    }
    if (members.isEmpty()) {
        column->addWidget(programme_workforce::textLabel(
            QStringLiteral("The Team Plan has not been compiled for this project for the "
                           "selected week."),
            12, QFont::Normal, siteRole::mutedText, QStringLiteral("workforceNoTeam")));
        return card;
    }
    QString previousJob;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString job = members.at(i).assignment.jobDescription;
        // Headings mark a change of job between neighbours, so the list has to come in grouped by
        // job. Fitter, Fitter, Foreman gives a heading, a divider and a heading; Fitter, Foreman,
        // Fitter would head Fitter twice. The test for the first row is needed because an empty
        // job equals the still empty previousJob, and that row would otherwise get a divider.
        if (i == 0 || job != previousJob) {
            column->addWidget(programme_workforce::textLabel(job.toUpper(), 10, QFont::Black, siteRole::recordLabel,
                                                             QStringLiteral("workforceJobHeading")));
        } else {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            setStyleRole(divider, "surface", QStringLiteral("divider"));
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        previousJob = job;
        column->addWidget(memberRow(members.at(i)));
    }
    return card;
}

// Builds one person's line: initials, contact details and day chips. A missing phone number is
// stated in words, while a missing email adds nothing.
QWidget *MobileProgrammeWorkforce::memberRow(const site::MobileTeamMember &member) {
    const TeamSheetAssignment &row = member.assignment;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("workforceMember"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::items);

    auto *avatar = new PanelFrame({siteColour(siteRole::accent, 0.3), siteColour(siteRole::accent, 0.5), 20});
    avatar->setFixedSize(40, 40);
    auto *avatarLayout = new QVBoxLayout(avatar);
    avatarLayout->setContentsMargins(insets::flush);
    QLabel *initials =
        programme_workforce::textLabel(site::mobileInitials(row.operativeName), 12, QFont::Black, siteRole::onSurface);
    initials->setAlignment(Qt::AlignCenter);
    avatarLayout->addWidget(initials);
    line->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(
        programme_workforce::textLabel(row.operativeName + (member.isAgency ? QStringLiteral(" (AGY)") : QString()), 13,
                                       QFont::Bold, siteRole::onSurface, QStringLiteral("workforceName")));
    texts->addWidget(programme_workforce::textLabel(row.jobDescription, 11, QFont::Normal, siteRole::supportingText,
                                                    QStringLiteral("workforceJob")));
    for (const QString &extra : {row.workingHours, row.comments}) {
        if (!extra.trimmed().isEmpty()) {
            texts->addWidget(programme_workforce::textLabel(extra, 11, QFont::Normal, siteRole::mutedText));
        }
    }
    if (!member.phone) {
        texts->addWidget(programme_workforce::textLabel(QStringLiteral("Mobile number not recorded"), 11, QFont::Normal,
                                                        siteRole::mutedText, QStringLiteral("workforcePhone")));
    } else {
        auto *phone =
            textButton(*member.phone + (member.phoneIsAgencyContact ? QStringLiteral(" · agency contact") : QString()),
                       QStringLiteral("call"));
        phone->setObjectName(QStringLiteral("workforcePhone"));
        // Copied because the member belongs to a map local to buildTeamPlan(), which is gone when
        // the button is clicked. The copy also leaves out the agency suffix shown on the button.
        const QString number = *member.phone;
        QPointer<MobileProgrammeWorkforce> self(this);
        connect(phone, &QPushButton::clicked, this, [self, number] {
            if (self) {
                async::detach(self->callMember(number), self, lcSite);
            }
        });
        texts->addWidget(phone, 0, Qt::AlignLeft);
    }
    if (member.email) {
        auto *email =
            textButton(*member.email + (member.emailIsAgencyContact ? QStringLiteral(" · agency contact") : QString()),
                       QStringLiteral("mail"));
        email->setObjectName(QStringLiteral("workforceEmail"));
        const QUrl url = site::emailLink(*member.email);
        auto open = m_services.openUrl;
        connect(email, &QPushButton::clicked, this, [this, open, url] {
            // Nothing is said when no mail app opens.
            async::detach(open(url), this, lcSite);
        });
        texts->addWidget(email, 0, Qt::AlignLeft);
    }
    line->addLayout(texts, 1);

    auto *days = new QHBoxLayout;
    days->setSpacing(space::hairline);
    // Chips follow the order of row.days, and nightDays just chooses their colour: days 1, 2, 3
    // with night 3 give M and T in the day colour and W in the night colour. A night that is not
    // among the days gets no chip.
    for (int day : row.days) {
        days->addWidget(programme_workforce::dayChip(day, row.nightDays.contains(day)));
    }
    line->addLayout(days);
    return box;
}

QCoro::Task<> MobileProgrammeWorkforce::callMember(QString phone) {
    // An entry that leaves nothing to dial ends here without a message.
    const QString number = site::mobileDialledNumber(phone);
    if (number.isEmpty()) {
        co_return;
    }
    QPointer<MobileProgrammeWorkforce> self(this);
    // The opener is copied into the coroutine's frame because the view, and m_services with it,
    // may be destroyed while the call is suspended. After the wait the view is reached through
    // self for the same reason.
    const auto open = m_services.openUrl;
    bool opened = false;
    // A thrown error is logged and leaves opened false, so the user gets the same message as for a
    // plain refusal.
    try {
        opened = co_await open(site::telephoneLink(number));
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "The phone app could not be opened:" << error.what();
    }
    // The message is dropped if the view has gone or is no longer visible, as when the user moved
    // on while the phone app was being opened.
    if (!opened && self && self->isVisible()) {
        showTransientMessage(self, QString::fromLatin1(programme_workforce::phoneRefusedMessage));
    }
}

void MobileProgrammeWorkforce::buildCumulative(QVBoxLayout *layout) {
    // The time is read once so that the totals, the allowances and their lines split past from
    // future at the same date, even when the build runs across midnight.
    const QDateTime now =
        m_container ? m_container->read(mobileWorkforceSourcesProvider)->now() : QDateTime::currentDateTime();
    QList<TeamSheetAssignment> assignments;
    const QMap<QString, QList<site::MobileTeamMember>> weeks =
        site::mobileWorkforceWeeks(m_data.value(), m_options.projectId);
    // The weekly lists are joined into one, since the totals and allowances are worked out over
    // assignments from the various weeks, not week by week.
    for (const QList<site::MobileTeamMember> &members : weeks) {
        for (const site::MobileTeamMember &member : members) {
            assignments.append(member.assignment);
        }
    }
    const QList<TeamPlanTradeTotal> totals = teamPlanAllocatedTotals(assignments, m_options.projectId, now.date());
    const ProjectLabourModel *model = m_labour.valuePtr();
    // Without a model this is true unless the load has failed and no retry is running. A failed
    // load therefore ends in "No commercial allowance available", while a retry goes back to the
    // loading text. With a model it is false.
    const bool loading = !model && !(m_labour.hasError() && !m_labour.isLoading());
    QHash<QString, TeamPlanLabourAllowance> allowances;
    if (model) {
        for (auto &[key, allowance] : teamPlanLabourAllowances(assignments, *model, now.date())) {
            allowances.insert(key, allowance);
        }
    }

    layout->addWidget(mobileSectionLabel(QStringLiteral("Cumulative allocated labour")));
    layout->addWidget(
        programme_workforce::textLabel(QStringLiteral("Allocated person-days from the Team Plan, through next "
                                                      "week. Each person "
                                                      "counts once per working day."),
                                       11, QFont::Normal, siteRole::mutedText));
    if (totals.isEmpty()) {
        layout->addWidget(programme_workforce::textLabel(QStringLiteral("No labour allocations recorded."), 12,
                                                         QFont::Normal, siteRole::mutedText,
                                                         QStringLiteral("workforceNoTotals")));
    }
    for (const TeamPlanTradeTotal &total : totals) {
        auto *card = new PanelFrame(programme_workforce::cardLook());
        card->setObjectName(QStringLiteral("workforceTradeCard"));
        card->setProperty("trade", total.trade);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(insets::card);
        column->addWidget(programme_workforce::textLabel(total.trade, 14, QFont::Black, siteRole::onSurface));
        auto *figures = new QHBoxLayout;
        // The figures are the sizes of the two day collections, and the total is their sum: 12 to
        // date and 5 ahead show 17.
        figures->addWidget(programme_workforce::figure(QStringLiteral("TO DATE"), int(total.daysToDate.size())));
        figures->addWidget(programme_workforce::figure(QStringLiteral("BOOKED AHEAD"), int(total.daysAhead.size())));
        figures->addWidget(programme_workforce::figure(QStringLiteral("TOTAL DAYS"),
                                                       int(total.daysToDate.size() + total.daysAhead.size())));
        column->addLayout(figures);
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        setStyleRole(divider, "surface", QStringLiteral("divider"));
        divider->setFixedHeight(1);
        column->addWidget(divider);
        // The displayed trade name is brought to the form used as key in allowances. A change to
        // how either side is normalised would make the lookup miss and show the trade as having no
        // allowance.
        const QString key = normaliseLabourTrade(teamPlanTradeName(total.trade));
        const std::optional<TeamPlanLabourAllowance> allowance =
            allowances.contains(key) ? std::optional<TeamPlanLabourAllowance>(allowances.value(key)) : std::nullopt;
        column->addWidget(programme_workforce::allowanceDetails(allowance, now.date(), loading));
        layout->addWidget(card);
    }
}

// Opens the view on its own in a bottom sheet, starting at the week given: a past week leads to
// History with that card open. A new view is made at each call, so the refresh token stays at 0
// and setRefreshToken() is not used here. The arguments are taken by value because this is a
// coroutine.
QCoro::Task<> showMobileWorkforceSheet(QWidget *context, QString projectId, std::optional<QString> workspaceId,
                                       QDate weekStart) {
    MobileProgrammeWorkforce::Options options;
    options.projectId = std::move(projectId);
    options.workspaceId = std::move(workspaceId);
    options.initialWeek = weekStart;
    options.refreshToken = 0;
    options.embedded = false;
    auto *view = new MobileProgrammeWorkforce(std::move(options));
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("groups"), siteColour(siteRole::programmeTile),
                                             QStringLiteral("Labour & Team"), view);
    sheet->setObjectName(QStringLiteral("mobileWorkforceSheet"));
    sheet->setMaximumHeightShare(0.9);
    sheet->closeButton()->setToolTip(QStringLiteral("Close"));
    co_await openMobileSheet(sheet);
}

} // namespace pellorin::site
