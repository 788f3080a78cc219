#pragma once

#include "model/programme/data/print/programme_pdf_service.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "features/programme_print/domain/programme_print_rules.h"
#include "model/report_log/data/report_export_log.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace pellorin::programme_print {

// What the planner hands over to print its programme.
struct ProgrammePrintSheetInputs {
    QString revision; // the planner's current revision label
    ProgrammeTitleDefaults titleDefaults;
    QList<QDate> extraWorkingDates;
    QString contentLabel; // what the PDF holds, as the planner's filters say
    QList<ProgrammeNonWorkingPeriod> nonWorkingPeriods;
    Project project;
    QList<ProgrammeTask> tasks;
    bool workBankHolidays = false;
    int workingWeekDays = 5;
};

// Where the sheet's PDFs go; the app's own unless a test sets others.
struct ProgrammePrintSheetServices {
    std::shared_ptr<const ProgrammePdfService> pdf;
    std::shared_ptr<ReportExportLog> log;
    // The range pickers' starting day when a bound is unset; today when not set.
    std::function<QDate()> today;
};

// Lets the user adjust a programme print (title block, revision, range, logos, panels, columns and
// sheet) and preview or download it; a download is entered in the report export log. Completes when
// the user closes the sheet; it never closes itself.
QCoro::Task<> showProgrammePrintOptionsSheet(QWidget *context, ProgrammePrintSheetInputs inputs,
                                             ProgrammePrintSheetServices services = {});

class ProgrammePrintOptionsSheet : public DialogFrame {
    Q_OBJECT

public:
    ProgrammePrintOptionsSheet(QWidget *parent, ProgrammePrintSheetInputs inputs,
                               ProgrammePrintSheetServices services = {});

    // The options a build would print with now.
    ProgrammeReportOptions reportOptions() const;
    ProgrammePageSetup pageSetup() const { return m_pageSetup; }
    ProgrammePrintRange printRange() const { return m_range; }
    std::optional<QByteArray> clientLogo() const { return m_clientLogo; }
    bool isBuilding() const { return m_building; }

    // Asks the log for the next free revision and puts it in the field unless the user has typed.
    QCoro::Task<> loadSuggestedRevision();
    QCoro::Task<> choosePrintDate(bool from);
    QCoro::Task<> chooseClientLogo();
    // Builds and shows the PDF; nothing is logged.
    QCoro::Task<> preview();
    // Builds the PDF, saves it where the user chooses and enters it in the log.
    QCoro::Task<> download();

    QLineEdit *projectNameField() const { return m_projectName; }
    QLineEdit *projectAddressField() const { return m_projectAddress; }
    QLineEdit *revisionField() const { return m_revision; }
    QLineEdit *weekNumberField() const { return m_weekNumber; }
    QPushButton *fromButton() const { return m_fromButton; }
    QPushButton *toButton() const { return m_toButton; }
    QPushButton *chooseLogoButton() const { return m_chooseLogo; }
    QToolButton *removeLogoButton() const { return m_removeLogo; }
    QLabel *companyLogoLine() const { return m_companyLogoLine; }
    QLabel *clientLogoLine() const { return m_clientLogoLine; }
    QCheckBox *optionSwitch(const QString &label) const;
    QCheckBox *columnBox(const QString &label) const;
    QLineEdit *projectManagerField(int index) const { return m_contactFields.value(index); }
    QLineEdit *siteManagerField(int index) const { return m_contactFields.value(3 + index); }
    QRadioButton *pageSizeChoice(ProgrammePageSize size) const;
    QRadioButton *orientationChoice(ProgrammePageOrientation orientation) const;
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *downloadButton() const { return m_downloadButton; }

private:
    enum class Output { preview, download };
    QCoro::Task<> buildPdf(Output output);
    QWidget *contactSection(const QString &title, const QList<std::optional<QString>> &values);
    void showRange();
    void showClientLogo();
    void setBuilding(bool building);

    ProgrammePrintSheetInputs m_inputs;
    ProgrammePrintSheetServices m_services;
    ProgrammePageSetup m_pageSetup;
    ProgrammePrintRange m_range;
    std::optional<QByteArray> m_companyLogo;
    std::optional<QByteArray> m_clientLogo;
    bool m_building = false;

    QLineEdit *m_projectName = nullptr;
    QLineEdit *m_projectAddress = nullptr;
    QLineEdit *m_revision = nullptr;
    QLineEdit *m_weekNumber = nullptr;
    QPushButton *m_fromButton = nullptr;
    QPushButton *m_toButton = nullptr;
    QLabel *m_companyLogoLine = nullptr;
    QLabel *m_clientLogoLine = nullptr;
    QPushButton *m_chooseLogo = nullptr;
    QToolButton *m_removeLogo = nullptr;
    QList<QCheckBox *> m_switches;
    QList<QCheckBox *> m_columns;
    QList<QLineEdit *> m_contactFields; // manager name, phone, email; then the site manager's
    QList<QRadioButton *> m_sizeChoices;
    QList<QRadioButton *> m_orientationChoices;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
};

} // namespace pellorin::programme_print
