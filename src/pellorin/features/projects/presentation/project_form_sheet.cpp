/*
 * Runs the form that adds or edits a project, from building its sections to writing the result.
 * The values live in m_form: an edit changes it, and refresh() then writes the whole state back to
 * the widgets, with m_refreshing telling handlers to ignore the signals this causes. Dates and
 * amounts come from coroutines that must stop when the form has closed during the wait. save()
 * runs the checks and then takes one of two ways: saveDelivery for a project and its contract
 * settings, or savePipeline for a lead or tender.
 */
#include "features/projects/presentation/project_form_sheet.h"
#include "shared/kit/typed_input_guard.h"
#include "features/projects/presentation/procurement_route_fields.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "core/values/ids.h"
#include "core/session/current_member.h"
#include "core/values/json_value_text.h"
#include "model/projects/data/project_data_providers.h"
#include "features/projects/data/pipeline_entry_save.h"
#include "model/projects/data/projects_logging.h"
#include "model/projects/data/projects_providers.h"
#include "features/projects/domain/project_form_rules.h"
#include "features/projects/presentation/project_form_controls.h"
#include "shared/input/training_video_help.h"
#include "shared/input/voice_input.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_theme.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::projects {

namespace {

// The role that holds a client suggestion's name, which the field takes when it is chosen.
constexpr int suggestionNameRole = Qt::UserRole + 1;

// Applies to the create or update call of a delivery save. The contract settings written after it
// are not under this limit.
constexpr auto kDeliveryLimit = std::chrono::seconds(20);

// Limits for the date pickers. Start and handover share the first two; the defects dates may run
// five years past the last handover day, to 2045, and the background dates up to 2100.
const QDate kFirstProgrammeDay(2020, 1, 1);
const QDate kLastProgrammeDay(2040, 1, 1);
const QDate kLastBackgroundDay(2100, 1, 1);
const QDate kLastDefectsDay(2045, 1, 1);

// Blank text becomes none; other text is returned as typed, so " Acme " keeps its spaces unless
// the caller trims it first.
std::optional<QString> formOptionalText(const QString &text) {
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Width of the dialog, from 420 to 980, with 64 kept free beside it where there is room. A parent
// window of 1200 gives 980, one of 700 gives 636, and one of 400 gives 336, which is raised to
// 420. The screen is measured when there is no parent.
int formWidth(QWidget *parent) {
    int room = 980;
    if (const QWidget *window = parent ? parent->window() : nullptr) {
        room = std::min(room, window->width() - 64);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        room = std::min(room, screen->availableGeometry().width() - 64);
    }
    return std::max(room, 420);
}

} // namespace

// Three stage names make the form record a lead or tender. No stage, or another name, makes it
// save a delivery project. The comparison is exact, so callers have to pass these spellings.
bool ProjectFormOptions::pipeline() const {
    return creationStage && (*creationStage == QLatin1String("Lead") || *creationStage == QLatin1String("Tendering") ||
                             *creationStage == QLatin1String("Tender Submitted"));
}

// Builds the form's outside calls from the provider container. The callbacks hold the container
// and the screen through QPointer, because they can run after either has been destroyed, for
// instance when a save ends late.
ProjectFormSheet::Services ProjectFormSheet::Services::fromContainer(state::ProviderContainer &container,
                                                                     QWidget *screen) {
    QPointer<state::ProviderContainer> guard = &container;
    QPointer<QWidget> over = screen;
    Services services;
    services.sources = ProjectFormSources::fromContainer(container);
    services.pickDate = [](QWidget *context, QDate initial, QDate first, QDate last) {
        return showPellorinDatePicker(context, initial, first, last);
    };
    services.requestValue = requestAuthorisedValue;
    services.currentMember = [guard]() -> QCoro::Task<std::optional<WorkspaceMember>> {
        if (!guard) {
            co_return std::nullopt;
        }
        // Copied to a local of the plain future type, which lives in the coroutine's frame for as
        // long as the read is awaited.
        const state::FutureProvider<std::optional<WorkspaceMember>> member = currentWorkspaceMemberProvider;
        co_return co_await guard->future(member);
    };
    services.projects = container.read(projectsRepositoryProvider);
    const std::shared_ptr<ContractSettingsStorage> settings = container.read(contractSettingsStorageProvider);
    // Project id and values are taken by value, because the coroutine can be suspended long after
    // the caller's own copies are gone. Missing storage is reported when a save is tried, so the
    // form can still be opened without it.
    services.saveContractSettings = [settings](QString projectId, ProjectContractSettings values) -> QCoro::Task<> {
        if (!settings) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await settings->save(projectId, values);
    };
    // Read when a pipeline save needs it, from the container the form was opened in.
    const auto pipeline = [guard]() -> ProjectFormPipeline {
        // A missing container throws here, so the pipeline save gets an error to report and
        // doesn't reach through a null pointer.
        if (!guard) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return guard->read(projectFormPipelinePort);
    };
    services.pipeline.createLead = [pipeline](ManualLeadInput lead) { return pipeline().createLead(std::move(lead)); };
    services.pipeline.receiveTender = [pipeline](LeadTenderInput tender) {
        return pipeline().receiveTender(std::move(tender));
    };
    services.pipeline.updateTender = [pipeline](QString tenderId, QJsonObject fields) {
        return pipeline().updateTender(std::move(tenderId), std::move(fields));
    };
    services.pipeline.addJournalEntry =
        [pipeline](bool contacted, std::optional<QDateTime> followUp, QString leadId, QString summary,
                   QString workspaceId, std::optional<QString> contactName, std::optional<QDateTime> completedAt) {
            return pipeline().addJournalEntry(contacted, followUp, std::move(leadId), std::move(summary),
                                              std::move(workspaceId), std::move(contactName), completedAt);
        };
    // The last message of a save comes after the form has been accepted. If the screen beneath has
    // gone by then, the message is dropped.
    services.announce = [over](QString message) {
        if (over) {
            showTransientMessage(over, message);
        }
    };
    return services;
}

ProjectFormSheet::ProjectFormSheet(ProjectFormOptions options, Services services, QWidget *parent)
    : DialogFrame(parent, options.project ? QStringLiteral("Edit Project") : QStringLiteral("Add Project"),
                  formWidth(parent)),
      m_options(std::move(options)), m_services(std::move(services)),
      m_form(ProjectFormSetup::open(m_options.project, m_options.initialStatus)), m_requestId(newUuidV4()) {
    // The base class read options.project for the title before options was moved from, as bases
    // are initialised first. m_form is opened from m_options, not from the moved-from argument.
    // m_requestId is made once here, so repeated attempts from one form share it.
    setObjectName(QStringLiteral("projectFormSheet"));
    QVBoxLayout *layout = content();
    layout->setSpacing(space::items);

    // Header: what the form feeds, the training lesson and the close button.
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(insets::flush);
    headerRow->setSpacing(space::related);
    headerRow->addWidget(new IconTile(QStringLiteral("folder"), QStringLiteral("accent"), 36));
    auto *titles = new QVBoxLayout;
    titles->addWidget(headingLabel(windowTitle()));
    if (!m_options.mobile) {
        titles->addWidget(
            roleLabel(QStringLiteral("Set the project details that feed Programme, Commercial and Reports."),
                      QStringLiteral("muted")));
    }
    headerRow->addLayout(titles, 1);
    if (!m_options.mobile) {
        headerRow->addWidget(new TrainingVideoHelpButton({trainingLesson(4)})); // "Creating your first project"
    }
    auto *close = new QToolButton;
    close->setIcon(materialIcon(u"close", palette().color(QPalette::WindowText), 20));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("icon"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (!m_saving) {
            closeByUser();
        }
    });
    headerRow->addWidget(close);
    layout->addWidget(header);
    // refresh() uses this button without a null check, so it has to be set before the first call
    // at the end of the constructor.
    m_closeTool = close;

    // Shown for a new project on mobile. Without a given stage the label of the starting status
    // stands in for it.
    if (m_options.mobile && !m_options.project) {
        const QString stage = m_options.creationStage ? *m_options.creationStage : projectstatus::label(m_form.status);
        layout->addWidget(wrappedLabel(QStringLiteral("Stage: ") + stage +
                                       QStringLiteral("\nAdd what you know. Only the project name is required.")));
    }
    layout->addWidget(
        section(QStringLiteral("edit"),
                m_options.mobile ? QStringLiteral("Project Details & Dates") : QStringLiteral("Project Identity"),
                identitySection()));
    layout->addWidget(section(QStringLiteral("business"), QStringLiteral("Client Details"), clientSection()));
    // Built in each case and kept, because refresh() decides whether the whole panel, heading
    // included, is shown. Known details can arrive later from the contract settings of an edited
    // project.
    m_background =
        section(QStringLiteral("timeline"), QStringLiteral("Project Background (Optional)"), backgroundSectionView());
    layout->addWidget(m_background);
    layout->addWidget(
        section(QStringLiteral("request_quote"), QStringLiteral("Commercial Baseline"), commercialSection()));
    // Pipeline entries have no weather thresholds. refresh() still asks for these fields by label;
    // m_fields.value() then returns null and its setText helper skips them.
    if (!m_options.pipeline()) {
        layout->addWidget(
            section(QStringLiteral("warning"), QStringLiteral("Contract Weather Settings"), weatherSection()));
    }
    m_message = roleLabel(QString(), QStringLiteral("error"));
    m_message->hide();
    layout->addWidget(m_message);

    // The mobile layout has no Cancel button, which is why refresh() tests m_cancel for null.
    if (!m_options.mobile) {
        m_cancel = addButton(PellorinButton::Kind::text, QStringLiteral("Cancel"));
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (!m_saving) {
                closeByUser();
            }
        });
    }
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save Project"), QStringLiteral("save"));
    // The form can be destroyed while a write is outstanding, so save() keeps its own QPointer to
    // it and checks that after a wait before touching members.
    connect(m_save, &QPushButton::clicked, this,
            [this] { async::detach(save(), QCoreApplication::instance(), lcProjects); });

    // The first refresh has to follow the building of all sections: it writes to m_save,
    // m_routeFields, m_background and others directly. The loads below come after it, since they
    // call refresh() themselves.
    refresh();
    async::detach(loadProcurementDefault(), QCoreApplication::instance(), lcProjects);
    if (m_form.editing() && m_services.sources.contractSettings) {
        // The lambda captures nothing and gets all it needs as arguments. Arguments are copied
        // into the coroutine's frame, while captures would live in this temporary lambda, which is
        // destroyed at the end of the statement, before the read returns.
        async::detach(
            [](QPointer<ProjectFormSheet> self, ProjectFormSources sources, QString id) -> QCoro::Task<> {
                try {
                    const ProjectContractSettings settings = co_await sources.contractSettings(id);
                    if (self) {
                        self->m_form.contractSettingsLoaded(settings);
                        self->refresh();
                    }
                } catch (const std::exception &error) {
                    // The fields keep their defaults.
                    qCWarning(lcProjects) << "contract settings of the edited project not read:" << error.what();
                }
            }(this, m_services.sources, m_form.project->id),
            this, lcProjects);
    }
    // Written like the settings load above, with its data passed as arguments. An edited project
    // hands over its own id, a new one none. On arrival the refresh makes the arrow and the hint
    // in the client section appear, if there are any clients.
    if (m_services.sources.projects) {
        async::detach(
            [](QPointer<ProjectFormSheet> self, ProjectFormSources sources,
               std::optional<QString> edited) -> QCoro::Task<> {
                try {
                    const QList<ProjectClientProfile> clients = co_await loadProjectFormKnownClients(sources, edited);
                    if (self) {
                        self->m_form.knownClientsLoaded(clients);
                        self->refresh();
                    }
                } catch (const std::exception &error) {
                    // No suggestions; nothing to say on the form.
                    qCWarning(lcProjects) << "known clients not read:" << error.what();
                }
            }(this, m_services.sources, m_form.editing() ? std::optional<QString>(m_form.project->id) : std::nullopt),
            this, lcProjects);
    }
}

// Adds a labelled line edit, with an optional voice button, and files it in m_fields. The label is
// placeholder, accessible name and lookup key in one: refresh() finds the field by the same
// string, so both places must change together. bound points into m_form and is written as the user
// types. With a null bound the caller fills the field and listens to it itself.
QLineEdit *ProjectFormSheet::addField(QLayout *into, const QString &label, QString *bound, bool voice) {
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    if (bound) {
        edit->setText(*bound);
        // textEdited comes from typing and not from setText, so the refresh() in this handler
        // can't set it off again.
        connect(edit, &QLineEdit::textEdited, this, [this, bound](const QString &text) {
            *bound = text;
            refresh();
        });
    }
    m_fields.insert(label, edit);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::tight);
    line->addWidget(edit, 1);
    if (voice) {
        line->addWidget(new VoiceInputButton(edit));
    }
    into->addWidget(row);
    return edit;
}

// Wraps a section's content in a panel with an icon and a heading. On mobile the heading gets a
// button that folds the content. That folding hides the content alone, so it doesn't clash with
// refresh(), which shows or hides the background panel as a whole.
QWidget *ProjectFormSheet::section(const QString &icon, const QString &title, QWidget *content) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    head->addWidget(new IconTile(icon, QStringLiteral("accent"), 30));
    head->addWidget(roleLabel(title, QStringLiteral("section"), false), 1);
    column->addLayout(head);
    column->addWidget(content);
    if (m_options.mobile) {
        // In the site app every section folds; only the details and the client start open.
        auto *toggle = new QToolButton;
        toggle->setObjectName(QStringLiteral("sectionToggle"));
        toggle->setAutoRaise(true);
        toggle->setCheckable(true);
        head->addWidget(toggle);
        // Holds the widget pointers and the title by value, because the connection below keeps a
        // copy after this method has returned.
        const auto showOpen = [toggle, content, title](bool open) {
            content->setVisible(open);
            toggle->setIcon(materialIcon(open ? u"expand_less" : u"expand_more", PortalTheme::bodyText(toggle), 22));
            toggle->setAccessibleName((open ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + title);
        };
        // Decided by the heading's text, so a section whose title is changed in the constructor
        // would start folded unless it is changed here too.
        const bool startsOpen =
            title == QLatin1String("Project Details & Dates") || title == QLatin1String("Client Details");
        toggle->setChecked(startsOpen);
        // Called by hand, as the toggle isn't connected yet and setChecked(false) on an unchecked
        // button emits nothing anyway. Without it a folded section would start open and without an
        // icon.
        showOpen(startsOpen);
        connect(toggle, &QToolButton::toggled, content, showOpen);
    }
    return new PortalPanel(body, insets::panel);
}

QWidget *ProjectFormSheet::identitySection() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    auto *nameHost = new QWidget;
    auto *nameLayout = new QVBoxLayout(nameHost);
    nameLayout->setContentsMargins(insets::flush);
    addField(nameLayout, QStringLiteral("Project Name"), &m_form.name);
    auto *jobHost = new QWidget;
    auto *jobLayout = new QVBoxLayout(jobHost);
    jobLayout->setContentsMargins(insets::flush);
    addField(jobLayout, QStringLiteral("Job Number"), &m_form.jobNumber);
    // Side by side, the name gets two shares of the spare width and the job number one.
    column->addWidget(new ProjectFormResponsiveRow({{nameHost, 2}, {jobHost, 1}}));
    m_authorisedNote =
        roleLabel(QStringLiteral("Calculated automatically from the net LOI and PO values."), QStringLiteral("note"));
    m_authorisedNote->setAlignment(Qt::AlignRight);
    column->addWidget(m_authorisedNote);
    addField(column, QStringLiteral("Site Address"), &m_form.address);

    m_startButton = formDateButton(QString());
    m_handoverButton = formDateButton(QString());
    // The picker runs as a detached coroutine; the button's text changes when the refresh() after
    // a successful pick runs.
    connect(m_startButton, &QPushButton::clicked, this,
            [this] { async::detach(pickStart(), QCoreApplication::instance(), lcProjects); });
    connect(m_handoverButton, &QPushButton::clicked, this,
            [this] { async::detach(pickHandover(), QCoreApplication::instance(), lcProjects); });
    column->addWidget(new ProjectFormResponsiveRow({{m_startButton, 1}, {m_handoverButton, 1}}));

    m_durationSwitch = new QCheckBox(QStringLiteral("Calculate handover from duration"));
    column->addWidget(m_durationSwitch);
    column->addWidget(roleLabel(QStringLiteral("Optional. Dates can be changed later."), QStringLiteral("note")));
    // toggled also fires when refresh() sets the box, for example after a handover date picked by
    // hand has turned the mode off. Without the check that would start a second refresh inside the
    // first.
    connect(m_durationSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing) {
            return;
        }
        m_handoverFromDuration = on;
        updateHandoverFromDuration();
        refresh();
    });
    m_durationRow = new QWidget;
    auto *durationLine = new QHBoxLayout(m_durationRow);
    durationLine->setContentsMargins(insets::flush);
    auto *duration = new QLineEdit;
    duration->setPlaceholderText(QStringLiteral("Duration"));
    duration->setAccessibleName(QStringLiteral("Duration"));
    // Digits only, so a sign or a decimal point can't be typed. An empty field is allowed and
    // leaves the handover date as it is.
    duration->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), duration));
    m_fields.insert(QStringLiteral("Duration"), duration);
    // The duration is not part of m_form and isn't saved; what remains of it is the handover date
    // worked out from it.
    connect(duration, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_duration = text;
        updateHandoverFromDuration();
        refresh();
    });
    m_days = new QPushButton(QStringLiteral("Calendar days"));
    m_weeks = new QPushButton(QStringLiteral("Weeks"));
    // Both buttons are checkable on their own, so a click on the chosen one would switch it off.
    // The refresh() after each click sets the pair from m_durationInWeeks again, which leaves
    // exactly one checked.
    for (QPushButton *unit : {m_days, m_weeks}) {
        unit->setCheckable(true);
        unit->setProperty("variant", QStringLiteral("segment"));
    }
    connect(m_days, &QPushButton::clicked, this, [this] {
        m_durationInWeeks = false;
        updateHandoverFromDuration();
        refresh();
    });
    connect(m_weeks, &QPushButton::clicked, this, [this] {
        m_durationInWeeks = true;
        updateHandoverFromDuration();
        refresh();
    });
    durationLine->addWidget(duration, 1);
    durationLine->addWidget(m_days);
    durationLine->addWidget(m_weeks);
    column->addWidget(m_durationRow);
    return box;
}

QWidget *ProjectFormSheet::clientSection() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    // No bound string: typing goes through clientNameChanged, so that m_form can react to the name
    // as well as store it.
    m_clientName = addField(column, QStringLiteral("Client Company / Name"), nullptr);
    m_clientName->setText(m_form.clientName);
    // The popup shows each client's name over its details; the field takes the name alone.
    m_suggestions = new QStandardItemModel(this);
    m_completer = new QCompleter(m_suggestions, this);
    m_completer->setCompletionRole(suggestionNameRole);
    // The completer shows the model as it stands. The matching is done beforehand by
    // form_rules::clientSuggestions, and a second filter here would hide rows and break the link
    // between popup row and m_offered.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_clientName->setCompleter(m_completer);
    // The arrow at the field's end lists every previous client, whatever has been typed.
    m_previousClients = m_clientName->addAction(
        materialIcon(u"arrow_drop_down", m_clientName->palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    m_previousClients->setObjectName(QStringLiteral("previousClients"));
    m_previousClients->setText(QStringLiteral("Choose from previous clients"));
    m_previousClients->setToolTip(QStringLiteral("Choose from previous clients"));
    m_previousClients->setVisible(false);
    // Puts the full list into the model first and then opens the popup. The next typed character
    // or refresh() brings the filtered list back through updateSuggestions.
    connect(m_previousClients, &QAction::triggered, this, [this] {
        showSuggestions(m_form.knownClients);
        m_clientName->setFocus();
        if (!m_offered.isEmpty()) {
            m_completer->complete();
        }
    });
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) {
                // With nothing filtered, popup row n is entry n of m_offered. The range check also
                // covers an invalid index, whose row is -1.
                if (index.row() >= 0 && index.row() < m_offered.size()) {
                    chooseKnownClient(m_offered.at(index.row()));
                }
            });
    connect(m_clientName, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_form.clientNameChanged(text)) {
            m_clientName->setCursorPosition(m_clientName->text().size());
        }
        // The offers have to be renewed before m_offered is tested, or the popup would be opened
        // on the strength of the previous text.
        updateSuggestions();
        refresh();
        if (!m_offered.isEmpty() && m_clientName->hasFocus()) {
            m_completer->complete();
        }
    });
    m_clientHint = roleLabel(QString(), QStringLiteral("note"));
    column->addWidget(m_clientHint);
    addField(column, QStringLiteral("Client Address"), &m_form.clientAddress);
    auto *contactHost = new QWidget;
    auto *contactLayout = new QVBoxLayout(contactHost);
    contactLayout->setContentsMargins(insets::flush);
    addField(contactLayout, QStringLiteral("Client Contact"), &m_form.clientContactName);
    auto *phoneHost = new QWidget;
    auto *phoneLayout = new QVBoxLayout(phoneHost);
    phoneLayout->setContentsMargins(insets::flush);
    addField(phoneLayout, QStringLiteral("Client Phone"), &m_form.clientPhone);
    column->addWidget(new ProjectFormResponsiveRow({{contactHost, 1}, {phoneHost, 1}}));
    addField(column, QStringLiteral("Client Email"), &m_form.clientEmail);
    return box;
}

QWidget *ProjectFormSheet::backgroundSectionView() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    // Each key is at once label, accessible name and key in setupDetails, so the fields follow the
    // list without further mapping.
    for (const QString &key : form_setup::setupDetailKeys()) {
        if (key == QLatin1String("Notes")) {
            // Notes are multi-line and so not in m_detailFields. refresh() writes them back in a
            // step of its own.
            m_notes = new QPlainTextEdit(m_form.setupDetails.value(key));
            m_notes->setPlaceholderText(key);
            m_notes->setAccessibleName(key);
            // Tab moves on to the next field, as in the line edits, and isn't typed into the
            // notes.
            m_notes->setTabChangesFocus(true);
            // The box may be between three and five lines high, with 16 added for its borders.
            // With a line spacing of 20 that is 76 to 116.
            const int line = m_notes->fontMetrics().lineSpacing();
            m_notes->setMinimumHeight(3 * line + 16);
            m_notes->setMaximumHeight(5 * line + 16);
            // textChanged is also emitted by setPlainText, unlike textEdited on the line edits, so
            // changes made by refresh() have to be told apart by the flag.
            connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
                if (!m_refreshing) {
                    m_form.setupDetails.insert(QStringLiteral("Notes"), m_notes->toPlainText());
                }
            });
            auto *row = new QHBoxLayout;
            row->addWidget(m_notes, 1);
            row->addWidget(new VoiceInputButton(m_notes), 0, Qt::AlignTop);
            column->addLayout(row);
            continue;
        }
        QLineEdit *edit = addField(column, key, nullptr);
        m_detailFields.insert(key, edit);
        connect(edit, &QLineEdit::textEdited, this,
                [this, key](const QString &text) { m_form.setupDetails.insert(key, text); });
    }
    // A lead has a date when the tender is expected; the other stages, and a form without a stage,
    // have the return date. Both are stored in the same field, tenderDate.
    const QString tenderLabel = m_options.creationStage == QStringLiteral("Lead")
                                    ? QStringLiteral("Expected Tender Date")
                                    : QStringLiteral("Tender Return Date");
    // The order tender, follow-up, last contact is shared with refresh() and pickBackgroundDate,
    // which know these dates by position alone. A reordering here has to be made in both.
    const QList<QPair<QString, std::optional<QDate> *>> dates{
        {tenderLabel, &m_form.tenderDate},
        {QStringLiteral("Next Follow-up Date"), &m_form.followUpDate},
        {QStringLiteral("Last Contact Date"), &m_form.lastContactDate}};
    for (const auto &[label, date] : dates) {
        auto *button = new QPushButton;
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setIcon(materialIcon(u"calendar_today", palette().color(QPalette::ButtonText), 18));
        // Keeps the bare label on the button, because its text becomes "label: date" and refresh()
        // needs the label to rebuild it.
        button->setProperty("dateLabel", label);
        TypedInputGuard::markAsField(button);
        m_pipelineDates << button;
        column->addWidget(button);
        // Taken after the append, so it is the position of this button: 0, 1 and 2 in turn. It is
        // captured by value for the click.
        const int index = m_pipelineDates.size() - 1;
        Q_UNUSED(date);
        connect(button, &QPushButton::clicked, this,
                [this, index] { async::detach(pickBackgroundDate(index), QCoreApplication::instance(), lcProjects); });
    }
    return box;
}

// Builds the money, route and defects fields. A pipeline form leaves out the order status with the
// contract value, and the project status with the defects period. refresh() tests one pointer of
// each pair, m_orderReceived and m_status, and takes the other to exist with it, so the pairs must
// be created together.
QWidget *ProjectFormSheet::commercialSection() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    if (!m_options.pipeline()) {
        m_orderReceived = orderReceivedPicker(m_form.orderReceivedStatus, [this](const QString &status) {
            async::detach(pickOrderReceived(status), QCoreApplication::instance(), lcProjects);
        });
        auto *contractHost = new QWidget;
        auto *contractLayout = new QVBoxLayout(contractHost);
        contractLayout->setContentsMargins(insets::flush);
        contractLayout->setSpacing(space::hairline);
        m_contractLabel = roleLabel(QString(), QStringLiteral("caption"), false);
        contractLayout->addWidget(m_contractLabel);
        m_contract = new QLineEdit(m_form.contractValue);
        m_contract->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Accepts a pasted "£1,500.00" or "GBP 1500" as well as bare digits. The text is kept as
        // it is and turned into a number when it is needed.
        m_contract->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\-£ GBP]*")), m_contract));
        // No refresh is needed, as nothing else on the form is drawn from the contract value.
        connect(m_contract, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.contractValue = text; });
        auto *moneyRow = new QHBoxLayout;
        moneyRow->addWidget(roleLabel(QStringLiteral("£ "), QStringLiteral("muted"), false));
        moneyRow->addWidget(m_contract, 1);
        contractLayout->addLayout(moneyRow);
        column->addWidget(new ProjectFormResponsiveRow({{m_orderReceived, 1}, {contractHost, 1}}));
    }
    m_defaultLoading = new QProgressBar;
    // A range from 0 to 0 makes the bar a busy indicator, since the length of the read isn't
    // known.
    m_defaultLoading->setRange(0, 0);
    m_defaultLoading->setTextVisible(false);
    m_defaultLoading->setMaximumHeight(4);
    column->addWidget(m_defaultLoading);
    // The button's text is the error itself, set in refresh(). It is visible while the company
    // default couldn't be read, and a click tries again.
    m_retryDefault = new PellorinButton(PellorinButton::Kind::text, QString(), QStringLiteral("refresh"));
    connect(m_retryDefault, &QPushButton::clicked, this,
            [this] { async::detach(loadProcurementDefault(), QCoreApplication::instance(), lcProjects); });
    column->addWidget(m_retryDefault, 0, Qt::AlignLeft);

    // The callbacks change m_form and call refresh(), which hands the new values back to this
    // section through setValues. The values given here are those m_form was opened with.
    m_routeFields = new ProcurementRouteFields(
        m_form.procurementRoute, m_form.contractorDesign,
        [this](ProcurementRoute route) {
            m_form.chooseRoute(route);
            refresh();
        },
        [this](bool on) {
            if (!m_refreshing) {
                m_form.contractorDesign = on;
                refresh();
            }
        });
    column->addWidget(m_routeFields);

    if (!m_options.pipeline()) {
        // The picker only reports; pickStatus changes m_form and the refresh() there updates the
        // picker's text.
        m_status = projectStatusPicker(m_form.status, [this](ProjectStatus status) { pickStatus(status); });
        m_defectsPeriod =
            defectsPeriodPicker(form_setup::parsePositiveInt(m_form.defectsLiabilityMonths),
                                m_form.customDefectsPeriodSelected, [this](int choice) { pickDefectsPeriod(choice); });
        column->addWidget(new ProjectFormResponsiveRow({{m_status, 1}, {m_defectsPeriod, 1}}));
    }
    // Visible while the custom period is selected. The months field also carries the listed
    // periods: choosing 6 writes "6" into the same form value, with the row hidden.
    m_customRow = new QWidget;
    auto *customLayout = new QHBoxLayout(m_customRow);
    customLayout->setContentsMargins(insets::flush);
    auto *months = new QLineEdit(m_form.defectsLiabilityMonths);
    months->setPlaceholderText(QStringLiteral("Custom defects / retention period"));
    months->setAccessibleName(QStringLiteral("Custom defects / retention period"));
    m_fields.insert(QStringLiteral("Custom defects / retention period"), months);
    // Goes through m_form and not straight into the string, because other values on the form can
    // depend on the months.
    connect(months, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.defectsMonthsChanged(text);
        refresh();
    });
    customLayout->addWidget(months, 1);
    customLayout->addWidget(roleLabel(QStringLiteral("months"), QStringLiteral("muted"), false));
    column->addWidget(m_customRow);

    auto *retentionHost = new QWidget;
    auto *retentionLayout = new QHBoxLayout(retentionHost);
    retentionLayout->setContentsMargins(insets::flush);
    m_retention = new QLineEdit(m_form.retentionPercentage);
    m_retention->setPlaceholderText(QStringLiteral("Retention held"));
    m_retention->setAccessibleName(QStringLiteral("Retention held"));
    m_fields.insert(QStringLiteral("Retention held"), m_retention);
    // Refreshed on each keystroke, because the defects summary shows the percentage too.
    connect(m_retention, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_form.retentionPercentage = text;
        refresh();
    });
    retentionLayout->addWidget(m_retention, 1);
    retentionLayout->addWidget(roleLabel(QStringLiteral("%"), QStringLiteral("muted"), false));
    m_preview = new RetentionReleasePreview;
    column->addWidget(new ProjectFormResponsiveRow({{retentionHost, 1}, {m_preview, 1}}));

    // Holds what is shown while the project is in its defects period; refresh() hides it for other
    // statuses and on a pipeline form.
    m_defectsBlock = new QWidget;
    auto *defects = new QVBoxLayout(m_defectsBlock);
    defects->setContentsMargins(insets::flush);
    defects->setSpacing(space::related);
    m_summary = new DefectsPeriodSummaryView;
    defects->addWidget(m_summary);
    m_defectsStartButton = formDateButton(QString());
    m_defectsEndButton = formDateButton(QString());
    m_inspectionButton = formDateButton(QString());
    connect(m_defectsStartButton, &QPushButton::clicked, this,
            [this] { async::detach(pickDefectsStart(), QCoreApplication::instance(), lcProjects); });
    connect(m_defectsEndButton, &QPushButton::clicked, this,
            [this] { async::detach(pickDefectsEnd(), QCoreApplication::instance(), lcProjects); });
    connect(m_inspectionButton, &QPushButton::clicked, this,
            [this] { async::detach(pickDefectsInspection(), QCoreApplication::instance(), lcProjects); });
    defects->addWidget(m_defectsStartButton);
    defects->addWidget(new ProjectFormResponsiveRow({{m_defectsEndButton, 1}, {m_inspectionButton, 1}}));
    column->addWidget(m_defectsBlock);
    return box;
}

QWidget *ProjectFormSheet::weatherSection() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    // Each row pairs a label and a unit with the m_form string it edits. refresh() finds these
    // fields by the same labels, so a change of wording has to be made there too.
    const QList<std::tuple<QString, QString, QString *, QString>> rows{
        {QStringLiteral("Inclement weather rainfall threshold"), QStringLiteral("mm"),
         &m_form.inclementWeatherRainfallThreshold,
         QStringLiteral("Used by reports to flag rainfall as inclement weather. Defaults to 3mm if left unchanged.")},
        {QStringLiteral("Wind safety review threshold"), QStringLiteral("mph"), &m_form.windSafetyReviewThreshold,
         QStringLiteral("Defaults to 23mph, the HSE level at which wind can affect a person’s balance. Set the project "
                        "value to the lower limit required by the risk assessment, scaffold or equipment manufacturer. "
                        "This is a review warning, not permission to work.")},
        {QStringLiteral("Cold-weather review threshold"), QStringLiteral("°C"), &m_form.coldWeatherReviewThreshold,
         QStringLiteral("Defaults to 3°C. Reports flag days at or below this temperature, or reporting frost, ice or "
                        "snow, for review. NHBC guidance also depends on whether temperature is rising or falling and "
                        "the materials and protection used.")}};
    for (const auto &[label, suffix, bound, note] : rows) {
        auto *line = new QHBoxLayout;
        auto *edit = new QLineEdit(*bound);
        edit->setPlaceholderText(label);
        edit->setAccessibleName(label);
        m_fields.insert(label, edit);
        // The address of the m_form string is what the handler keeps. The list of rows is gone
        // when this method returns, but the string lives as long as the form.
        QString *target = bound;
        connect(edit, &QLineEdit::textEdited, this, [target](const QString &text) { *target = text; });
        line->addWidget(edit, 1);
        line->addWidget(roleLabel(suffix, QStringLiteral("muted"), false));
        column->addLayout(line);
        column->addWidget(roleLabel(note, QStringLiteral("note")));
    }
    return box;
}

// Brings the widgets in line with m_form and the form's own flags. Handlers call it after changing
// a value, and it can run at any time, also while the user is typing. It doesn't change m_form,
// and m_refreshing is up from start to end so that handlers on signals like toggled and
// textChanged do nothing.
void ProjectFormSheet::refresh() {
    m_refreshing = true;
    const auto setText = [](QLineEdit *edit, const QString &text) {
        // Equal text is left alone, because setText moves the cursor to the end and clears the
        // undo history, which would disturb typing in the middle of a word. The null check covers
        // fields that this kind of form doesn't build.
        if (edit && edit->text() != text) {
            edit->setText(text);
        }
    };
    setText(m_fields.value(QStringLiteral("Project Name")), m_form.name);
    setText(m_fields.value(QStringLiteral("Job Number")), m_form.jobNumber);
    setText(m_fields.value(QStringLiteral("Site Address")), m_form.address);
    setText(m_clientName, m_form.clientName);
    setText(m_fields.value(QStringLiteral("Client Address")), m_form.clientAddress);
    setText(m_fields.value(QStringLiteral("Client Contact")), m_form.clientContactName);
    setText(m_fields.value(QStringLiteral("Client Phone")), m_form.clientPhone);
    setText(m_fields.value(QStringLiteral("Client Email")), m_form.clientEmail);
    setText(m_fields.value(QStringLiteral("Custom defects / retention period")), m_form.defectsLiabilityMonths);
    setText(m_retention, m_form.retentionPercentage);
    setText(m_contract, m_form.contractValue);
    setText(m_fields.value(QStringLiteral("Inclement weather rainfall threshold")),
            m_form.inclementWeatherRainfallThreshold);
    setText(m_fields.value(QStringLiteral("Wind safety review threshold")), m_form.windSafetyReviewThreshold);
    setText(m_fields.value(QStringLiteral("Cold-weather review threshold")), m_form.coldWeatherReviewThreshold);
    bool anyBackground = false;
    for (auto it = m_detailFields.cbegin(); it != m_detailFields.cend(); ++it) {
        setText(it.value(), m_form.setupDetails.value(it.key()));
    }
    // Looks at the stored details, Notes included, and not at the widgets. Text of spaces alone
    // doesn't count.
    for (const QString &text : std::as_const(m_form.setupDetails)) {
        anyBackground = anyBackground || !text.trimmed().isEmpty();
    }
    if (m_notes && m_notes->toPlainText() != m_form.setupDetails.value(QStringLiteral("Notes"))) {
        m_notes->setPlainText(m_form.setupDetails.value(QStringLiteral("Notes")));
    }
    // On the desktop the panel appears once some detail holds text. The three dates in it don't
    // make it appear by themselves.
    m_background->setVisible(m_options.mobile || anyBackground);

    // One amount above 0 is enough. From then on the contract sum is the total of the two amounts,
    // so its field is locked further down and the note under the name says where it comes from.
    const bool authorised = (m_form.letterOfIntentValue && *m_form.letterOfIntentValue > 0) ||
                            (m_form.purchaseOrderValue && *m_form.purchaseOrderValue > 0);
    m_authorisedNote->setVisible(authorised);
    m_startButton->setText(m_form.startDate ? form_rules::dateLabel(*m_form.startDate)
                                            : QStringLiteral("Select Start Date"));
    m_handoverButton->setText(m_form.proposedHandoverDate ? form_rules::dateLabel(*m_form.proposedHandoverDate)
                                                          : QStringLiteral("Select Handover Date"));
    m_durationSwitch->setChecked(m_handoverFromDuration);
    m_durationRow->setVisible(m_handoverFromDuration);
    m_weeks->setChecked(m_durationInWeeks);
    m_days->setChecked(!m_durationInWeeks);

    m_previousClients->setVisible(!m_options.mobile && !m_form.knownClients.isEmpty());
    if (m_form.knownClients.isEmpty()) {
        m_clientHint->hide();
    } else {
        m_clientHint->show();
        m_clientHint->setText(
            m_form.lastAppliedClientKey
                ? QStringLiteral("Saved client details added. You can amend any field for this project.")
                : QStringLiteral("Start typing or select a previous client to reuse its saved details."));
    }
    // Comes after the client name has been written, because the matching reads the text from the
    // field and not from m_form.
    updateSuggestions();

    const QStringList dateLabels{m_pipelineDates.value(0) ? m_pipelineDates[0]->property("dateLabel").toString()
                                                          : QString(),
                                 QStringLiteral("Next Follow-up Date"), QStringLiteral("Last Contact Date")};
    // Same order as the buttons in m_pipelineDates and as the labels above; the loop joins the
    // three by position.
    const QList<std::optional<QDate>> dates{m_form.tenderDate, m_form.followUpDate, m_form.lastContactDate};
    for (int i = 0; i < m_pipelineDates.size(); ++i) {
        m_pipelineDates[i]->setText(pipelineDateLabel(dateLabels.at(i), dates.at(i)));
        m_pipelineDates[i]->setEnabled(!m_saving);
    }

    if (m_orderReceived) {
        // The stored status goes through the same rule as when the picker was built, so it matches
        // one of the three entries.
        m_orderReceived->setCurrent(form_rules::shownOrderReceivedStatus(m_form.orderReceivedStatus));
        m_contractLabel->setText(authorised ? QStringLiteral("Current Authorised Contract Sum")
                                            : QStringLiteral("Anticipated Contract / Tender Value"));
        m_contract->setPlaceholderText(m_contractLabel->text());
        m_contract->setReadOnly(authorised);
        m_contract->setEnabled(!authorised);
    }
    m_defaultLoading->setVisible(m_form.procurementDefaultLoading);
    m_retryDefault->setVisible(m_form.procurementDefaultError.has_value());
    m_retryDefault->setText(m_form.procurementDefaultError.value_or(QString()));
    // setValues blocks the section's signals and calls none of its callbacks, so this can't lead
    // back into refresh().
    m_routeFields->setValues(m_form.procurementRoute, m_form.contractorDesign);
    const std::optional<int> months = form_setup::parsePositiveInt(m_form.defectsLiabilityMonths);
    if (m_status) {
        m_status->setCurrent(int(m_form.status));
        m_defectsPeriod->setCurrent(form_rules::defectsPeriodChoice(months, m_form.customDefectsPeriodSelected));
    }
    // Depends on the flag and not on the number, so typing 6 into the custom field doesn't make
    // the row disappear under the user's hands.
    m_customRow->setVisible(m_form.customDefectsPeriodSelected);
    // A defects start date counts as the actual handover here. Without one the preview is told
    // that its basis is not an actual handover.
    m_preview->showValues(m_form.defectsReleaseBasisDate(), m_form.defectsEndDate, m_form.defectsStartDate.has_value(),
                          months.has_value());
    // A pipeline form has no status picker and so no defects block, whatever status it was opened
    // with.
    const bool inDefects = m_form.status == ProjectStatus::defectsPeriod && !m_options.pipeline();
    m_defectsBlock->setVisible(inDefects);
    m_summary->showValues(m_form.defectsStartDate, m_form.defectsEndDate, m_form.defectsInspectionDate,
                          form_rules::parsePercentage(m_form.retentionPercentage));
    m_defectsStartButton->setText(m_form.defectsStartDate ? QStringLiteral("Defects start: ") +
                                                                form_rules::dateLabel(*m_form.defectsStartDate)
                                                          : QStringLiteral("Defects start date"));
    m_defectsEndButton->setText(m_form.defectsEndDate
                                    ? QStringLiteral("Defects end: ") + form_rules::dateLabel(*m_form.defectsEndDate)
                                    : QStringLiteral("Defects end date"));
    m_inspectionButton->setText(m_form.defectsInspectionDate ? QStringLiteral("Inspection: ") +
                                                                   form_rules::dateLabel(*m_form.defectsInspectionDate)
                                                             : QStringLiteral("Inspection date"));
    // While a save runs, Save, Cancel, the close button and the background dates are disabled.
    // reject() and pick() test m_saving themselves, which covers Escape and the other date
    // buttons.
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? (m_options.mobile ? QStringLiteral("Saving…") : QStringLiteral("Saving..."))
                             : QStringLiteral("Save Project"));
    if (m_cancel) {
        m_cancel->setEnabled(!m_saving);
    }
    m_closeTool->setEnabled(!m_saving);
    // Lowered last: a signal from any setter above must still find the flag up.
    m_refreshing = false;
}

QString ProjectFormSheet::pipelineDateLabel(const QString &label, const std::optional<QDate> &date) const {
    return label + QStringLiteral(": ") + (date ? formatDateMedium(*date) : QStringLiteral("Select date"));
}

void ProjectFormSheet::updateSuggestions() {
    showSuggestions(m_form.knownClients.isEmpty()
                        ? QList<ProjectClientProfile>()
                        : form_rules::clientSuggestions(m_form.knownClients, m_clientName->text()));
}

// Replaces the offered clients and rebuilds the model only if the visible texts differ, because
// clearing it would reset an open popup on each refresh. m_offered is replaced before that test,
// so a chosen row gives the latest profile even when the texts are unchanged.
void ProjectFormSheet::showSuggestions(QList<ProjectClientProfile> offered) {
    m_offered = std::move(offered);
    QStringList shown;
    for (const ProjectClientProfile &client : std::as_const(m_offered)) {
        const QString details = form_rules::clientSuggestionDetails(client);
        shown << (details.isEmpty() ? client.name : client.name + u'\n' + details);
    }
    if (suggestionTexts() == shown) {
        return;
    }
    m_suggestions->clear();
    for (qsizetype i = 0; i < m_offered.size(); ++i) {
        // Rows are added in the order of m_offered; the activated handler relies on row and
        // position being equal.
        auto *item = new QStandardItem(shown.at(i));
        item->setData(m_offered.at(i).name, suggestionNameRole);
        item->setEditable(false);
        m_suggestions->appendRow(item);
    }
}

QStringList ProjectFormSheet::suggestionNames() const {
    QStringList names;
    for (int row = 0; row < m_suggestions->rowCount(); ++row) {
        names << m_suggestions->item(row)->data(suggestionNameRole).toString();
    }
    return names;
}

QStringList ProjectFormSheet::suggestionTexts() const {
    QStringList texts;
    for (int row = 0; row < m_suggestions->rowCount(); ++row) {
        texts << m_suggestions->item(row)->text();
    }
    return texts;
}

// Copies the client's details into m_form and lets refresh() carry them to the fields. The cursor
// goes to the end, so typing continues after the inserted name.
void ProjectFormSheet::chooseKnownClient(const ProjectClientProfile &client) {
    m_form.applyKnownClient(client);
    refresh();
    m_clientName->setCursorPosition(m_clientName->text().size());
}

// Uses the label's own hidden flag, so a message counts even while the form itself isn't on
// screen.
QString ProjectFormSheet::messageText() const { return m_message->isHidden() ? QString() : m_message->text(); }

// Shows a message on the form and announces it as well. An empty text clears the line and is not
// announced; save() uses this to remove the message of the previous attempt.
void ProjectFormSheet::say(const QString &message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    if (!message.isEmpty() && m_services.announce) {
        m_services.announce(message);
    }
}

void ProjectFormSheet::setSaving(bool saving) {
    m_saving = saving;
    refresh();
}

// QDialog sends Escape and the window's close button through reject(), so refusing it here keeps
// the form open until a running save has answered.
void ProjectFormSheet::reject() {
    if (!m_saving) {
        QDialog::reject();
    }
}

// Asks for one date within the limits. None stands for a cancelled picker, a missing one, a
// running save and a form destroyed during the wait. Callers therefore must return on none before
// they touch a member.
QCoro::Task<std::optional<QDate>> ProjectFormSheet::pick(QDate initial, QDate first, QDate last) {
    if (!m_services.pickDate || m_saving) {
        co_return std::nullopt;
    }
    QPointer<ProjectFormSheet> self(this);
    // A copy in the coroutine's frame: the function object has to outlive the wait, and the one in
    // m_services goes with the form.
    auto picker = m_services.pickDate;
    const std::optional<QDate> picked = co_await picker(this, initial, first, last);
    // A form closed meanwhile takes nothing: its callers stop at "none".
    co_return self ? picked : std::nullopt;
}

// Reads the company's default route for a new project; an edited one keeps its own and skips the
// read. It runs once from the constructor and again from the retry button. Until it has succeeded,
// save() reports the default as pending to the check, whether it is still loading or has failed.
QCoro::Task<> ProjectFormSheet::loadProcurementDefault() {
    if (m_form.editing()) {
        m_form.procurementDefaultNotNeeded();
        refresh();
        co_return;
    }
    m_form.procurementDefaultStarted();
    // Clears the error of an earlier try, so the retry button gives way to the busy bar.
    m_form.procurementDefaultError.reset();
    refresh();
    QPointer<ProjectFormSheet> self(this);
    // Copies for the wait, since the form and its members may be gone before the read ends.
    const ProjectFormSources sources = m_services.sources;
    const QString given = m_options.workspaceId.value_or(QString());
    std::optional<CompanyProcurementMode> mode;
    try {
        mode = co_await loadProjectFormProcurementMode(sources, given);
    } catch (const std::exception &error) {
        qCWarning(lcProjects) << "company procurement default not read:" << error.what();
    }
    if (!self) {
        co_return;
    }
    // An exception leaves mode empty, and so does a read that finds nothing. Both end in the
    // failed state, which offers the retry.
    if (mode) {
        m_form.procurementDefaultLoaded(*mode);
    } else {
        m_form.procurementDefaultFailedToLoad();
    }
    refresh();
}

// Starts the picker at the present start date, or today. A new start moves the handover date as
// well when it is being worked out from a duration.
QCoro::Task<> ProjectFormSheet::pickStart() {
    const QDate initial = m_form.startDate.value_or(QDate::currentDate());
    const std::optional<QDate> picked = co_await pick(initial, kFirstProgrammeDay, kLastProgrammeDay);
    // None also covers a destroyed form, so no member may be used before this return.
    if (!picked) {
        co_return;
    }
    m_form.startDate = picked;
    updateHandoverFromDuration();
    refresh();
}

QCoro::Task<> ProjectFormSheet::pickHandover() {
    const QDate initial = m_form.proposedHandoverDate.value_or(m_form.startDate.value_or(QDate::currentDate()));
    const std::optional<QDate> picked = co_await pick(initial, kFirstProgrammeDay, kLastProgrammeDay);
    if (!picked) {
        co_return;
    }
    // A date chosen by hand ends the duration mode. Otherwise the next change of start or duration
    // would overwrite it.
    m_handoverFromDuration = false;
    m_form.proposedHandoverDate = picked;
    // In the defects period the handover date also fills an empty defects start. A start that is
    // already set is left alone.
    if (m_form.status == ProjectStatus::defectsPeriod && !m_form.defectsStartDate) {
        m_form.defectsStartDate = picked;
        recalculateDefectsDates();
    }
    refresh();
}

// The picker opens at the first of these that is set: the defects start, the handover date, today.
// A new start makes the dates that depend on it be worked out again.
QCoro::Task<> ProjectFormSheet::pickDefectsStart() {
    const QDate initial = m_form.defectsStartDate.value_or(m_form.proposedHandoverDate.value_or(QDate::currentDate()));
    const std::optional<QDate> picked = co_await pick(initial, kFirstProgrammeDay, kLastDefectsDay);
    if (!picked) {
        co_return;
    }
    m_form.defectsStartDate = picked;
    recalculateDefectsDates();
    refresh();
}

// Opens at the present end, else at the defects start, else today. Here only the end is changed;
// the inspection date is not moved with it.
QCoro::Task<> ProjectFormSheet::pickDefectsEnd() {
    const QDate initial = m_form.defectsEndDate.value_or(m_form.defectsStartDate.value_or(QDate::currentDate()));
    const std::optional<QDate> picked = co_await pick(initial, kFirstProgrammeDay, kLastDefectsDay);
    if (picked) {
        m_form.defectsEndDate = picked;
        refresh();
    }
}

QCoro::Task<> ProjectFormSheet::pickDefectsInspection() {
    const QDate initial = m_form.defectsInspectionDate.value_or(m_form.defectsEndDate.value_or(QDate::currentDate()));
    const std::optional<QDate> picked = co_await pick(initial, kFirstProgrammeDay, kLastDefectsDay);
    if (picked) {
        m_form.defectsInspectionDate = picked;
        refresh();
    }
}

// The index is the button's position in m_pipelineDates. The pointers lead into m_form and are
// read before the wait; after it they are used only with a picked date, which pick() gives only
// while the form still exists.
QCoro::Task<> ProjectFormSheet::pickBackgroundDate(int index) {
    std::optional<QDate> *const dates[] = {&m_form.tenderDate, &m_form.followUpDate, &m_form.lastContactDate};
    if (index < 0 || index > 2) {
        co_return;
    }
    const QDate initial = dates[index]->value_or(QDate::currentDate());
    const std::optional<QDate> picked = co_await pick(initial, kFirstProgrammeDay, kLastBackgroundDay);
    if (picked) {
        *dates[index] = picked;
        refresh();
    }
}

// Sets a new order status, asking for the amount that goes with it. The amounts stay in locals
// until the end, so a cancelled dialog leaves status and amounts as they were. "Awaiting PO"
// matches neither branch: it asks nothing and keeps the amounts. The status is taken by value, as
// a reference could dangle after the wait.
QCoro::Task<> ProjectFormSheet::pickOrderReceived(QString status) {
    QPointer<ProjectFormSheet> self(this);
    std::optional<double> letter = m_form.letterOfIntentValue;
    std::optional<double> order = m_form.purchaseOrderValue;
    if (status == QLatin1String(form_setup::loiReceived)) {
        // Keeps the tender sum before the authorised total replaces it in the contract field, and
        // only the first time. With 90000 in the field and a letter of 10000, the field becomes
        // 10000 and the original stays 90000.
        if (!m_form.originalTenderSum) {
            m_form.originalTenderSum = form_rules::parseMoney(m_form.contractValue);
        }
        auto request = m_services.requestValue;
        const std::optional<double> entered = co_await request(this, false, letter, std::nullopt);
        if (!self || !entered) {
            co_return;
        }
        letter = entered;
    }
    if (status == QLatin1String(form_setup::poReceived)) {
        if (!m_form.originalTenderSum) {
            m_form.originalTenderSum = form_rules::parseMoney(m_form.contractValue);
        }
        auto request = m_services.requestValue;
        // The letter's value goes along so that the dialog can ask for the order's amount without
        // it.
        const std::optional<double> entered = co_await request(this, true, order, letter);
        if (!self || !entered) {
            co_return;
        }
        order = entered;
    }
    m_form.orderReceivedStatus = status;
    m_form.letterOfIntentValue = letter;
    m_form.purchaseOrderValue = order;
    // Needs both amounts in m_form already. A letter of 10000 followed by an order of 40000 gives
    // a contract value of 50000.
    updateContractFromAuthorisation();
    refresh();
}

// Entering the defects period fills in a missing start date and length, so the block that now
// appears isn't empty. Leaving it clears nothing.
void ProjectFormSheet::pickStatus(ProjectStatus status) {
    m_form.status = status;
    if (status == ProjectStatus::defectsPeriod) {
        ensureDefectsDefaults();
    }
    refresh();
}

// Takes the picker's value: -1 for no period, 0 for custom, otherwise the months. -1 clears the
// three dates as well as the months; 0 empties the months and opens the custom field; 6 stores
// "6".
void ProjectFormSheet::pickDefectsPeriod(int choice) {
    m_form.customDefectsPeriodSelected = choice == 0;
    if (choice == -1) {
        m_form.defectsStartDate.reset();
        m_form.defectsEndDate.reset();
        m_form.defectsInspectionDate.reset();
    }
    m_form.defectsMonthsChanged(choice < 1 ? QString() : QString::number(choice));
    refresh();
}

// Works out the handover date from start and duration. If the mode is off, or either value is
// missing, the present date stays, so emptying the duration field doesn't erase the handover.
void ProjectFormSheet::updateHandoverFromDuration() {
    const std::optional<int> duration = form_rules::parseDuration(m_duration);
    if (!m_handoverFromDuration || !m_form.startDate || !duration) {
        return;
    }
    m_form.proposedHandoverDate = calculateProjectHandover(*m_form.startDate, *duration, m_durationInWeeks);
}

// Hands m_form the months it already has, so that it goes through the same steps as after an edit
// of the months, now with the changed start date.
void ProjectFormSheet::recalculateDefectsDates() { m_form.defectsMonthsChanged(m_form.defectsLiabilityMonths); }

// Fills gaps and overwrites nothing that is set: the start becomes the handover date or today, the
// months 12. The recalculation comes last, because it needs both.
void ProjectFormSheet::ensureDefectsDefaults() {
    if (!m_form.defectsStartDate) {
        m_form.defectsStartDate = m_form.proposedHandoverDate.value_or(QDate::currentDate());
    }
    if (m_form.defectsLiabilityMonths.trimmed().isEmpty()) {
        m_form.defectsLiabilityMonths = QStringLiteral("12");
    }
    recalculateDefectsDates();
}

void ProjectFormSheet::updateContractFromAuthorisation() {
    const double total = m_form.letterOfIntentValue.value_or(0) + m_form.purchaseOrderValue.value_or(0);
    // Without an authorised amount the typed contract value is kept and not replaced by 0.
    if (total > 0) {
        m_form.contractValue = form_setup::numberText(total);
    }
}

// Collects the settings stored beside the project. The details are listed in the order of
// setupDetailKeys, with an empty text for a key that has no entry; thresholds go over as typed
// text and are read in form_rules.
ProjectContractSettings ProjectFormSheet::contractSettings() const {
    form_rules::ContractSettingsFields fields;
    for (const QString &key : form_setup::setupDetailKeys()) {
        fields.setupDetails << qMakePair(key, m_form.setupDetails.value(key));
    }
    fields.tenderDate = m_form.tenderDate;
    fields.followUpDate = m_form.followUpDate;
    fields.lastContactDate = m_form.lastContactDate;
    fields.rainfall = m_form.inclementWeatherRainfallThreshold;
    fields.wind = m_form.windSafetyReviewThreshold;
    fields.cold = m_form.coldWeatherReviewThreshold;
    return form_rules::contractSettingsFor(fields);
}

// Turns the form into a project record. The status comes as an argument because the stored one can
// differ from the one picked. Blank optional texts become none, and numbers that can't be read go
// through the parsing rules.
Project ProjectFormSheet::projectValues(const QString &workspaceId, ProjectStatus stored) const {
    const auto sums = form_rules::savedContractSums(m_form.contractValue, m_form.letterOfIntentValue,
                                                    m_form.purchaseOrderValue, m_form.originalTenderSum);
    Project values;
    values.workspaceId = workspaceId;
    values.projectName = m_form.name.trimmed();
    values.jobNumber = formOptionalText(m_form.jobNumber);
    values.clientName = formOptionalText(m_form.clientName);
    values.clientContactName = formOptionalText(m_form.clientContactName);
    values.clientPhone = formOptionalText(m_form.clientPhone);
    values.clientEmail = formOptionalText(m_form.clientEmail);
    values.clientAddress = formOptionalText(m_form.clientAddress);
    // Trimmed before the blank test, so the stored address has no outer spaces; the client texts
    // above keep theirs.
    values.siteAddress = formOptionalText(m_form.address.trimmed());
    values.status = stored;
    values.projectStartDate = m_form.startDate;
    values.proposedHandoverDate = m_form.proposedHandoverDate;
    values.defectsStartDate = m_form.defectsStartDate;
    values.defectsEndDate = m_form.defectsEndDate;
    values.defectsInspectionDate = m_form.defectsInspectionDate;
    values.defectsLiabilityMonths = form_setup::parsePositiveInt(m_form.defectsLiabilityMonths);
    values.retentionPercentage = form_rules::parsePercentage(m_form.retentionPercentage);
    values.contractValue = sums.contractValue;
    values.originalTenderSum = sums.originalTenderSum;
    values.purchaseOrderValue = m_form.purchaseOrderValue;
    values.letterOfIntentValue = m_form.letterOfIntentValue;
    // The order status text, such as "PO Received", is what this field carries.
    values.purchaseOrderReference = m_form.orderReceivedStatus;
    values.procurementRoute = m_form.procurementRoute;
    values.contractorDesign = m_form.contractorDesign;
    return values;
}

// Checks the form and passes it on to one of the two saves. A refusal is shown on the form before
// anything is written.
QCoro::Task<> ProjectFormSheet::save() {
    if (m_saving) {
        co_return;
    }
    QPointer<ProjectFormSheet> self(this);
    say(QString());
    form_rules::SaveCheck check;
    check.mobile = m_options.mobile;
    // On mobile the signed-in member must be active, a company admin or a manager, and belong to
    // the workspace the form was opened for. A failed read leaves no member, which counts as not
    // allowed.
    if (m_options.mobile) {
        std::optional<WorkspaceMember> member;
        try {
            // Copied because the function may be a lambda coroutine that reads its captures from
            // the function object during the wait; the copy lives in this frame even if the form
            // goes.
            auto read = m_services.currentMember;
            member = co_await read();
        } catch (const std::exception &error) {
            qCWarning(lcProjects) << "signed-in member not read:" << error.what();
        }
        if (!self) {
            co_return;
        }
        check.memberMayAdd =
            member && member->isActive() &&
            (member->companyRole == CompanyRole::companyAdmin || member->companyRole == CompanyRole::manager) &&
            member->workspaceId == m_options.workspaceId.value_or(QString());
    }
    // A failed read blocks saving like one still running, so a project can't be stored with a
    // route that was never settled.
    check.procurementDefaultPending = m_form.procurementDefaultLoading || m_form.procurementDefaultError.has_value();
    check.projectName = m_form.name;
    check.startDate = m_form.startDate;
    check.handoverDate = m_form.proposedHandoverDate;
    check.pipeline = m_options.pipeline();
    check.status = m_form.status;
    check.defectsMonths = form_setup::parsePositiveInt(m_form.defectsLiabilityMonths);
    if (const auto refusal = form_rules::refusalBeforeSaving(check)) {
        say(*refusal);
        co_return;
    }
    if (m_options.pipeline()) {
        co_await savePipeline();
    } else {
        co_await saveDelivery();
    }
}

// Writes a delivery project and then its contract settings, and closes the form on success. What
// the writes need is copied into locals first. After the project call no member is touched until
// the form has been checked, so the settings are still written if the form closes in between.
QCoro::Task<> ProjectFormSheet::saveDelivery() {
    QPointer<ProjectFormSheet> self(this);
    // The defects dates are brought up to date before anything is read for the save. In the
    // defects period missing ones are filled in first.
    if (m_form.status == ProjectStatus::defectsPeriod) {
        ensureDefectsDefaults();
    } else {
        recalculateDefectsDates();
    }
    setSaving(true);
    const ProjectStatus picked = m_form.status;
    // The stored status may be moved to fit the start date, while the picked one is kept for the
    // message at the end.
    const ProjectStatus stored = projectstatus::alignedToStartDate(picked, m_form.startDate, std::nullopt);
    const ProjectContractSettings settings = contractSettings();
    const std::shared_ptr<ProjectsRepository> repository = m_services.projects;
    auto saveSettings = m_services.saveContractSettings;
    std::optional<QString> failure;
    try {
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        QString projectId;
        if (!m_form.editing()) {
            const ProjectFormSources sources = m_services.sources;
            const QString given = m_options.workspaceId.value_or(QString());
            const std::optional<QString> workspaceId = co_await resolveProjectFormWorkspaceId(sources, given);
            if (!workspaceId) {
                // Thrown into the same catch as a failed write, so one place turns errors into the
                // message on the form.
                throw NoActiveWorkspaceError();
            }
            // Nothing has been written yet, and projectValues below reads members, so a closed
            // form ends the save here.
            if (!self) {
                co_return;
            }
            // Carries the id made when the form was opened. A second try after a timeout or an
            // error sends the same id, not a new one.
            const ProjectDraft draft{m_requestId, projectValues(*workspaceId, stored)};
            auto create = repository->createProject(draft);
            const Project created = co_await async::withTimeout(std::move(create), kDeliveryLimit,
                                                                QStringLiteral("Saving the project timed out."));
            projectId = created.id;
        } else {
            // An edited project stays in its own workspace, whatever workspace the form's options
            // name.
            const Project values = projectValues(m_form.project->workspaceId.value_or(QString()), stored);
            ProjectUpdate update;
            update.procurementRoute = values.procurementRoute;
            update.contractorDesign = values.contractorDesign;
            // The texts are sent as typed and not through projectValues, which would make blanks
            // into none. An emptied field thus reaches the update as an empty text.
            update.projectName = m_form.name;
            update.jobNumber = m_form.jobNumber;
            update.clientName = m_form.clientName;
            update.clientContactName = m_form.clientContactName;
            update.clientPhone = m_form.clientPhone;
            update.clientEmail = m_form.clientEmail;
            update.clientAddress = m_form.clientAddress;
            update.siteAddress = m_form.address;
            update.status = stored;
            update.projectStartDate = values.projectStartDate;
            update.proposedHandoverDate = values.proposedHandoverDate;
            update.defectsStartDate = values.defectsStartDate;
            update.defectsEndDate = values.defectsEndDate;
            update.defectsInspectionDate = values.defectsInspectionDate;
            update.defectsLiabilityMonths = values.defectsLiabilityMonths;
            // An absent number of months is also flagged, so removing the period is an explicit
            // instruction and not just a value left out.
            update.clearDefectsPeriod = !values.defectsLiabilityMonths;
            update.contractValue = values.contractValue;
            update.originalTenderSum = values.originalTenderSum;
            update.purchaseOrderValue = values.purchaseOrderValue;
            update.letterOfIntentValue = values.letterOfIntentValue;
            update.retentionPercentage = values.retentionPercentage;
            update.purchaseOrderReference = values.purchaseOrderReference;
            // Set before the wait, because the settings write below needs it after the form may
            // have gone.
            projectId = m_form.project->id;
            auto write = repository->updateProject(*m_form.project, update);
            co_await async::withTimeout(std::move(write), kDeliveryLimit,
                                        QStringLiteral("Saving the project timed out."));
        }
        // Comes second, since a new project has no id before it is created. If it fails, the
        // project write stands, and the form stays open with the error so that the user can save
        // again.
        if (saveSettings) {
            co_await saveSettings(projectId, settings);
        }
    } catch (const std::exception &error) {
        failure = form_rules::saveErrorMessage(error);
    }
    if (!self) {
        co_return;
    }
    // Unlocks the form before the message is shown, so the user can correct the values and try
    // again.
    if (failure) {
        setSaving(false);
        say(*failure);
        co_return;
    }
    // Copied before accept(), because the form may be set to delete itself on closing and its
    // members shouldn't be used after that.
    const auto announce = m_services.announce;
    const bool mobile = m_options.mobile;
    accept();
    if (mobile && announce) {
        announce(form_rules::mobileAddedMessage(picked));
    }
}

// Records a lead, or a lead with its tender and planning project, from the same fields. It gathers
// everything into one entry, hands that to savePipelineEntry, and keeps the ids that come back
// even from a failed try, so the next one can continue from them.
QCoro::Task<> ProjectFormSheet::savePipeline() {
    QPointer<ProjectFormSheet> self(this);
    std::optional<WorkspaceMember> member;
    try {
        auto read = m_services.currentMember;
        if (read) {
            member = co_await read();
        }
    } catch (const std::exception &error) {
        qCWarning(lcProjects) << "signed-in member not read:" << error.what();
    }
    if (!self) {
        co_return;
    }
    // Job number, client address, handover date and retention have no place of their own in the
    // lead, so they are worked into its notes.
    const QString notes =
        form_rules::pipelineNotes(m_form.setupDetails.value(QStringLiteral("Notes")), m_form.jobNumber,
                                  m_form.clientAddress, m_form.proposedHandoverDate, m_form.retentionPercentage);
    const QString workspaceId = m_options.workspaceId.value_or(QString()).trimmed();
    // Nothing can be recorded without a company and the member who owns the lead: say which is missing.
    if (workspaceId.isEmpty()) {
        say(QStringLiteral("No active workspace was found for this account."));
        co_return;
    }
    if (!member) {
        say(QString::fromUtf8(form_rules::memberUnknown));
        co_return;
    }
    // Follows the two refusals above, which return with the form still usable.
    setSaving(true);
    const QString stage = m_options.creationStage.value_or(QString());
    const QString nextAction = m_form.setupDetails.value(QStringLiteral("Current Status / Next Action")).trimmed();
    // A blank or unreadable value is recorded as 0.
    const double value = form_rules::parseMoney(m_form.contractValue).value_or(0);

    PipelineEntrySave entry;
    entry.workspaceId = workspaceId;
    // Empty ids on the first try. After a failure they name what was already made, so a retry can
    // pick up there and not make a second lead.
    entry.made = PipelineEntryIds{m_leadId, m_tenderId, m_planningProjectId};
    entry.lead.workspaceId = workspaceId;
    entry.lead.name = m_form.name.trimmed();
    entry.lead.clientName = m_form.clientName.trimmed();
    entry.lead.contactEmail = m_form.clientEmail.trimmed();
    entry.lead.contactName = m_form.clientContactName.trimmed();
    entry.lead.contactPhone = m_form.clientPhone.trimmed();
    entry.lead.nextAction = nextAction;
    entry.lead.estimatedValue = value;
    entry.lead.expectedStart = m_form.startDate;
    if (m_form.tenderDate) {
        // The entry wants a date with a time; the picked day stands for its first moment in local
        // time.
        entry.lead.expectedTenderAt = m_form.tenderDate->startOfDay();
    }
    entry.lead.address = m_form.address.trimmed();
    entry.lead.description = notes;
    entry.lead.ownerMemberId = member->id;
    entry.lead.projectType = m_form.setupDetails.value(QStringLiteral("Project Type")).trimmed();
    entry.lead.region = m_form.setupDetails.value(QStringLiteral("Region")).trimmed();
    entry.lead.sector = m_form.setupDetails.value(QStringLiteral("Sector")).trimmed();
    entry.lead.procurementRoute = procurementroute::name(m_form.procurementRoute);
    entry.lead.contractorDesign = m_form.contractorDesign;
    // A plain lead stops here. "Tendering" and "Tender Submitted" both add a tender and the update
    // of its planning project, and only the second marks it as submitted.
    if (stage != QLatin1String("Lead")) {
        LeadTenderInput tender;
        tender.name = m_form.name.trimmed();
        tender.clientName = m_form.clientName.trimmed();
        tender.contactEmail = m_form.clientEmail.trimmed();
        tender.contactName = m_form.clientContactName.trimmed();
        tender.contactPhone = m_form.clientPhone.trimmed();
        tender.notes = notes;
        tender.projectType = m_form.setupDetails.value(QStringLiteral("Project Type")).trimmed();
        tender.proposedHandover = m_form.proposedHandoverDate;
        tender.proposedStart = m_form.startDate;
        tender.region = m_form.setupDetails.value(QStringLiteral("Region")).trimmed();
        // The same date field that a lead uses for the expected tender is the return date here.
        if (m_form.tenderDate) {
            tender.returnAt = m_form.tenderDate->startOfDay();
        }
        tender.siteAddress = m_form.address.trimmed();
        tender.value = value;
        // The Sector detail fills the tender's workstream.
        tender.workstream = m_form.setupDetails.value(QStringLiteral("Sector")).trimmed();
        entry.tender = tender;
        entry.submitted = stage == QLatin1String("Tender Submitted");
        // These values have no field in the tender input, so they go to the planning project
        // directly.
        entry.planningUpdate.jobNumber = m_form.jobNumber.trimmed();
        entry.planningUpdate.clientAddress = m_form.clientAddress.trimmed();
        entry.planningUpdate.retentionPercentage = form_rules::parsePercentage(m_form.retentionPercentage);
        entry.planningUpdate.procurementRoute = m_form.procurementRoute;
        entry.planningUpdate.contractorDesign = m_form.contractorDesign;
        // Only the setup details are taken from the settings; the pipeline form doesn't show the
        // weather thresholds.
        entry.planningSettings.projectSetupDetails = contractSettings().projectSetupDetails;
    }
    // Either a date or a next action is enough for a follow-up entry. A date alone gives an empty
    // summary, an action alone an entry without a date.
    if (m_form.followUpDate || !nextAction.isEmpty()) {
        PipelineJournalEntry followUp;
        if (m_form.followUpDate) {
            followUp.followUp = m_form.followUpDate->startOfDay();
        }
        followUp.summary = nextAction;
        entry.journal.append(followUp);
    }
    // A separate entry for contact that has already taken place, dated to the day given and not to
    // the day of saving.
    if (m_form.lastContactDate) {
        PipelineJournalEntry contact;
        contact.contacted = true;
        contact.summary = QStringLiteral("Client contact recorded during project setup.");
        contact.contactName = m_form.clientContactName.trimmed();
        contact.completedAt = m_form.lastContactDate->startOfDay();
        entry.journal.append(contact);
    }

    // One save that runs to its end even when the form closes meanwhile; the form only takes in
    // its answer while it is still open.
    const PipelineSaveServices services{m_services.pipeline, m_services.projects, m_services.saveContractSettings};
    std::optional<QString> failure;
    try {
        const PipelineEntryIds made = co_await savePipelineEntry(services, entry);
        if (!self) {
            co_return;
        }
        m_leadId = made.leadId;
        m_tenderId = made.tenderId;
        m_planningProjectId = made.planningProjectId;
    } catch (const PipelineSaveError &error) {
        if (!self) {
            co_return;
        }
        // The ids made before the failure are kept for the next try. The error's text is only
        // noted here; the form is unlocked and the message shown below.
        m_leadId = error.made().leadId;
        m_tenderId = error.made().tenderId;
        m_planningProjectId = error.made().planningProjectId;
        failure = error.message();
    }
    if (failure) {
        setSaving(false);
        say(*failure);
        co_return;
    }
    // stage and announce are locals by now, so the message doesn't read from a form that accept()
    // may have sent for deletion.
    const auto announce = m_services.announce;
    accept();
    if (announce) {
        announce(QStringLiteral("Project added to desktop as ") + stage +
                 QStringLiteral(". Its lead and contact details have been retained."));
    }
}

// Opens the form over a widget and returns when it has closed, without saying whether it was
// saved. A context with no provider container opens nothing.
QCoro::Task<> showProjectFormSheet(QWidget *context, ProjectFormOptions options) {
    state::ProviderContainer *container = state::providerContainerOf(context);
    if (!container) {
        co_return;
    }
    auto *sheet = new ProjectFormSheet(std::move(options),
                                       ProjectFormSheet::Services::fromContainer(*container, context), context);
    // The form deletes itself on closing, so nothing here may use the sheet after the wait.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DialogResult finished(sheet);
    sheet->open();
    co_await finished;
}

} // namespace pellorin::projects
