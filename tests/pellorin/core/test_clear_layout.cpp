#include "core/widgets/clear_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Runs the deletions that deleteLater queued, as the event loop would on its next turn.
void runQueuedDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestClearLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptiesEveryKindOfItem() {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        QPointer<QLabel> label = new QLabel(QStringLiteral("Old heading"));
        label->setObjectName(QStringLiteral("heading"));
        column->addWidget(label);
        column->addSpacing(12);
        auto *row = new QHBoxLayout;
        QPointer<QHBoxLayout> rowGuard = row;
        QPointer<QPushButton> inner = new QPushButton(QStringLiteral("Open"));
        row->addWidget(inner);
        row->addStretch();
        column->addLayout(row);
        host.show();

        clearLayout(column);

        QCOMPARE(column->count(), 0);
        QVERIFY(rowGuard.isNull()); // a nested layout goes at once
        // The old widgets are out of sight and out of the host's lookups before they are deleted.
        QVERIFY(label && !label->isVisible() && !inner->isVisible());
        QVERIFY(!host.findChild<QLabel *>(QStringLiteral("heading")));
        QVERIFY(host.findChildren<QPushButton *>().isEmpty());
        runQueuedDeletes();
        QVERIFY(label.isNull());
        QVERIFY(inner.isNull());

        // The emptied layout takes new content.
        column->addWidget(new QLabel(QStringLiteral("New heading")));
        QCOMPARE(column->count(), 1);
        QCOMPARE(host.findChildren<QLabel *>().size(), 1);
    }

    // A button of the old content may be the one whose click rebuilds it.
    void aButtonMayClearItsOwnLayout() {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        QPointer<QPushButton> button = new QPushButton(QStringLiteral("Refresh"));
        column->addWidget(button);
        int rebuilt = 0;
        connect(button, &QPushButton::clicked, &host, [&] {
            clearLayout(column);
            column->addWidget(new QLabel(QStringLiteral("Refreshed")));
            ++rebuilt;
        });
        host.show();
        button->click();
        QCOMPARE(rebuilt, 1);
        QVERIFY(button); // still alive while its click runs out
        runQueuedDeletes();
        QVERIFY(button.isNull());
        QCOMPARE(column->count(), 1);
    }

    void emptyLayoutStaysEmpty() {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        clearLayout(column);
        QCOMPARE(column->count(), 0);
    }
};

PELLORIN_TEST_MAIN(TestClearLayout)
#include "test_clear_layout.moc"
