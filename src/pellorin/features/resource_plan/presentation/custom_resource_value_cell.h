#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QProgressBar;

namespace pellorin::resource_plan {

// One project's value in one of the company's own resource columns: a dense field that saves its
// trimmed text when it loses focus or is submitted, with a busy mark while the save runs. A save
// starts only when the text differs from the saved value and no save is running; a failed save
// keeps the text and the old saved value, so the next focus loss tries again (the page reports the
// failure). Text still typed when the cell is hidden or destroyed (a dialog closing, the table
// rebuilding) is saved then, so it is never dropped silently.
class CustomResourceValueCell : public QWidget {
    Q_OBJECT

public:
    using SaveAction = std::function<QCoro::Task<>(QString)>;

    CustomResourceValueCell(const QString &value, const QString &columnName, bool editable, SaveAction onSave,
                            QWidget *parent = nullptr);
    ~CustomResourceValueCell() override;

    QLineEdit *field() const { return m_field; }
    QString savedValue() const { return m_savedValue; }
    bool isSaving() const { return m_saving; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void startSave();
    QCoro::Task<> runSave(QString text);
    bool hasUnsavedText() const;

    QLineEdit *m_field = nullptr;
    QProgressBar *m_busy = nullptr;
    SaveAction m_onSave;
    QString m_savedValue;
    QString m_inFlight;
    bool m_editable = false;
    bool m_saving = false;
};

} // namespace pellorin::resource_plan
