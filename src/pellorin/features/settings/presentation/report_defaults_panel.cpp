/*
 * Builds the form for the programme title, two contact titles and two PDF switches, and reports
 * user changes through one common signal. The signal does not say which field changed; the
 * settings page marks its form as changed and reads all the fields when it saves. Values come in
 * through the field accessors, and the signals connected here stay silent for such calls, so
 * filling the form does not look like editing.
 */
#include "features/settings/presentation/report_defaults_panel.h"

#include "features/settings/presentation/settings_field.h"
#include "features/settings/presentation/settings_panel_header.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

ReportDefaultsPanel::ReportDefaultsPanel(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_programmeTitle = new QLineEdit;
    m_programmeTitle->setObjectName(QStringLiteral("programmeTitle"));
    // The hint is the same text that formDefaults in the settings page passes to clean with this
    // field. The two contact titles below follow the same pattern, so change hint and page
    // together.
    column->addWidget(settingsField(m_programmeTitle, QStringLiteral("Default programme PDF title"),
                                    QStringLiteral("Programme of Works")));
    column->addWidget(settingsNote(QStringLiteral("Used as the main title on new programme PDFs. Revision references "
                                                  "are set on the individual project programme.")));

    auto *contacts = new QHBoxLayout;
    contacts->setSpacing(space::groups);
    m_projectManagerTitle = new QLineEdit;
    m_projectManagerTitle->setObjectName(QStringLiteral("projectManagerTitle"));
    m_siteManagerTitle = new QLineEdit;
    m_siteManagerTitle->setObjectName(QStringLiteral("siteManagerTitle"));
    // Both contact fields have a stretch of 1 and so share the width equally.
    contacts->addWidget(settingsField(m_projectManagerTitle, QStringLiteral("First project contact title"),
                                      QStringLiteral("Project Manager")),
                        1);
    contacts->addWidget(settingsField(m_siteManagerTitle, QStringLiteral("Second project contact title"),
                                      QStringLiteral("Site Manager")),
                        1);
    column->addSpacing(6);
    column->addLayout(contacts);
    column->addWidget(settingsNote(QStringLiteral(
        "Only changes the role labels. Names, phones and emails come from Team Access and the people allocated in the "
        "Master Programme.")));

    m_focus = new QCheckBox(QStringLiteral("Show programme focus strip on PDFs"));
    m_tradeKey = new QCheckBox(QStringLiteral("Show trade key on programme PDFs"));
    column->addSpacing(6);
    column->addWidget(m_focus);
    column->addWidget(m_tradeKey);

    // textEdited is used and not textChanged, which would also fire when the page calls setText.
    for (QLineEdit *edit : {m_programmeTitle, m_projectManagerTitle, m_siteManagerTitle}) {
        connect(edit, &QLineEdit::textEdited, this, &ReportDefaultsPanel::edited);
    }
    // Only the user's own toggles count as changes, not the page filling the form.
    for (QCheckBox *box : {m_focus, m_tradeKey}) {
        // clicked covers the mouse and the keyboard. toggled would also fire for setChecked and
        // mark a freshly filled form as changed.
        connect(box, &QCheckBox::clicked, this, &ReportDefaultsPanel::edited);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(settingsPanel(
        QStringLiteral("description"), QStringLiteral("Report And Programme Defaults"),
        QStringLiteral("These defaults are applied automatically when you issue a programme or progress report."),
        content));
}

} // namespace pellorin::settings
