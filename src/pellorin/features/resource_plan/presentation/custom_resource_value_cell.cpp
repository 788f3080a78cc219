/*
 * Edits one text value in a line edit and passes it to a caller-supplied coroutine when it
 * changes. Finished editing and hiding both lead to startSave, which marks the cell busy and
 * detaches runSave; the destructor instead detaches a free coroutine that needs no cell. The saved
 * value, the text in flight and the saving flag decide between them whether a save is due.
 */
#include "features/resource_plan/presentation/custom_resource_value_cell.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "model/programme/data/programme_logging.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

namespace pellorin::resource_plan {

namespace {

// The save of text left in a cell that is going away: nothing of the cell is touched.
QCoro::Task<> saveLeftText(CustomResourceValueCell::SaveAction action, QString text) { co_await action(text); }

} // namespace

CustomResourceValueCell::CustomResourceValueCell(const QString &value, const QString &columnName, bool editable,
                                                 SaveAction onSave, QWidget *parent)
    : QWidget(parent), m_onSave(std::move(onSave)), m_savedValue(value.trimmed()), m_editable(editable) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    m_field = new QLineEdit(value, this);
    m_field->setEnabled(editable);
    m_field->setFrame(editable);
    m_field->setPlaceholderText(editable ? QStringLiteral("Enter ") + columnName : QStringLiteral("—"));
    layout->addWidget(m_field, 1);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(space::groups);
    m_busy->setFixedHeight(space::tight);
    m_busy->hide();
    layout->addWidget(m_busy);
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::editingFinished, this, &CustomResourceValueCell::startSave);
}

CustomResourceValueCell::~CustomResourceValueCell() {
    // The field outlives this part of the cell and may still finish editing as focus leaves it.
    disconnect(m_field, nullptr, this, nullptr);
    if (!hasUnsavedText() || !m_onSave) {
        return;
    }
    const QString text = m_field->text().trimmed();
    // This same text is already on its way, so a second save would only repeat it; text typed
    // since that save began still goes out below.
    if (m_saving && text == m_inFlight) {
        return;
    }
    async::detach(saveLeftText(m_onSave, text), QCoreApplication::instance(), lcProgramme);
}

bool CustomResourceValueCell::hasUnsavedText() const { return m_editable && m_field->text().trimmed() != m_savedValue; }

void CustomResourceValueCell::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    startSave();
}

void CustomResourceValueCell::startSave() {
    if (m_saving || !hasUnsavedText() || !m_onSave) {
        return;
    }
    m_saving = true;
    m_inFlight = m_field->text().trimmed();
    m_busy->show();
    async::detach(runSave(m_inFlight), this, lcProgramme);
}

QCoro::Task<> CustomResourceValueCell::runSave(QString text) {
    QPointer<CustomResourceValueCell> guard(this);
    // Copied into the coroutine, since the member dies with the cell while the wait may go on.
    const SaveAction action = m_onSave;
    bool saved = false;
    try {
        co_await action(text);
        saved = true;
    } catch (const std::exception &) {
        // The page that owns the action reports the failure; the cell keeps the text to try again.
    }
    if (!guard) {
        co_return;
    }
    if (saved) {
        // Takes the text that was sent, not what the field holds now. If "A" was sent and the
        // field has since become "AB", "A" counts as saved and "AB" is still unsaved, so the next
        // focus loss sends it.
        m_savedValue = text;
    }
    m_saving = false;
    m_inFlight.clear();
    m_busy->hide();
}

} // namespace pellorin::resource_plan
