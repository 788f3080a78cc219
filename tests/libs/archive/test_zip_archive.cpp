/*
 * Writes archives in memory with writeZip and opens them with ZipReader, expecting equal bytes
 * back, a TooLarge error for a read over its limit, and an Invalid error from the constructor for
 * unusable input. The two helpers scan the raw bytes on their own, so the header checks do not
 * rest on the reader that is also being tested.
 */
#include "archive/zip_archive.h"

#include <QtEndian>

#include "test_registry.h"

using namespace pellorin::archive;

namespace {

// The compression method of every local file header, in the order the entries were stored.
QList<quint16> storedMethods(const QByteArray &zip) {
    QList<quint16> methods;
    const QByteArray signature("PK\x03\x04", 4);
    // The method is two bytes at offset 8 of the header, so ten bytes must be there before it is
    // read.
    for (qsizetype at = zip.indexOf(signature); at >= 0 && at + 10 <= zip.size(); at = zip.indexOf(signature, at + 4)) {
        methods.append(qFromLittleEndian<quint16>(zip.constData() + at + 8));
    }
    return methods;
}

// The Unix mode of every central directory entry ("made by" Unix), in order; -1 for another system.
QList<int> unixModes(const QByteArray &zip) {
    QList<int> modes;
    const QByteArray signature("PK\x01\x02", 4);
    for (qsizetype at = zip.indexOf(signature); at >= 0 && at + 42 <= zip.size(); at = zip.indexOf(signature, at + 4)) {
        const bool unix = quint8(zip.at(at + 5)) == 3;
        // The external attributes are four bytes at offset 38, hence the bound of 42. Their upper
        // half is the Unix mode: 0x81A40000 >> 16 is 0x81A4, which is octal 0100644.
        modes.append(unix ? int(qFromLittleEndian<quint32>(zip.constData() + at + 38) >> 16) : -1);
    }
    return modes;
}

class TestZipArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesComeBackInTheirOrderDeflated() {
        // The explicit length of 10 keeps the two NUL bytes at the end of the PNG data. The last
        // entry joins a non-ASCII name with empty content, which must still read back as present.
        const QList<ZipEntry> entries{{"[Content_Types].xml", "<Types/>"},
                                      {"xl/worksheets/sheet1.xml", QByteArray(5000, 'a')},
                                      {"xl/media/logo.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
                                      {QStringLiteral("docs/caf\u00e9.txt"), QByteArray()}};
        const QByteArray zip = writeZip(entries);
        QCOMPARE(storedMethods(zip), QList<quint16>({8, 8, 8, 8}));
        // Regular files, 0644, when unpacked on Unix.
        QCOMPARE(unixModes(zip), QList<int>({0100644, 0100644, 0100644, 0100644}));
        // The repeated letters shrink: the entry was compressed, not stored.
        QVERIFY(zip.size() < 2000);

        const ZipReader reader(zip);
        QCOMPARE(reader.entryNames(), QStringList({"[Content_Types].xml", "xl/worksheets/sheet1.xml",
                                                   "xl/media/logo.png", QStringLiteral("docs/caf\u00e9.txt")}));
        for (const ZipEntry &entry : entries) {
            QVERIFY(reader.contains(entry.name));
            QCOMPARE(reader.declaredSize(entry.name), std::optional<qint64>(entry.bytes.size()));
            QCOMPARE(reader.read(entry.name, 1 << 20), std::optional<QByteArray>(entry.bytes));
        }
        QVERIFY(!reader.contains("xl/sharedStrings.xml"));
        // A missing name gives an empty optional, not an exception.
        QCOMPARE(reader.read("xl/sharedStrings.xml", 1 << 20), std::nullopt);
    }

    void anEntryOverTheLimitIsRefused() {
        const QByteArray zeros(3 << 20, '\0');
        const ZipReader reader(writeZip({{"big.xml", zeros}, {"small.xml", "<a/>"}}));
        try {
            reader.read("big.xml", 1 << 20);
            QFAIL("an entry over the limit was read");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.kind(), ArchiveError::Kind::TooLarge);
        }
        // The limit is inclusive: 3145728 bytes pass with a limit of 3145728, and the four bytes
        // of "<a/>" with a limit of 4.
        QCOMPARE(reader.read("big.xml", zeros.size())->size(), zeros.size());
        QCOMPARE(*reader.read("small.xml", 4), QByteArray("<a/>"));
    }

    void bytesThatAreNoArchiveAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a workbook at all");
        // The end record comes last in a zip file, so the first 60 bytes keep the local header and
        // lose the record that leads to the directory.
        QTest::newRow("cut short") << writeZip({{"a.xml", QByteArray(4000, 'x')}}).left(60);
    }
    void bytesThatAreNoArchiveAreRefused() {
        QFETCH(QByteArray, bytes);
        try {
            ZipReader reader(bytes);
            QFAIL("the bytes were opened as an archive");
        } catch (const ArchiveError &error) {
            QCOMPARE(error.kind(), ArchiveError::Kind::Invalid);
        }
    }

    void aDamagedEntryFailsWhenRead() {
        QByteArray zip = writeZip({{"a.xml", QByteArray(4000, 'x') + "tail"}});
        // Flip bytes inside the compressed data; the directory still opens.
        const qsizetype data = 30 + 5;
        // The fixed header is 30 bytes and the name "a.xml" is 5, so these are bytes 37 and 38.
        // XOR with a value that is not zero is certain to change them.
        zip[data + 2] = char(zip[data + 2] ^ 0x5a);
        zip[data + 3] = char(zip[data + 3] ^ 0x5a);
        const ZipReader reader(zip);
        QVERIFY_THROWS_EXCEPTION(ArchiveError, reader.read("a.xml", 1 << 20));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestZipArchive)
#include "test_zip_archive.moc"
