/*
 * Turns a WAV file's bytes into raw 16-bit mono samples at kTargetRate. A walk over the chunks
 * collects the format fields and the sample bytes, a check rejects unsupported input, and one loop
 * then mixes the channels and resamples. Failure at any stage gives an empty array.
 */
#include "speech/speech_listener.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace pellorin::speech {

namespace {
constexpr int kTargetRate = 16000;
}

QByteArray wavBytesAs16kMono(const QByteArray &wav) {
    // The 12-byte header is "RIFF", a four-byte size that is not checked here, then "WAVE".
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return {};
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int format = 0;
    QByteArray data;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const quint32 length = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        const qsizetype body = at + 8;
        // Clamped to the bytes present, so a cut-off data chunk still yields what it has.
        const qsizetype available = std::min<qsizetype>(length, wav.size() - body);
        // The last field read, bits at offset 14, ends at byte 16.
        if (id == "fmt " && available >= 16) {
            format = qFromLittleEndian<quint16>(wav.constData() + body);
            channels = qFromLittleEndian<quint16>(wav.constData() + body + 2);
            rate = int(qFromLittleEndian<quint32>(wav.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(wav.constData() + body + 14);
        } else if (id == "data") {
            data = wav.mid(body, available);
        }
        // Chunks are padded to an even length; a streamed file may state a length past its end.
        at = body + qsizetype(length) + (length & 1);
        if (length == 0xFFFFFFFFu) {
            break;
        }
    }
    // Format 1 is uncompressed PCM. The zero defaults also land here when no usable "fmt " chunk
    // was found, and a rate too big for int turns negative.
    if (format != 1 || bits != 16 || channels < 1 || rate <= 0 || data.isEmpty()) {
        return {};
    }
    // Rounds down, dropping a partial last frame: 10 bytes of stereo make 2 frames.
    const qsizetype frames = data.size() / (2 * channels);
    auto sample = [&](qsizetype frame) {
        // Cannot overflow: 65535 channels of -32768 still fit an int.
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += qFromLittleEndian<qint16>(data.constData() + (frame * channels + c) * 2);
        }
        return double(sum) / channels;
    };
    const qsizetype outFrames = qsizetype(std::floor(double(frames) * kTargetRate / rate));
    QByteArray out(outFrames * 2, Qt::Uninitialized);
    auto *target = reinterpret_cast<qint16 *>(out.data());
    const double step = double(rate) / kTargetRate;
    for (qsizetype i = 0; i < outFrames; ++i) {
        const double position = double(i) * step;
        double value = 0;
        if (step > 1.0) {
            // Shrinking the rate: the mean of the source frames the new one covers keeps what lies
            // above the new rate's limit from folding back as noise.
            const qsizetype first = std::max<qsizetype>(0, qsizetype(std::ceil(position - step / 2)));
            const qsizetype last = std::min<qsizetype>(frames - 1, qsizetype(std::floor(position + step / 2)));
            for (qsizetype f = first; f <= last; ++f) {
                value += sample(f);
            }
            value /= double(last - first + 1);
        } else {
            // Raising it: linear interpolation between the two nearest source frames.
            const qsizetype left = qsizetype(position);
            // The last source frame has no right neighbour, so it is blended with itself.
            const qsizetype right = std::min(left + 1, frames - 1);
            const double t = position - double(left);
            value = sample(left) * (1.0 - t) + sample(right) * t;
        }
        target[i] = qint16(std::clamp(std::lround(value), -32768l, 32767l));
    }
    return out;
}

QByteArray readWavAs16kMono(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return wavBytesAs16kMono(file.readAll());
}

} // namespace pellorin::speech
