#include "core/widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace pellorin {

namespace {

bool isValueControl(const QObject *object) {
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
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
                // Ignored and stopped here, so the application hands the turn on to the parents.
                event->ignore();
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
