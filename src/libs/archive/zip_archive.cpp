/*
 * Packs entries into a ZIP in memory and reads them back through libzip, turning its failures into
 * ArchiveError. Writing goes through a buffer source: entries are added, zip_close compresses them
 * into that source, and only then are the finished bytes read out. Reading keeps the archive's
 * bytes beside the open handle, because libzip works from that buffer in place. Entries are looked
 * up by name; a missing one gives an empty optional, while damage or excess size throws.
 */
#include "archive/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace pellorin::archive {

namespace {

QString zipErrorText(zip_error_t *error) { return QString::fromUtf8(zip_error_strerror(error)); }

// The text is copied into the exception, so `error` need not outlive the call.
[[noreturn]] void fail(const QString &what, zip_error_t *error) {
    throw ArchiveError(ArchiveError::Kind::Invalid, what + QStringLiteral(": ") + zipErrorText(error));
}

struct SourceCloser {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

// The bytes a closed, kept source holds.
QByteArray sourceBytes(zip_source_t *source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size means something only when its valid bit is set; a successful stat alone does not
    // promise it.
    if (zip_source_stat(source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        fail(QStringLiteral("The archive could not be measured"), zip_source_error(source));
    }
    // Left unfilled because the read below either overwrites every byte or ends in a throw.
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    if (zip_source_open(source) < 0) {
        fail(QStringLiteral("The archive could not be opened"), zip_source_error(source));
    }
    const zip_int64_t got = zip_source_read(source, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(source);
    // A short read fails just as -1 does, so the caller never gets a partly filled array.
    if (got != zip_int64_t(bytes.size())) {
        fail(QStringLiteral("The archive could not be read back"), zip_source_error(source));
    }
    return bytes;
}

} // namespace

QByteArray writeZip(const QList<ZipEntry> &entries, int level) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceCloser> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        fail(QStringLiteral("The archive could not be started"), &error);
    }
    // On success the archive takes over one reference to the source, and the keep below adds the
    // one that `target` releases. On failure nothing is taken over and `target` frees the source.
    zip_t *zip = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!zip) {
        fail(QStringLiteral("The archive could not be started"), &error);
    }
    // The archive writes into the target on close; keep it alive past that.
    zip_source_keep(target.get());
    // libzip reads every entry's bytes when the archive is closed; `entries` outlives that.
    for (const ZipEntry &entry : entries) {
        // The final 0 leaves the buffer with its owner: libzip neither copies nor frees it.
        zip_source_t *data = zip_source_buffer(zip, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        // A null source becomes -1 so that both failures share one cleanup. No overwrite flag is
        // passed, so a second entry of the same name is refused and ends in an ArchiveError.
        const zip_int64_t index = data ? zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data) {
                // Only a successful add takes ownership of the source.
                zip_source_free(data);
            }
            zip_error_t copy;
            zip_error_init(&copy);
            // The codes are copied out first because zip_discard destroys the error held inside
            // `zip`.
            zip_error_set(&copy, zip_error_code_zip(zip_get_error(zip)), zip_error_code_system(zip_get_error(zip)));
            zip_discard(zip);
            fail(QStringLiteral("The archive entry %1 could not be added").arg(entry.name), &copy);
        }
        // Levels out of range are pulled in: 0 becomes 1, 12 becomes 9.
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(std::clamp(level, 1, 9)));
        // A regular file readable by all and writable by its owner (0644) when unpacked on Unix.
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16);
    }
    if (zip_close(zip) < 0) {
        zip_error_t copy;
        zip_error_init(&copy);
        zip_error_set(&copy, zip_error_code_zip(zip_get_error(zip)), zip_error_code_system(zip_get_error(zip)));
        // A failed zip_close leaves the archive open, so it still has to be released.
        zip_discard(zip);
        fail(QStringLiteral("The archive could not be written"), &copy);
    }
    return sourceBytes(target.get());
}

struct ZipReader::Impl {
    QByteArray bytes;
    zip_t *zip = nullptr;
};

ZipReader::ZipReader(const QByteArray &bytes) : m_impl(new Impl) {
    m_impl->bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // libzip opens zero bytes as an empty archive; a ZIP file always has its end record.
    zip_source_t *source =
        m_impl->bytes.isEmpty()
            ? nullptr
            : zip_source_buffer_create(m_impl->bytes.constData(), zip_uint64_t(m_impl->bytes.size()), 0, &error);
    if (source) {
        m_impl->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_impl->zip) {
            // The source passes to the archive only when the open succeeds.
            zip_source_free(source);
        }
    }
    if (!m_impl->zip) {
        // The text is taken before zip_error_fini, which may free the string behind it.
        const QString text = m_impl->bytes.isEmpty() ? QStringLiteral("no bytes") : zipErrorText(&error);
        zip_error_fini(&error);
        // A constructor that throws gets no destructor call, so Impl is freed here.
        delete m_impl;
        throw ArchiveError(ArchiveError::Kind::Invalid, QStringLiteral("The file is not a ZIP archive: ") + text);
    }
}

ZipReader::~ZipReader() {
    if (m_impl->zip) {
        // The handle goes before Impl, whose bytes it reads from.
        zip_discard(m_impl->zip);
    }
    delete m_impl;
}

QStringList ZipReader::entryNames() const {
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_impl->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char *name = zip_get_name(m_impl->zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS)) {
            names.append(QString::fromUtf8(name));
        }
    }
    return names;
}

bool ZipReader::contains(const QString &name) const {
    return zip_name_locate(m_impl->zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

std::optional<qint64> ZipReader::declaredSize(const QString &name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_impl->zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS, &stat) < 0 ||
        !(stat.valid & ZIP_STAT_SIZE)) {
        return std::nullopt;
    }
    return qint64(stat.size);
}

std::optional<QByteArray> ZipReader::read(const QString &name, qint64 maxBytes) const {
    const std::optional<qint64> declared = declaredSize(name);
    if (!declared) {
        return std::nullopt;
    }
    const QString tooLarge = QStringLiteral("The archive entry %1 is larger than %2 bytes.").arg(name).arg(maxBytes);
    if (*declared > maxBytes) {
        throw ArchiveError(ArchiveError::Kind::TooLarge, tooLarge);
    }
    zip_file_t *file = zip_fopen(m_impl->zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (!file) {
        throw ArchiveError(ArchiveError::Kind::Invalid, QStringLiteral("The archive entry %1 could not be opened: %2")
                                                            .arg(name, QString::fromUtf8(zip_strerror(m_impl->zip))));
    }
    // Read no further than the limit, whatever the entry declared: one byte beyond it is enough to
    // tell that it lied.
    QByteArray bytes;
    // The declared size only saves reallocations; the loop counts what really arrives.
    bytes.reserve(qsizetype(*declared));
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            // Copied before zip_fclose, since the message belongs to `file`.
            const QString text = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw ArchiveError(ArchiveError::Kind::Invalid,
                               QStringLiteral("The archive entry %1 is damaged: %2").arg(name, text));
        }
        if (got == 0) {
            break;
        }
        // Checked before the append, so `bytes` never exceeds the limit. With maxBytes 100000, a
        // first chunk of 65536 fits; another 40000 would make 105536 and throws.
        if (bytes.size() + got > maxBytes) {
            zip_fclose(file);
            throw ArchiveError(ArchiveError::Kind::TooLarge, tooLarge);
        }
        bytes.append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    // An entry of zero length returns an empty array, distinct from the nullopt of a missing one.
    return bytes;
}

} // namespace pellorin::archive
