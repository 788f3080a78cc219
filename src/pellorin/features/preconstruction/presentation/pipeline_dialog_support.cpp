/*
 * Small building blocks for the page's dialogs: dialog setup and delayed release, labelled and
 * unit-marked fields, and a pair of fields that share a row or stack. The builders return a widget
 * without a parent, which belongs to whoever places it in a layout or gives it one.
 * SideBySideHalves has no layout object, so it reports its own sizes and places its two children
 * itself. Its size functions and place() both go through stacks() and heightAt(), so the height it
 * asks for fits the arrangement it then draws.
 */
#include "features/preconstruction/presentation/pipeline_dialog_support.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::preconstruction {

void lightDialog(DialogFrame *dialog, const QString &name) {
    dialog->setObjectName(name);
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->setWindowModality(Qt::WindowModal);
}

// The dialog is also the timer's context, so if its parent destroys it within the delay, the
// pending call is dropped with it.
void releaseLater(QDialog *dialog) { QTimer::singleShot(dialogReleaseDelayMs, dialog, &QObject::deleteLater); }

QWidget *labelled(const QString &label, QWidget *field, const QString &below) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(fieldLabel(label));
    column->addWidget(field);
    if (!below.isEmpty())
        column->addWidget(roleLabel(below, QStringLiteral("muted")));
    return box;
}

TextField *pipelineTextField(const QString &name, const QString &text, std::optional<Qt::InputMethodHints> keyboard) {
    auto *field = new TextField(QString(), 1, 1, keyboard);
    field->setObjectName(name);
    field->setText(text);
    return field;
}

namespace {

// Two halves side by side while the row has the least width of both, one above the other when it is
// narrower than that (a date button whose text would be cut at half the width). The halves are placed
// by hand: a layout's own height for a width would not know of the switch.
class SideBySideHalves : public QWidget {
public:
    // Takes over both widgets as children. The height-for-width policy makes an enclosing layout
    // ask heightForWidth() instead of relying on one fixed height.
    SideBySideHalves(QWidget *left, QWidget *right) : m_left(left), m_right(right) {
        left->setParent(this);
        right->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The odd pixel goes to the right half: with a gap of 8 and a width of 301, the left gets 146
    // and the right 147. place() must split the width the same way.
    int heightForWidth(int width) const override {
        if (stacks(width)) {
            return heightAt(m_left, width) + space::items + heightAt(m_right, width);
        }
        const int half = (width - space::items) / 2;
        return std::max(heightAt(m_left, half), heightAt(m_right, width - space::items - half));
    }
    QSize sizeHint() const override {
        const int width = m_left->sizeHint().width() + space::items + m_right->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // The wider minimum, not the sum of both, so that an enclosing layout may shrink the pair far
    // enough to stack.
    QSize minimumSizeHint() const override {
        const int width = std::max(m_left->minimumSizeHint().width(), m_right->minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }

protected:
    // With no layout to react when a child's size hint changes, the request is handled here: the
    // parent is told, and the halves are placed again even if this widget's own size stays the
    // same.
    bool event(QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // An exact fit stays side by side: two minimums of 100 with a gap of 8 stack at 207 but not at
    // 208.
    bool stacks(int width) const {
        return m_left->minimumSizeHint().width() + space::items + m_right->minimumSizeHint().width() > width;
    }
    static int heightAt(const QWidget *half, int width) {
        return half->hasHeightForWidth() ? half->heightForWidth(width) : half->sizeHint().height();
    }
    void place() {
        const int width = this->width();
        if (stacks(width)) {
            const int top = heightAt(m_left, width);
            m_left->setGeometry(0, 0, width, top);
            m_right->setGeometry(0, top + space::items, width, heightAt(m_right, width));
            return;
        }
        const int half = (width - space::items) / 2;
        m_left->setGeometry(0, 0, half, height());
        m_right->setGeometry(half + space::items, 0, width - space::items - half, height());
    }

    QWidget *m_left;
    QWidget *m_right;
};

} // namespace

QWidget *sideBySide(QWidget *left, QWidget *right) { return new SideBySideHalves(left, right); }

QWidget *withUnit(QWidget *field, const QString &before, const QString &after) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    if (!before.isEmpty()) {
        row->addWidget(new QLabel(before));
    }
    row->addWidget(field, 1);
    if (!after.isEmpty()) {
        row->addWidget(new QLabel(after));
    }
    return box;
}

} // namespace pellorin::preconstruction
