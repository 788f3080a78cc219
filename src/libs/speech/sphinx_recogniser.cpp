#include "speech/speech_listener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace pellorin::speech {

namespace {

// PocketSphinx over the acoustic model, language model and dictionary of one model folder.
class SphinxRecogniser : public Recogniser {
public:
    SphinxRecogniser(cmd_ln_t *config, ps_decoder_t *decoder) : m_config(config), m_decoder(decoder) { }
    ~SphinxRecogniser() override {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
    }

    void begin() override {
        if (m_inUtterance) {
            ps_end_utt(m_decoder);
        }
        m_inUtterance = ps_start_utt(m_decoder) >= 0;
    }
    void feed(const qint16 *samples, qsizetype count) override {
        if (m_inUtterance && count > 0) {
            ps_process_raw(m_decoder, samples, size_t(count), FALSE, FALSE);
        }
    }
    QString partial() override { return hypothesis(); }
    bool hearingSpeech() const override { return m_inUtterance && ps_get_in_speech(m_decoder) != 0; }
    QString finish() override {
        if (!m_inUtterance) {
            return {};
        }
        ps_end_utt(m_decoder);
        m_inUtterance = false;
        return hypothesis();
    }

private:
    QString hypothesis() const {
        int32 score = 0;
        const char *words = ps_get_hyp(m_decoder, &score);
        return words ? QString::fromUtf8(words) : QString();
    }

    cmd_ln_t *m_config;
    ps_decoder_t *m_decoder;
    bool m_inUtterance = false;
};

} // namespace

std::unique_ptr<Recogniser> makeSphinxRecogniser(const QString &modelDir) {
    const QDir dir(modelDir.isEmpty() ? QStringLiteral(PELLORIN_SPEECH_MODEL_DIR) : modelDir);
    const QString acoustic = dir.filePath(QStringLiteral("en-us"));
    const QString language = dir.filePath(QStringLiteral("en-us.lm.bin"));
    const QString dictionary = dir.filePath(QStringLiteral("cmudict-en-us.dict"));
    if (!QFileInfo(acoustic).isDir() || !QFileInfo::exists(language) || !QFileInfo::exists(dictionary)) {
        return nullptr;
    }
    err_set_logfp(nullptr); // the decoder's progress notes are not ours to print
    const QByteArray hmm = QFile::encodeName(acoustic);
    const QByteArray lm = QFile::encodeName(language);
    const QByteArray dict = QFile::encodeName(dictionary);
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!config) {
        return nullptr;
    }
    ps_decoder_t *decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        return nullptr;
    }
    return std::make_unique<SphinxRecogniser>(config, decoder);
}

} // namespace pellorin::speech
