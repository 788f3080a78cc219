#pragma once

#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::admin {

class PlatformAccountingRepository;

// Adds or edits one of the platform's own records: in pot mode a reserve pot, else an expense or
// supplier credit with its private receipt (attach, download) and its archive action. Light, on the
// dark portal. Accepted after a save or an archive; nothing is written before "Save".
class BusinessRecordDialog : public DialogFrame {
    Q_OBJECT

public:
    BusinessRecordDialog(std::shared_ptr<PlatformAccountingRepository> repository, bool potMode,
                         std::optional<QJsonObject> row, QWidget *parent);

    bool saving() const { return m_saving; }
    QString recordId() const { return m_recordId; }
    QString potKey() const { return m_potKey; }
    // The text field of a column, and the message under it after a refused save.
    TextField *field(const QString &column) const { return m_fields.value(column); }
    QString fieldError(const QString &column) const;
    QString errorText() const;
    QCheckBox *paidSwitch() const { return m_paid; }
    QComboBox *entryKindChoice() const { return m_entryKind; }
    QComboBox *scopeChoice() const { return m_scope; }
    PellorinButton *saveButton() const { return m_save; }
    PellorinButton *cancelButton() const { return m_cancel; }
    PellorinButton *archiveButton() const { return m_archive; }
    PellorinButton *receiptButton() const { return m_receiptButton; }
    PellorinButton *downloadButton() const { return m_download; }
    std::optional<QString> chosenReceiptName() const { return m_receiptName; }

    // Takes the file at `path` as the receipt to upload on save: a file over 20 MB or one that does
    // not read is refused with a message and any earlier choice kept.
    void takeReceiptFile(const QString &path);
    // Checks the fields and saves (what "Save" runs).
    QCoro::Task<> save();
    // Asks, then archives the expense (what "Archive expense" runs).
    QCoro::Task<> archive();
    // Fetches the saved receipt and hands it to the download place.
    QCoro::Task<> downloadReceipt();

private:
    TextField *addField(const QString &column, const QString &label, int maxLength, int lines = 1, bool date = false);
    void setFieldError(const QString &column, const QString &message);
    bool checkFields();
    void setSaving(bool saving);
    void setError(const QString &message);
    void updatePaidLabel();
    QCoro::Task<> pickReceipt();

    std::shared_ptr<PlatformAccountingRepository> m_repository;
    bool m_potMode;
    QJsonObject m_row;
    QString m_recordId;
    QString m_potKey;
    QHash<QString, TextField *> m_fields;
    QHash<QString, QLabel *> m_fieldErrors;
    QHash<QString, QString> m_labels;
    QList<QString> m_required;
    QList<QString> m_money;
    QList<QString> m_dates;
    QCheckBox *m_paid = nullptr;
    QWidget *m_paidDateRow = nullptr;
    QComboBox *m_entryKind = nullptr;
    QComboBox *m_scope = nullptr;
    PellorinButton *m_receiptButton = nullptr;
    PellorinButton *m_download = nullptr;
    PellorinButton *m_archive = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_save = nullptr;
    QLabel *m_error = nullptr;
    std::optional<QString> m_receiptName;
    std::optional<QByteArray> m_receiptBytes;
    bool m_saving = false;
};

// Opens the record dialog over `parent`'s window: true after a save or an archive, none when
// cancelled.
QCoro::Task<std::optional<bool>> showBusinessRecordDialog(QWidget *parent, bool potMode,
                                                          std::optional<QJsonObject> row);

} // namespace pellorin::admin
