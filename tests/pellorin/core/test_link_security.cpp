// Which links the app fetches or hands out: https anywhere, plain http only to this machine.

#include "core/values/link_security.h"

#include <QtTest>

#include "test_registry.h"

using namespace pellorin;

class TestLinkSecurity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << "https://app.example.com/?clientReview=p" << true;
        QTest::newRow("https with no host") << "https:///a.png" << false;
        QTest::newRow("http elsewhere") << "http://app.example.com/" << false;
        QTest::newRow("http to a private address") << "http://192.168.1.10/" << false;
        QTest::newRow("localhost") << "http://localhost:3000/?clientReview=p" << true;
        QTest::newRow("localhost in capitals with the root's dot") << "http://LOCALHOST./a.png" << true;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:24321/storage/v1/a.png" << true;
        QTest::newRow("the top of 127/8") << "http://127.255.255.254/" << true;
        QTest::newRow("::1") << "http://[::1]:3000/" << true;
        QTest::newRow("::1 written long") << "http://[0:0:0:0:0:0:0:1]/" << true;
        // The same loopback socket as 127.0.0.1.
        QTest::newRow("IPv4-mapped loopback") << "http://[::ffff:127.0.0.1]/" << true;
        QTest::newRow("IPv4-mapped elsewhere") << "http://[::ffff:10.0.0.1]/" << false;
        QTest::newRow("0.0.0.0") << "http://0.0.0.0:3000/" << false;
        QTest::newRow("::") << "http://[::]/" << false;
        QTest::newRow("128.0.0.1") << "http://128.0.0.1/" << false;
        QTest::newRow("a name that starts like localhost") << "http://localhost.evil.com/" << false;
        QTest::newRow("a name made of a loopback address") << "http://127.0.0.1.nip.io/" << false;
        QTest::newRow("a loopback address with the root's dot") << "http://127.0.0.1./" << false;
        QTest::newRow("loopback as the user name") << "http://127.0.0.1@evil.com/" << false;
        QTest::newRow("localhost as the user name") << "http://localhost:3000@evil.com/" << false;
        QTest::newRow("a user name before loopback") << "http://evil.com@127.0.0.1/" << false;
        QTest::newRow("another scheme to localhost") << "ftp://localhost/a.png" << false;
        QTest::newRow("a file") << "file:///tmp/a.png" << false;
        QTest::newRow("no host") << "http:///a.png" << false;
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(bool, allowed);
        QCOMPARE(isSecureOrLoopbackLink(QUrl(link, QUrl::StrictMode)), allowed);
    }
};

PELLORIN_TEST_MAIN(TestLinkSecurity)
#include "test_link_security.moc"
