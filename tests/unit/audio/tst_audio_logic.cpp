// Tables for the pure parts of the audio engine.
#include <QBuffer>
#include <QTest>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/AudioContent.h"
#include "platform/audio/Limiter.h"
#include "platform/audio/SampleRing.h"

using namespace sono::audio;

namespace {

// Little-endian bytes, low byte first. For example, le(44100, 4) gives 0x44, 0xAC, 0x00, 0x00.
QByteArray le(quint32 v, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  return out;
}

// Builds the chunk id, then a 4-byte size, then the body, with a NUL added after an odd body. For
// example, chunk("LIST", "abc") is 4 + 4 + 3 + 1 = 12 bytes. statedSize lets a row write a size
// that disagrees with the body.
QByteArray chunk(const QByteArray& id, const QByteArray& body, qint64 statedSize = -1) {
  QByteArray c = id + le(quint32(statedSize < 0 ? body.size() : statedSize), 4) + body;
  if (body.size() & 1) c += '\0';
  return c;
}

// The RIFF size counts "WAVE" as well as the chunks, hence the + 4. The 12-byte header is where
// the expected offsets below start.
QByteArray riff(const QByteArray& chunks) { return "RIFF" + le(quint32(chunks.size() + 4), 4) + "WAVE" + chunks; }

}  // namespace

class TestAudioLogic : public QObject {
  Q_OBJECT
 private slots:
  void limiterKeepsFullScale_data() {
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("expectedPeak");  // after the limiter settles
    QTest::newRow("quiet passes untouched") << 0.5 << 0.5;
    QTest::newRow("full scale passes") << 1.0 << 1.0;
    QTest::newRow("twice full scale") << 2.0 << 1.0;
    QTest::newRow("a hundred voices in phase") << 100.0 << 1.0;
  }
  void limiterKeepsFullScale() {
    QFETCH(double, amplitude);
    QFETCH(double, expectedPeak);
    Limiter limiter(48000);
    // Interleaved stereo carrying one second of a 440 Hz sine, the same on both channels.
    std::vector<float> x(48000 * 2);
    for (size_t f = 0; f < 48000; ++f)
      x[2 * f] = x[2 * f + 1] = float(amplitude * std::sin(2 * M_PI * 440 * double(f) / 48000));
    limiter.process(x.data(), 48000, 2);
    float peakAll = 0, peakLate = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      peakAll = std::max(peakAll, std::fabs(x[i]));
      // Only the second half counts toward the settled peak, after the limiter has had time to
      // react.
      if (i >= x.size() / 2) peakLate = std::max(peakLate, std::fabs(x[i]));
    }
    QVERIFY(peakAll <= 1.0f);  // never beyond full scale, not even at the first peak
    QVERIFY2(std::fabs(peakLate - float(expectedPeak)) < 0.01f, qPrintable(QString::number(peakLate)));
    // The waveform keeps its shape: a sign is never flipped (no wrap).
    Limiter again(48000);
    std::vector<float> y(x.size());
    for (size_t f = 0; f < 48000; ++f)
      y[2 * f] = y[2 * f + 1] = float(amplitude * std::sin(2 * M_PI * 440 * double(f) / 48000));
    std::vector<float> before = y;
    again.process(y.data(), 48000, 2);
    for (size_t i = 0; i < y.size(); ++i) QVERIFY(before[i] * y[i] >= 0.0f);
  }

  // 100 frames at 4.0 pull the gain below 0.3. A second at 0.1 must bring it back to exactly 1,
  // passing the last sample unchanged.
  void limiterRecovers() {
    Limiter limiter(48000, 80.0);
    std::vector<float> burst(2 * 100, 4.0f);
    limiter.process(burst.data(), 100, 2);
    QVERIFY(limiter.gain() < 0.3f);
    std::vector<float> quiet(2 * 48000, 0.1f);
    limiter.process(quiet.data(), 48000, 2);
    QCOMPARE(limiter.gain(), 1.0f);
    QCOMPARE(quiet.back(), 0.1f);
  }

  // Values within headroom are kept, larger ones are clamped to ±16, infinity becomes 16, and NaN
  // becomes 0.
  void saneSample_data() {
    QTest::addColumn<float>("in");
    QTest::addColumn<float>("out");
    QTest::newRow("ordinary") << 0.25f << 0.25f;
    QTest::newRow("float headroom kept") << 3.0f << 3.0f;
    QTest::newRow("huge") << 1e30f << 16.0f;
    QTest::newRow("huge negative") << -1e30f << -16.0f;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 16.0f;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
  }
  void saneSample() {
    QFETCH(float, in);
    QFETCH(float, out);
    QCOMPARE(sono::audio::saneSample(in), out);
  }

  // With 5 frames of 2 channels, writing 4 frames leaves 1 free. Consuming 3 frames frees room for
  // 4 more, so 5 frames are readable. peek returns two spans because the data wraps past the end
  // of the storage; joined in order, they give frames 4 to 8.
  void ringWrapsAround() {
    SampleRing ring;
    ring.reset(5, 2);
    const float a[] = {1, 1, 2, 2, 3, 3, 4, 4};
    QCOMPARE(ring.write(a, 4), size_t(4));
    QCOMPARE(ring.writable(), size_t(1));
    ring.consume(3);
    const float b[] = {5, 5, 6, 6, 7, 7, 8, 8};
    QCOMPARE(ring.write(b, 4), size_t(4));  // 1 + 3 freed
    QCOMPARE(ring.readable(), size_t(5));
    const SampleRing::Span s = ring.peek(5);
    QCOMPARE(s.na + s.nb, size_t(5));
    std::vector<float> got(s.a, s.a + s.na * 2);
    got.insert(got.end(), s.b, s.b + s.nb * 2);
    QCOMPARE(got, (std::vector<float>{4, 4, 5, 5, 6, 6, 7, 7, 8, 8}));
    QCOMPARE(ring.write(a, 1), size_t(0));  // full
  }

  // Capacity is kSize: a push into a full queue fails, front gives the oldest mark, and one pop
  // makes room again.
  void marksQueueIsBounded() {
    MarkQueue q;
    for (std::int64_t i = 0; i < std::int64_t(MarkQueue::kSize); ++i) QVERIFY(q.push(i * 10));
    QVERIFY(!q.push(1));
    std::int64_t m = -1;
    QVERIFY(q.front(m));
    QCOMPARE(m, 0);
    q.pop();
    QVERIFY(q.push(999));
  }

  void waveLayout_data() {
    const QByteArray fmt50 = chunk("fmt ", le(0x0050, 2) + le(2, 2) + le(44100, 4) + QByteArray(22 + 8, '\0'));
    // PCM format with 2 channels at 44100 Hz, 16 bits each. The byte rate is 44100 × 4 = 176400
    // and the block is 4 bytes.
    const QByteArray fmtPcm = chunk("fmt ", le(1, 2) + le(2, 2) + le(44100, 4) + le(176400, 4) + le(4, 2) + le(16, 2));
    const QByteArray data = chunk("data", QByteArray(100, 'x'));
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("tag");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("content");
    // The data starts after the 12-byte RIFF header, the whole fmt chunk and the data chunk's own
    // 8-byte header.
    QTest::newRow("PCM") << riff(fmtPcm + data) << 1 << qint64(12 + fmtPcm.size() + 8) << qint64(100)
                         << int(AudioContent::Wave);
    QTest::newRow("MPEG layer II") << riff(fmt50 + data) << 0x50 << qint64(12 + fmt50.size() + 8) << qint64(100)
                                   << int(AudioContent::WaveMpeg);
    QTest::newRow("odd chunk padded") << riff(chunk("LIST", "abc") + fmt50 + data) << 0x50
                                      << qint64(12 + 12 + fmt50.size() + 8) << qint64(100)
                                      << int(AudioContent::WaveMpeg);
    // A data size stated past the end of the file is cut to the 10 bytes actually present.
    QTest::newRow("data size past the end")
        << riff(fmt50 + chunk("data", QByteArray(10, 'x'), 0x7FFFFFF0)) << 0x50 << qint64(12 + fmt50.size() + 8)
        << qint64(10) << int(AudioContent::WaveMpeg);
    // Without a data chunk the offset is -1 and the size 0, and the content reads as Wave rather
    // than WaveMpeg.
    QTest::newRow("no data chunk") << riff(fmt50) << 0x50 << qint64(-1) << qint64(0) << int(AudioContent::Wave);
    // A chunk size past the end stops the walk before fmt is read, so the tag stays 0.
    QTest::newRow("chunk size past the end") << riff(chunk("junk", "", 0xFFFFFFF0) + fmt50 + data) << 0 << qint64(-1)
                                             << qint64(0) << int(AudioContent::Wave);
    QTest::newRow("not RIFF") << QByteArray("text, not a sound") << 0 << qint64(-1) << qint64(0)
                              << int(AudioContent::Unknown);
  }
  void waveLayout() {
    QFETCH(QByteArray, file);
    QFETCH(int, tag);
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    QFETCH(int, content);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const WaveLayout l = readWaveLayout(buffer);
    QCOMPARE(l.formatTag, tag);
    QCOMPARE(l.dataOffset, offset);
    QCOMPARE(l.dataSize, size);
    QCOMPARE(int(detectAudioContent(buffer)), content);
  }
};

QTEST_GUILESS_MAIN(TestAudioLogic)
#include "tst_audio_logic.moc"
