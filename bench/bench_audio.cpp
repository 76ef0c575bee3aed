// Figures of the audio engine on the test sound server (start it first:
// scripts/services/sound-server start, with SONO_TEST_RUNTIME set). No
// figure is judged here; each is printed beside what it is measured as.
//  1. second press → fade heard to start, and → silence (−60 dB), at
//     NumBuffers 10, 100 and 200, aligned on the same voice's start as
//     heard (a sink monitor recording), medians of 10;
//  2. press → first frame of the voice in a callback's output (and press →
//     voice ready in the mixer), p50/p99/max, WAV and MP3, a 3-second and a
//     60-minute MP3, idle and with 60 voices sounding;
//  3. first press after start-up (with the warm-up, and without) beside
//     later presses — each in a fresh process;
//  4. press → heard side by side with paplay and aplay of the same file,
//     from one recording;
//  5. CPU of the whole process and underruns with 64, 128 and 256 looping
//     MP3 voices at another rate than the device's, with the other core
//     busy, and how many of 256 distinct tones one recording holds.
//   bench_audio [--only fade|first|startup|heard|load]
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WaveOut.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/TestSoundServer.h"
#include "support/audio/TestVoice.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono::test;

namespace {

using Player = TestVoice;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// A long MP3 without any length header, made of copies of one minute.
bool writeLongMp3(const QString& path, const QString& minute, int minutes) {
  QFile in(minute);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray one = in.readAll();
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  for (int i = 0; i < minutes; ++i) out.write(one);
  return true;
}

int defaultDevice() { return deviceNumberNamed(kDefaultSink); }

// 1. Fades: the start as heard is the reference for the press that fades.
void fades(const QString& tone) {
  std::printf("\n1. Second press -> fade (500 ms) heard to start / silent (-60 dB), ms after the press\n");
  for (int buffers : {10, 100, 200}) {
    std::vector<double> starts, silences;
    for (int n = 0; n < 10; ++n) {
      MonitorRecorder rec(kDefaultSink);
      if (!rec.start()) return;
      Player p(defaultDevice(), buffers);
      QElapsedTimer clock;
      clock.start();
      if (!p.play(tone)) return;
      QTest::qWait(1000);
      const qint64 press = clock.elapsed();
      p.reader->fadeOut(500);
      (void)QTest::qWaitFor([&] { return p.stops > 0; }, 5000);
      QTest::qWait(50);
      const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
      const int first = a.firstSoundMs(0.02);
      const auto& w = a.windows();
      const double steady = w[size_t((first + 500) / ToneAnalysis::kWindowMs)];
      int i90 = -1, i50 = -1;
      for (size_t i = size_t((first + 500) / ToneAnalysis::kWindowMs); i < w.size(); ++i) {
        if (i90 < 0 && w[i] < 0.9 * steady) i90 = int(i);
        if (w[i] < 0.5 * steady) {
          i50 = int(i);
          break;
        }
      }
      if (first < 0 || i90 < 0 || i50 <= i90) continue;
      const double t90 = (i90 + 0.5) * 10, t50 = (i50 + 0.5) * 10;
      const double l90 = w[size_t(i90)] / steady, l50 = w[size_t(i50)] / steady;
      const double start = t90 - (1.0 - l90) / ((l90 - l50) / (t50 - t90));
      const double silent = a.lastSoundMs(steady * 0.001) + 10;
      starts.push_back(start - double(first) - double(press));
      silences.push_back(silent - double(first) - double(press));
    }
    sono::audio::MixerFigures fig;
    sono::audio::mixerFigures(defaultDevice(), fig);
    std::printf("   NumBuffers %3d: fade starts %6.1f ms, silent at %6.1f ms (medians of %zu; period %.1f ms)\n",
                buffers, median(starts), median(silences), starts.size(),
                1000.0 * fig.periodFrames / std::max(fig.sampleRate, 1));
  }
}

// 2. Press → first frame.
void firstFrames(const QString& label, const QString& file, int presses) {
  std::vector<double> ready, mixed, pressCost;
  for (int n = 0; n < presses; ++n) {
    Player p(defaultDevice());
    QElapsedTimer t;
    t.start();
    if (!p.play(file)) {
      std::printf("   %-34s could not play\n", qPrintable(label));
      return;
    }
    pressCost.push_back(double(t.nsecsElapsed()) / 1e6);
    (void)QTest::qWaitFor([&] { return p.output->startTimes().firstMixNs != 0; }, 2000);
    const sono::audio::VoiceTimes times = p.output->startTimes();
    ready.push_back(double(times.queuedNs - times.pressNs) / 1e6);
    mixed.push_back(double(times.firstMixNs - times.pressNs) / 1e6);
    p.output->stop();
    QTest::qWait(5);
  }
  std::printf(
      "   %-34s press->in the mix p50 %5.2f p99 %5.2f max %5.2f ms | ready %5.2f/%5.2f/%5.2f | press call "
      "%5.2f/%5.2f/%5.2f\n",
      qPrintable(label), percentile(mixed, 0.5), percentile(mixed, 0.99), percentile(mixed, 1.0),
      percentile(ready, 0.5), percentile(ready, 0.99), percentile(ready, 1.0), percentile(pressCost, 0.5),
      percentile(pressCost, 0.99), percentile(pressCost, 1.0));
}

// 3. One press in a fresh process, with or without the warm-up.
int startupChild(const QString& file, bool warm) {
  if (warm) {
    sono::audio::warmUp(defaultDevice());
    QTest::qWait(1500);  // the window would be showing by then
  }
  std::vector<double> ms;
  for (int n = 0; n < 6; ++n) {
    Player p(defaultDevice());
    QElapsedTimer t;
    t.start();
    if (!p.play(file)) return 1;
    const double call = double(t.nsecsElapsed()) / 1e6;
    (void)QTest::qWaitFor([&] { return p.output->startTimes().firstMixNs != 0; }, 3000);
    const sono::audio::VoiceTimes times = p.output->startTimes();
    std::printf("%.2f %.2f\n", call, double(times.firstMixNs - times.pressNs) / 1e6);
    p.output->stop();
    QTest::qWait(100);
  }
  return 0;
}

void startup(const QString& self, const QString& file) {
  std::printf("\n3. First press after start-up (fresh process; press call / press->in the mix, ms)\n");
  for (bool warm : {true, false}) {
    QProcess child;
    child.start(self,
                {QStringLiteral("--startup-child"), file, warm ? QStringLiteral("warm") : QStringLiteral("cold")});
    child.waitForFinished(30000);
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2) {
      std::printf("   %s: no figures\n", warm ? "warm-up" : "no warm-up");
      continue;
    }
    std::vector<double> later;
    for (int i = 1; i < lines.size(); ++i) later.push_back(lines[i].split(' ').value(1).toDouble());
    std::printf("   %-11s first press %s   later presses (median) %.2f ms in the mix\n",
                warm ? "warm-up:" : "no warm-up:", lines[0].constData(), median(later));
  }
}

// 4. Press → heard beside paplay and aplay: in one recording, our press, then
// paplay, then aplay, each 600 ms after the last; the differences of heard
// minus started between them are what an operator would notice.
void heardBeside(const QString& file) {
  std::printf("\n4. Start -> heard beside paplay and aplay (same file, same sink, one recording)\n");
  std::vector<double> vsPaplay, vsAplay;
  for (int n = 0; n < 8; ++n) {
    MonitorRecorder rec(kDefaultSink);
    if (!rec.start()) return;
    QElapsedTimer clock;
    clock.start();
    Player p(defaultDevice());
    const double tOurs = double(clock.nsecsElapsed()) / 1e6;
    p.play(file);
    QTest::qWait(600);
    const double tPaplay = double(clock.nsecsElapsed()) / 1e6;
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("--device=%1").arg(kDefaultSink), file});
    paplay.waitForFinished(5000);
    QTest::qWait(400);
    const double tAplay = double(clock.nsecsElapsed()) / 1e6;
    QProcess aplay;
    aplay.start(QStringLiteral("aplay"), {QStringLiteral("-q"), QStringLiteral("-D"), QString(kDefaultSink), file});
    aplay.waitForFinished(5000);
    QTest::qWait(300);
    const std::vector<std::int16_t> s = rec.stop();
    // Onsets: the first sample above a tenth of the tone after each gap.
    std::vector<double> onsets;
    const int rate = MonitorRecorder::kRate;
    size_t quiet = size_t(rate);  // samples since the last loud one
    for (size_t i = 0; i < s.size(); ++i) {
      if (std::abs(int(s[i])) > 1600) {
        if (quiet > size_t(rate / 10)) onsets.push_back(double(i) * 1000.0 / rate);
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    if (onsets.size() != 3) continue;
    // heard − started, relative between the three starters.
    vsPaplay.push_back((onsets[0] - tOurs) - (onsets[1] - tPaplay));
    vsAplay.push_back((onsets[0] - tOurs) - (onsets[2] - tAplay));
  }
  std::printf("   press->heard minus paplay start->heard: median %+.1f ms (min %+.1f, max %+.1f; %zu runs)\n",
              median(vsPaplay), percentile(vsPaplay, 0), percentile(vsPaplay, 1), vsPaplay.size());
  std::printf("   press->heard minus aplay  start->heard: median %+.1f ms (min %+.1f, max %+.1f)\n", median(vsAplay),
              percentile(vsAplay, 0), percentile(vsAplay, 1));
  sono::audio::MixerFigures fig;
  sono::audio::mixerFigures(defaultDevice(), fig);
  std::printf("   (the mixer: %d Hz, period %d frames, output latency %.1f ms as the device reports it)\n",
              fig.sampleRate, fig.periodFrames, fig.outputLatency * 1000);
}

// 5. Many voices at once, with the other core kept busy.
void load(const QTemporaryDir& dir) {
  std::printf("\n5. Looping MP3 voices at 48 kHz on the 44.1 kHz device (resampled on the feeders), other core busy\n");
  std::vector<QString> files;
  for (int k = 0; k < 256; ++k) {
    const QString f = dir.filePath(QStringLiteral("v%1.mp3").arg(k));
    if (!writeTone(f, ToneKind::Mp3Cbr, 200 + 15 * k, 3.0, 0.002, 48000, 2)) return;
    files.push_back(f);
  }
  QProcess busy;
  busy.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
  for (int count : {64, 128, 256}) {
    const bool record = count == 256;
    MonitorRecorder rec(kDefaultSink);
    if (record && !rec.start()) return;
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < count; ++i) {
      auto p = std::make_unique<Player>(defaultDevice());
      p->output->setLooping(true);
      if (!p->play(files[size_t(i)])) {
        std::printf("   x%d: start %d failed\n", count, i + 1);
        break;
      }
      players.push_back(std::move(p));
    }
    QTest::qWait(1000);
    sono::audio::MixerFigures f0;
    sono::audio::mixerFigures(defaultDevice(), f0);
    int under0 = 0;
    for (auto& p : players) under0 += p->output->underruns();
    const double c0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    QTest::qWait(5000);
    const double cpu = cpuSeconds() - c0, wall = double(t.elapsed()) / 1000;
    int under = -under0, playing = 0;
    for (auto& p : players) {
      under += p->output->underruns();
      playing += p->output->isPlaying();
    }
    sono::audio::MixerFigures f1;
    sono::audio::mixerFigures(defaultDevice(), f1);
    std::printf("   x%-3d CPU %5.1f %% of one core, voice underruns %d, device underflows %lld, voices in the mix %d\n",
                count, 100 * cpu / wall, under, (long long)(f1.deviceUnderflows - f0.deviceUnderflows), f1.voices);
    if (record) {
      const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
      const int first = a.firstSoundMs(0.0005);
      int heard = 0;
      for (int k = 0; k < count; ++k) heard += a.toneLevel(200 + 15 * k, first + 1500, first + 2500) > 0.001;
      std::printf("   %d of %d distinct tones in one second of the recording\n", heard, count);
    }
    (void)playing;
  }
  busy.kill();
  busy.waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString problem = useTestSoundServer();
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    return 1;
  }
  const QStringList args = app.arguments();
  if (args.value(1) == QLatin1String("--startup-child"))
    return startupChild(args.value(2), args.value(3) == QLatin1String("warm"));
  const QString only = args.value(1) == QLatin1String("--only") ? args.value(2) : QString();
  auto want = [&](const char* part) { return only.isEmpty() || only == QLatin1String(part); };

  QTemporaryDir dir;
  const QString wav3 = dir.filePath("3s.wav"), mp33 = dir.filePath("3s.mp3"), tone = dir.filePath("4s.wav");
  const QString beep = dir.filePath("beep.wav");
  const QString minute = dir.filePath("minute.mp3"), hour = dir.filePath("60min.mp3");
  if (!writeTone(wav3, ToneKind::Wav, 440, 3) || !writeTone(mp33, ToneKind::Mp3Cbr, 440, 3) ||
      !writeTone(tone, ToneKind::Wav, 440, 4) || !writeTone(beep, ToneKind::Wav, 1000, 0.2, 0.5) ||
      !writeTone(minute, ToneKind::Mp3Cbr, 440, 60) || !stripXingFrame(minute) || !writeLongMp3(hour, minute, 60)) {
    std::fprintf(stderr, "cannot write the test files\n");
    return 1;
  }
  {  // the device's mixer is opened once, as the warm-up does at start-up
    Player p(defaultDevice());
    p.play(wav3);
    QTest::qWait(300);
  }

  if (want("fade")) fades(tone);
  if (want("first")) {
    std::printf("\n2. Press -> first frame (200 presses each; ms)\n");
    firstFrames("3 s WAV, idle", wav3, 200);
    firstFrames("3 s MP3, idle", mp33, 200);
    firstFrames("60 min MP3 (no length header), idle", hour, 200);
    std::vector<std::unique_ptr<Player>> others;
    for (int i = 0; i < 60; ++i) {
      others.push_back(std::make_unique<Player>(defaultDevice()));
      others.back()->output->setLooping(true);
      others.back()->play(mp33);
    }
    QTest::qWait(300);
    firstFrames("3 s WAV, 60 voices sounding", wav3, 200);
    firstFrames("3 s MP3, 60 voices sounding", mp33, 200);
    firstFrames("60 min MP3, 60 voices sounding", hour, 200);
  }
  if (want("startup")) startup(app.applicationFilePath(), wav3);
  if (want("heard")) heardBeside(beep);
  if (want("load")) load(dir);
  return 0;
}
