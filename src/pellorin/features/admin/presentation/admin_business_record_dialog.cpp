/*
 * Builds a modal form that edits one accounting record, either an expense or supplier credit or a
 * reserve pot, and hands the result to the accounting repository. The constructor lays out the
 * fields from a JSON row, registering each one by column name together with its label and message.
 * Saving runs checkFields first, then turns the field texts back into a JSON row and awaits the
 * repository. Saving, archiving, picking and downloading are coroutines that can outlive the
 * dialog, so after a suspension they reach it only through a QPointer. A successful save or
 * archive closes the dialog as accepted, which showBusinessRecordDialog reports to its caller as
 * true.
 */
#include "features/admin/presentation/admin_business_record_dialog.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/domain/platform_accounting.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/platform/file_download.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/file_open_dialog.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace admin_business_record_dialog {
namespace {

constexpr int dialogWidth = 620;
// The pot stored under this key keeps its scope fixed: the constructor disables the scope box for
// it.
const QString dividendTaxKey = QStringLiteral("dividend_tax");

// The stored value as the field shows it: pence as pounds with two decimals, other values as text.
QString penceText(const QJsonValue &value) {
    // A missing or null value leaves the field blank, which keeps an unknown amount apart from a
    // recorded zero, shown as 0.00.
    if (!value.isDouble()) {
        return {};
    }
    const auto pence = static_cast<qint64>(value.toDouble());
    // The pence part is padded to two digits: 12505 gives 125 and 5, shown as 125.05 and not
    // 125.5.
    return QStringLiteral("%1.%2").arg(pence / 100).arg(pence % 100, 2, 10, QLatin1Char('0'));
}

// Numbers that are not pence get two decimals, so 99.5 is shown as 99.50. Null, missing and other
// kinds of value give an empty field.
QString plainText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble(), 'f', 2);
    }
    return {};
}

// Text of spaces only counts as blank and becomes null. The optional date columns go through here,
// so a date left out is stored as null and not as an empty string.
QJsonValue textOrNull(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

// No value becomes null while zero stays 0, so the two remain distinct in the saved row. JSON
// numbers are doubles, which hold whole pence exactly up to 2^53.
QJsonValue penceOrNull(const std::optional<qint64> &pence) {
    return pence ? QJsonValue(static_cast<double>(*pence)) : QJsonValue(QJsonValue::Null);
}

// Reads the repository from the provider container found for the widget. With no container, or a
// provider that yields nothing, it throws AppError, so callers never receive a null pointer.
std::shared_ptr<PlatformAccountingRepository> repositoryFor(QWidget *context) {
    state::ProviderContainer *container = state::providerContainerOf(context);
    std::shared_ptr<PlatformAccountingRepository> repository =
        container ? container->read(platformAccountingRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

} // namespace
} // namespace admin_business_record_dialog

// The order in here matters: addField fills its input from m_row, so the ids and the defaults of a
// new expense must be in place before the first field is added. potMode picks one of two field
// sets, and the widgets of the other set are not created, so code shared by both modes must not
// touch them unguarded.
BusinessRecordDialog::BusinessRecordDialog(std::shared_ptr<PlatformAccountingRepository> repository, bool potMode,
                                           std::optional<QJsonObject> row, QWidget *parent)
    : DialogFrame(parent,
                  potMode ? QStringLiteral("Pellorin \u00B7 Reserve pot")
                          : QStringLiteral("Pellorin \u00B7 Expense or supplier credit"),
                  admin_business_record_dialog::dialogWidth),
      m_repository(std::move(repository)), m_potMode(potMode), m_row(row.value_or(QJsonObject())) {
    setObjectName(QStringLiteral("businessRecordDialog"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    // The id is settled once, when the dialog opens. A save repeated after a failure therefore
    // sends the same id again instead of a fresh one.
    m_recordId = m_row.value(QStringLiteral("id")).toString();
    if (m_recordId.isEmpty()) {
        m_recordId = PlatformAccountingRepository::newRecordId();
    }
    m_potKey = m_row.value(QStringLiteral("pot_key")).toString();
    if (m_potKey.isEmpty()) {
        // A pot without a stored key gets one derived from its record id: id abc gives custom_abc.
        m_potKey = QStringLiteral("custom_") + m_recordId;
    }
    // Only a new expense gets these defaults; an existing row is shown as stored. The zero VAT
    // appears as 0.00 and so already satisfies the required VAT field.
    if (!potMode && !row) {
        m_row.insert(QStringLiteral("invoice_date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        m_row.insert(QStringLiteral("vat_pence"), 0);
        m_row.insert(QStringLiteral("category"), QStringLiteral("Other"));
        m_row.insert(QStringLiteral("original_currency"), QStringLiteral("GBP"));
    }

    if (potMode) {
        addField(QStringLiteral("label"), QStringLiteral("Pot name"), 150);
        m_required.append(QStringLiteral("label"));
        content()->addWidget(fieldLabel(QStringLiteral("Whose reserve is this?")));
        m_scope = new QComboBox;
        m_scope->addItem(QStringLiteral("Company"), QStringLiteral("company"));
        m_scope->addItem(QStringLiteral("Personal"), QStringLiteral("personal"));
        const QString scope = m_row.value(QStringLiteral("scope")).toString(QStringLiteral("company"));
        // findData returns -1 for a stored scope that is not in the list; the max turns that into
        // index 0, Company, instead of leaving the box with no selection.
        m_scope->setCurrentIndex(std::max(0, m_scope->findData(scope)));
        m_scope->setEnabled(m_potKey != admin_business_record_dialog::dividendTaxKey);
        content()->addWidget(m_scope);
        addField(QStringLiteral("target_pence"), QStringLiteral("Target (\u00A3) \u2014 blank means not configured"),
                 250);
        addField(QStringLiteral("recorded_balance_pence"),
                 QStringLiteral("Recorded balance (\u00A3) \u2014 blank means unknown"), 250);
        m_money << QStringLiteral("target_pence") << QStringLiteral("recorded_balance_pence");
        addField(QStringLiteral("basis_note"), QStringLiteral("Basis and assumptions"), 4000, 3);
        addField(QStringLiteral("accountant_reviewed_date"), QStringLiteral("Accountant reviewed date (optional)"), 250,
                 1, true);
        content()->addWidget(roleLabel(
            QStringLiteral("This records your plan only. No money is moved. Personal dividend tax is separate from "
                           "company costs; dividends require available profits and appropriate records."),
            QStringLiteral("muted")));
    } else {
        content()->addWidget(fieldLabel(QStringLiteral("Entry type")));
        m_entryKind = new QComboBox;
        m_entryKind->addItem(QStringLiteral("Expense"), QStringLiteral("expense"));
        m_entryKind->addItem(QStringLiteral("Supplier credit"), QStringLiteral("supplier_credit"));
        const QString kind = m_row.value(QStringLiteral("entry_kind")).toString(QStringLiteral("expense"));
        // As with the scope, an unknown stored kind falls back to the first entry, here Expense.
        m_entryKind->setCurrentIndex(std::max(0, m_entryKind->findData(kind)));
        content()->addWidget(m_entryKind);
        addField(QStringLiteral("supplier"), QStringLiteral("Supplier"), 250);
        addField(QStringLiteral("invoice_reference"), QStringLiteral("Invoice / credit reference"), 250);
        addField(QStringLiteral("description"), QStringLiteral("Description"), 2000, 2);
        addField(QStringLiteral("category"), QStringLiteral("Category"), 100);
        addField(QStringLiteral("invoice_date"), QStringLiteral("Invoice / credit date"), 250, 1, true);
        addField(QStringLiteral("due_date"), QStringLiteral("Due date (optional)"), 250, 1, true);
        addField(QStringLiteral("net_pence"), QStringLiteral("Net amount (\u00A3)"), 250);
        addField(QStringLiteral("vat_pence"), QStringLiteral("Invoice VAT (\u00A3)"), 250);
        addField(QStringLiteral("recoverable_vat_pence"),
                 QStringLiteral("Accountant-reviewed recoverable VAT (\u00A3) \u2014 blank until reviewed"), 250);
        // These columns refuse blank text in checkFields. The recoverable VAT is left out on
        // purpose, since its label lets it stay blank until reviewed. The paid date is left out
        // too, because it is required only while the paid box is ticked.
        m_required << QStringLiteral("supplier") << QStringLiteral("category") << QStringLiteral("invoice_date")
                   << QStringLiteral("net_pence") << QStringLiteral("vat_pence");
        m_money << QStringLiteral("net_pence") << QStringLiteral("vat_pence")
                << QStringLiteral("recoverable_vat_pence");
        content()->addWidget(roleLabel(QStringLiteral("Enter positive amounts for both expenses and supplier credits. "
                                                      "Credits reduce costs in the report. VAT on a receipt is not "
                                                      "automatically a VAT claim."),
                                       QStringLiteral("muted")));
        m_paid = new QCheckBox;
        m_paid->setChecked(m_row.value(QStringLiteral("is_paid")).toBool(false));
        content()->addWidget(m_paid);
        // addField appends to the end of the dialog's own layout, so the count taken before the
        // call marks where the paid date's widgets begin.
        const int before = content()->count();
        addField(QStringLiteral("paid_date"), QStringLiteral("Payment / settlement date"), 250, 1, true);
        // The paid date's label, field, hint and message move together with the switch.
        m_paidDateRow = new QWidget;
        auto *paidColumn = new QVBoxLayout(m_paidDateRow);
        paidColumn->setContentsMargins(insets::flush);
        while (content()->count() > before) {
            // Taking an item shifts the later ones down, so the index stays the same on each pass
            // until the count is back to its old value. The new row must join the layout only
            // after this loop, or it would be taken out as well.
            QLayoutItem *item = content()->takeAt(before);
            if (item->widget()) {
                paidColumn->addWidget(item->widget());
            }
            // takeAt passes ownership of the layout item to the caller. Deleting the item leaves
            // its widget alive, now placed in the new column.
            delete item;
        }
        content()->addWidget(m_paidDateRow);
        // The box was set before its toggled signal is connected below, so the first visibility
        // has to be applied by hand.
        m_paidDateRow->setVisible(m_paid->isChecked());
        addField(QStringLiteral("payment_reference"), QStringLiteral("Payment reference"), 250);
        addField(QStringLiteral("original_currency"), QStringLiteral("Original currency (GBP / USD / EUR...)"), 3);
        addField(QStringLiteral("original_gross_amount"), QStringLiteral("Original currency total (optional)"), 250);
        m_required << QStringLiteral("original_currency");
        m_money << QStringLiteral("original_gross_amount");
        content()->addWidget(roleLabel(QStringLiteral("Book net and VAT above in GBP. For foreign invoices, record the "
                                                      "original total and your conversion basis in notes; no exchange "
                                                      "rate is assumed."),
                                       QStringLiteral("muted")));
        addField(QStringLiteral("notes"), QStringLiteral("Notes"), 4000, 3);
        m_receiptButton =
            new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Attach private receipt (20 MB maximum)"),
                               QStringLiteral("attach_file"));
        connect(m_receiptButton, &QPushButton::clicked, this, [this] { async::detach(pickReceipt(), this, lcAdmin); });
        content()->addWidget(m_receiptButton, 0, Qt::AlignLeft);
        // The download button exists only when the row came with a saved receipt path, so
        // m_download may be null even for an expense.
        if (!m_row.value(QStringLiteral("receipt_path")).toString().isEmpty()) {
            m_download = new PellorinButton(PellorinButton::Kind::text,
                                            QStringLiteral("Download saved receipt: ") +
                                                m_row.value(QStringLiteral("receipt_filename")).toString(),
                                            QStringLiteral("download"));
            connect(m_download, &QPushButton::clicked, this,
                    [this] { async::detach(downloadReceipt(), this, lcAdmin); });
            content()->addWidget(m_download, 0, Qt::AlignLeft);
        }
        connect(m_paid, &QCheckBox::toggled, this, [this](bool on) {
            m_paidDateRow->setVisible(on);
            fitToContent();
        });
        connect(m_entryKind, &QComboBox::currentIndexChanged, this, [this] { updatePaidLabel(); });
        // The stored kind was selected before the signal was connected, so this call gives the
        // paid box its first caption.
        updatePaidLabel();
    }
    m_error = roleLabel(QString(), QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("recordError"));
    m_error->hide();
    content()->addWidget(m_error);

    // The test reads the id of the row passed in, not m_recordId, which is filled for new records
    // too. Archiving is thus offered only for an expense that came with an id.
    if (!potMode && !m_row.value(QStringLiteral("id")).toString().isEmpty()) {
        m_archive =
            addButton(PellorinButton::Kind::destructive, QStringLiteral("Archive expense"), QStringLiteral("archive"));
        connect(m_archive, &QPushButton::clicked, this, [this] { async::detach(archive(), this, lcAdmin); });
    }
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save"), QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcAdmin); });
}

// Adds label, input, optional date hint and hidden message in that order, and registers the input,
// message and label under the column name. save and checkFields look fields up by that name, so it
// must match the column in the row. A date field is also listed in m_dates for its format check.
TextField *BusinessRecordDialog::addField(const QString &column, const QString &label, int maxLength, int lines,
                                          bool date) {
    content()->addWidget(fieldLabel(label));
    auto *input = new TextField(label, lines, lines);
    input->setObjectName(column);
    // The suffix decides how the stored number is read. net_pence 12550 is shown as 125.50,
    // whereas original_gross_amount holds whole currency units and goes through plainText, though
    // both are checked as money later.
    const bool money = column.endsWith(QLatin1String("_pence"));
    input->setText(money ? admin_business_record_dialog::penceText(m_row.value(column))
                         : admin_business_record_dialog::plainText(m_row.value(column)));
    if (auto *line = qobject_cast<QLineEdit *>(input->editor())) {
        line->setMaxLength(maxLength);
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(input->editor())) {
        // A plain text box has no length limit of its own, so longer text is cut after each
        // change. Setting the shortened text fires textChanged again, but that second pass finds
        // the length within the limit and stops. The cursor is moved to the end because replacing
        // the text resets it.
        connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
            const QString text = box->toPlainText();
            if (text.size() > maxLength) {
                box->setPlainText(text.left(maxLength));
                box->moveCursor(QTextCursor::End);
            }
        });
    }
    content()->addWidget(input);
    if (date) {
        content()->addWidget(roleLabel(QStringLiteral("YYYY-MM-DD"), QStringLiteral("muted")));
        m_dates.append(column);
    }
    QLabel *error = roleLabel(QString(), QStringLiteral("error"));
    error->hide();
    content()->addWidget(error);
    m_fields.insert(column, input);
    m_fieldErrors.insert(column, error);
    m_labels.insert(column, label);
    return input;
}

void BusinessRecordDialog::updatePaidLabel() {
    const bool credit = m_entryKind->currentData().toString() == QLatin1String("supplier_credit");
    m_paid->setText(credit ? QStringLiteral("Credit settled / refunded") : QStringLiteral("Paid"));
}

// Asks isHidden and not isVisible, because a label inside a window that is not yet shown counts as
// not visible even when its message is set. An unknown column gives an empty string.
QString BusinessRecordDialog::fieldError(const QString &column) const {
    QLabel *label = m_fieldErrors.value(column);
    return label && !label->isHidden() ? label->text() : QString();
}

QString BusinessRecordDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// An empty message clears and hides the label. The column must be one that addField registered,
// since the label is used without a null check.
void BusinessRecordDialog::setFieldError(const QString &column, const QString &message) {
    QLabel *label = m_fieldErrors.value(column);
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

void BusinessRecordDialog::setError(const QString &message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

// Checks every field without stopping at the first problem, so the user sees all messages at once
// and messages from an earlier attempt are cleared. Rules that span several fields, or the form of
// the currency code, are left to save.
bool BusinessRecordDialog::checkFields() {
    bool fine = true;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const QString &column = it.key();
        const QString text = it.value()->text().trimmed();
        // The column is compared first: a pot has no paid_date field, so the test never reaches
        // m_paid, which is not created for pots.
        const bool skipped = column == QLatin1String("paid_date") && !m_paid->isChecked();
        QString message;
        if (skipped) {
            // A hidden payment date is not saved, so it is not checked either.
        } else if (text.isEmpty()) {
            if (m_required.contains(column) || column == QLatin1String("paid_date")) {
                message = QStringLiteral("Please enter ") + m_labels.value(column);
            }
        } else if (m_money.contains(column)) {
            try {
                // Only whether this throws matters here; save parses the same text again for its
                // value.
                parseAccountingPence(text, true);
            } catch (const AppError &) {
                message = QStringLiteral("Use pounds and pence, for example 125.50");
            }
        } else if (m_dates.contains(column)) {
            message = accountingDateProblem(text).value_or(QString());
        }
        setFieldError(column, message);
        fine = fine && message.isEmpty();
    }
    return fine;
}

// Locks the buttons while a request runs and restores them afterwards. The archive, receipt and
// download buttons exist only for some records, hence the null checks. m_saving also makes save
// and archive return at once if they are started again meanwhile.
void BusinessRecordDialog::setSaving(bool saving) {
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    if (m_archive) {
        m_archive->setEnabled(!saving);
    }
    if (m_receiptButton) {
        m_receiptButton->setEnabled(!saving);
    }
    if (m_download) {
        m_download->setEnabled(!saving);
    }
}

void BusinessRecordDialog::takeReceiptFile(const QString &path) {
    QFile file(path);
    // The size is tested before opening, so that an oversized file is not read into memory. A file
    // of exactly the limit is accepted.
    if (QFileInfo(path).size() > accountingReceiptLimit || !file.open(QIODevice::ReadOnly)) {
        setError(QStringLiteral("Choose a readable PDF or image of 20 MB or less."));
        return;
    }
    QByteArray bytes = file.readAll();
    // The file may have grown between the size test and the read, so the bytes actually read are
    // measured again.
    if (bytes.size() > accountingReceiptLimit) {
        setError(QStringLiteral("Choose a readable PDF or image of 20 MB or less."));
        return;
    }
    // The receipt is held in memory until save passes it to saveExpense. The rejections above
    // return before this point, so an earlier choice and its name on the button stay as they were.
    m_receiptBytes = std::move(bytes);
    m_receiptName = QFileInfo(path).fileName();
    m_receiptButton->setText(*m_receiptName);
    setError(QString());
}

QCoro::Task<> BusinessRecordDialog::pickReceipt() {
    QPointer<BusinessRecordDialog> self(this);
    const std::optional<QString> path =
        co_await chooseFileToOpen(QStringLiteral("Attach private receipt"), QString(),
                                  QStringLiteral("Receipts (*.pdf *.png *.jpg *.jpeg *.webp)"));
    // Closing the chooser without a file changes nothing, and the dialog may be gone by the time
    // the chooser returns.
    if (self && path) {
        self->takeReceiptFile(*path);
    }
}

// Reads all widgets and builds the whole row before the first suspension; after it, only the
// QPointer is used to reach the dialog. Each early return happens before setSaving, so the form
// stays editable.
QCoro::Task<> BusinessRecordDialog::save() {
    QPointer<BusinessRecordDialog> self(this);
    if (m_saving || !checkFields()) {
        co_return;
    }
    const auto text = [this](const QString &column) { return m_fields.value(column)->text().trimmed(); };
    QJsonObject row;
    row.insert(QStringLiteral("id"), m_recordId);
    if (m_potMode) {
        row.insert(QStringLiteral("pot_key"), m_potKey);
        row.insert(QStringLiteral("label"), text(QStringLiteral("label")));
        row.insert(QStringLiteral("scope"), m_scope->currentData().toString());
        row.insert(QStringLiteral("target_pence"), admin_business_record_dialog::penceOrNull(parseAccountingPence(
                                                       text(QStringLiteral("target_pence")), true)));
        row.insert(QStringLiteral("recorded_balance_pence"),
                   admin_business_record_dialog::penceOrNull(
                       parseAccountingPence(text(QStringLiteral("recorded_balance_pence")), true)));
        row.insert(QStringLiteral("basis_note"), text(QStringLiteral("basis_note")));
        row.insert(QStringLiteral("accountant_reviewed_date"),
                   admin_business_record_dialog::textOrNull(text(QStringLiteral("accountant_reviewed_date"))));
    } else {
        const std::optional<qint64> vat = parseAccountingPence(text(QStringLiteral("vat_pence")));
        const std::optional<qint64> reviewed =
            parseAccountingPence(text(QStringLiteral("recoverable_vat_pence")), true);
        // Dereferencing vat relies on checkFields having refused a blank VAT field. With VAT of
        // 20.00 and reviewed VAT of 25.00 the test is 2500 > 2000 and saving stops; equal amounts
        // pass, and a blank reviewed amount skips the test.
        if (reviewed && *reviewed > *vat) {
            setError(QStringLiteral("Could not finish saving. Reviewed recoverable VAT cannot exceed invoice VAT."));
            co_return;
        }
        // Upper case is applied before the match, so usd is accepted and stored as USD, while US
        // fails for its length.
        const QString currency = text(QStringLiteral("original_currency")).toUpper();
        static const QRegularExpression threeLetters(QStringLiteral("^[A-Z]{3}$"));
        if (!threeLetters.match(currency).hasMatch()) {
            setError(
                QStringLiteral("Could not finish saving. Use a three-letter currency code, for example GBP or USD."));
            co_return;
        }
        const bool paid = m_paid->isChecked();
        row.insert(QStringLiteral("entry_kind"), m_entryKind->currentData().toString());
        // Blank optional texts such as the notes are saved as empty strings, unlike blank dates,
        // which are saved as null.
        for (const QString &column :
             {QStringLiteral("supplier"), QStringLiteral("invoice_reference"), QStringLiteral("description"),
              QStringLiteral("category"), QStringLiteral("invoice_date"), QStringLiteral("payment_reference"),
              QStringLiteral("notes")}) {
            row.insert(column, text(column));
        }
        row.insert(QStringLiteral("due_date"),
                   admin_business_record_dialog::textOrNull(text(QStringLiteral("due_date"))));
        row.insert(QStringLiteral("is_paid"), paid);
        // An unticked box saves null even if the hidden field still holds a date, so an unpaid
        // entry carries no payment date.
        row.insert(QStringLiteral("paid_date"),
                   paid ? admin_business_record_dialog::textOrNull(text(QStringLiteral("paid_date")))
                        : QJsonValue(QJsonValue::Null));
        row.insert(QStringLiteral("net_pence"),
                   admin_business_record_dialog::penceOrNull(parseAccountingPence(text(QStringLiteral("net_pence")))));
        row.insert(QStringLiteral("vat_pence"), admin_business_record_dialog::penceOrNull(vat));
        row.insert(QStringLiteral("recoverable_vat_pence"), admin_business_record_dialog::penceOrNull(reviewed));
        row.insert(QStringLiteral("original_currency"), currency);
        const std::optional<qint64> originalGross =
            parseAccountingPence(text(QStringLiteral("original_gross_amount")), true);
        // The parser yields hundredths, but this column holds currency units: 125.50 is parsed as
        // 12550 and saved as 125.5.
        row.insert(QStringLiteral("original_gross_amount"), originalGross
                                                                ? QJsonValue(static_cast<double>(*originalGross) / 100)
                                                                : QJsonValue(QJsonValue::Null));
    }
    setSaving(true);
    setError(QString());
    // The local copy keeps the repository alive for the whole call, even if the dialog and its own
    // pointer are destroyed while the request runs.
    const std::shared_ptr<PlatformAccountingRepository> repository = m_repository;
    try {
        if (m_potMode) {
            co_await repository->savePot(std::move(row));
        } else {
            co_await repository->saveExpense(std::move(row), m_receiptBytes, m_receiptName);
        }
    } catch (...) {
        const QString message = failureMessage(std::current_exception());
        // On failure the form is unlocked with its contents intact, so the user can correct and
        // save again.
        if (self) {
            self->setSaving(false);
            self->setError(QStringLiteral("Could not finish saving. ") + message);
        }
        co_return;
    }
    if (self) {
        self->setSaving(false);
        self->done(QDialog::Accepted);
    }
}

// Asks for confirmation first and locks the form only once it is given. Success closes the dialog
// with the same accepted result as a save, so the caller cannot tell the two apart and learns only
// that a record changed.
QCoro::Task<> BusinessRecordDialog::archive() {
    QPointer<BusinessRecordDialog> self(this);
    if (m_saving) {
        co_return;
    }
    const bool confirmed = co_await confirmAction(
        this, QStringLiteral("Archive this expense?"),
        QStringLiteral("It will be excluded from future reports. Its saved history and receipt will be retained."),
        QStringLiteral("Archive"), true);
    if (!self || !confirmed) {
        co_return;
    }
    self->setSaving(true);
    const std::shared_ptr<PlatformAccountingRepository> repository = m_repository;
    // Copied before the request, like the repository, so the call does not depend on the dialog's
    // members while it is suspended.
    const QString id = m_recordId;
    try {
        co_await repository->archiveExpense(id);
    } catch (...) {
        if (self) {
            self->setSaving(false);
            self->setError(QStringLiteral("The expense could not be archived."));
        }
        co_return;
    }
    if (self) {
        self->setSaving(false);
        self->done(QDialog::Accepted);
    }
}

// Fetches the saved receipt named by the original row, not a file newly picked in this dialog. It
// does not go through setSaving, so the form stays usable meanwhile.
QCoro::Task<> BusinessRecordDialog::downloadReceipt() {
    QPointer<BusinessRecordDialog> self(this);
    const QString path = m_row.value(QStringLiteral("receipt_path")).toString();
    QString name = m_row.value(QStringLiteral("receipt_filename")).toString();
    if (name.isEmpty()) {
        name = QStringLiteral("receipt.pdf");
    }
    const std::shared_ptr<PlatformAccountingRepository> repository = m_repository;
    // A save panel closed without a place is no failure; only a fetch or a write that fails is.
    bool failed = false;
    try {
        QByteArray bytes = co_await repository->receipt(path);
        // If the dialog closed during the fetch, the bytes are dropped and no save panel opens, as
        // it would have no parent widget.
        if (self) {
            co_await downloadBinaryFile(self.data(), std::move(bytes), name,
                                        QStringLiteral("application/octet-stream"));
        }
    } catch (...) {
        failed = true;
    }
    if (self && failed) {
        self->setError(QStringLiteral("The receipt could not be downloaded."));
    }
}

// Gives true after a save or an archive and nullopt after any other close; false is never
// returned. A missing repository throws before a dialog is created, and the exception reaches
// whoever awaits this coroutine.
QCoro::Task<std::optional<bool>> showBusinessRecordDialog(QWidget *parent, bool potMode,
                                                          std::optional<QJsonObject> row) {
    std::shared_ptr<PlatformAccountingRepository> repository = admin_business_record_dialog::repositoryFor(parent);
    // Over the window, so that a rebuild of the page behind it does not take the dialog away.
    auto *dialog =
        new BusinessRecordDialog(std::move(repository), potMode, std::move(row), parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The result object is set up before open, which returns at once without blocking; the
    // coroutine then waits here until the dialog finishes. The dialog deletes itself on closing,
    // so only the result is used afterwards.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return std::optional<bool>(true);
}

} // namespace pellorin::admin
