#include "core/widgets/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace pellorin {

namespace {

// A control whose value a wheel turn changes. A scroll bar is not one: turning the wheel over it is
// how a page scrolls.
bool isValueControl(const QObject *object) {
    if (qobject_cast<const QScrollBar *>(object)) {
        return false;
    }
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object) ||
           qobject_cast<const QAbstractSlider *>(object);
}

// Hands a turn the control must not take to the widgets around it, innermost first, until one takes
// it (the scroll area around a page scrolls): as Qt hands on a turn nobody took, but for synthesised
// turns too, which Qt gives to their receiver only.
void handOnWheel(QWidget *control, const QWheelEvent &wheel) {
    QPointF at = wheel.position();
    for (QWidget *widget = control; !widget->isWindow() && !widget->testAttribute(Qt::WA_NoMousePropagation);) {
        at = widget->mapToParent(at);
        widget = widget->parentWidget();
        if (!widget) {
            return;
        }
        QWheelEvent handed(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                           wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
        handed.ignore();
        QApplication::sendEvent(widget, &handed);
        if (handed.isAccepted()) {
            return;
        }
    }
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Polish:
            // Qt gives these controls the focus on a wheel turn before they see it; without that a
            // turn over them reaches them unfocused, where the check below stops it.
            if (isValueControl(watched)) {
                auto *widget = static_cast<QWidget *>(watched);
                if (widget->focusPolicy() == Qt::WheelFocus) {
                    widget->setFocusPolicy(Qt::StrongFocus);
                }
            }
            break;
        case QEvent::Wheel:
            if (isValueControl(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
                // Stopped here and handed on: the page scrolls, and Qt hands it on no further.
                handOnWheel(static_cast<QWidget *>(watched), *static_cast<QWheelEvent *>(event));
                event->accept();
                return true;
            }
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void installWheelGuard(QApplication &application) {
    // Once per application: preparing the app again (tests do) finds the guard already there.
    static const QString name = QStringLiteral("pellorinWheelGuard");
    if (application.findChild<QObject *>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto *guard = new WheelGuard(&application);
    guard->setObjectName(name);
    application.installEventFilter(guard);
}

} // namespace pellorin
