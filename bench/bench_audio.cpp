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
//  4. press → heard side by side with paplay of the same file on the same
//     sink, 20 times, each pair in one recording (and the same while another
//     voice of ours sounds, and beside aplay);
//  5. CPU of the whole process and underruns with 64, 128 and 256 looping
//     MP3 voices at another rate than the device's, with the other core
//     busy, and how many of 256 distinct tones one recording holds;
//  6. idle: CPU of this process and of the sound server over 20 s with
//     nothing sounding, whether our stream is still in the sound server,
//     and the first press after 35 s of silence heard beside paplay;
//  7. the first press of a fresh process, over 50 restarts.
//   bench_audio [--only fade|first|startup|heard|load|idle|restarts] [--restarts N]
#include <sys/resource.h>
#include <sys/types.h>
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

// Onsets in a recording: the first sample above `level` after at least
// 100 ms below it, in ms from the recording's start.
std::vector<double> onsetsMs(const std::vector<std::int16_t>& s, int level) {
  std::vector<double> onsets;
  const int rate = MonitorRecorder::kRate;
  size_t quiet = size_t(rate);  // samples since the last loud one
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(int(s[i])) > level) {
      if (quiet > size_t(rate / 10)) onsets.push_back(double(i) * 1000.0 / rate);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return onsets;
}

// One recording holding our press and a paplay of the same file, 600 ms
// apart (paplay first when asked). The start of each is taken on this
// process's clock just before the call (for paplay: before it is spawned,
// so its own start-up counts against it, as an operator's launcher would);
// each is heard at its onset in the recording. The recording's own start is
// unknown but common to both, so (heard − started) of ours minus that of
// paplay is exact up to the sink's clock. Also gives what the engine itself
// expects: press → first frame due at the device's output.
struct HeardPair {
  bool ok = false;
  double oursMinusPaplay = 0;
  double engineDueMs = 0;
};

HeardPair heardPair(const QString& file, bool paplayFirst) {
  HeardPair r;
  MonitorRecorder rec(kDefaultSink);
  if (!rec.start()) return r;
  QElapsedTimer clock;
  clock.start();
  double tOurs = 0, tPaplay = 0;
  auto ours = std::make_unique<Player>(defaultDevice());
  auto runOurs = [&] {
    tOurs = double(clock.nsecsElapsed()) / 1e6;
    ours->play(file);
    QTest::qWait(600);
  };
  auto runPaplay = [&] {
    QProcess paplay;
    tPaplay = double(clock.nsecsElapsed()) / 1e6;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("--device=%1").arg(kDefaultSink), file});
    paplay.waitForFinished(5000);
    QTest::qWait(400);
  };
  if (paplayFirst) {
    runPaplay();
    runOurs();
  } else {
    runOurs();
    runPaplay();
  }
  QTest::qWait(100);
  const sono::audio::VoiceTimes times = ours->output->startTimes();
  const std::vector<double> on = onsetsMs(rec.stop(), 1600);
  if (on.size() != 2) return r;
  const double heardOurs = paplayFirst ? on[1] : on[0], heardPaplay = paplayFirst ? on[0] : on[1];
  r.oursMinusPaplay = (heardOurs - tOurs) - (heardPaplay - tPaplay);
  r.engineDueMs = times.firstDacNs > 0 ? double(times.firstDacNs - times.pressNs) / 1e6 : -1;
  r.ok = true;
  return r;
}

void printHeard(const char* label, const std::vector<HeardPair>& pairs) {
  std::vector<double> diff, due;
  for (const HeardPair& p : pairs)
    if (p.ok) {
      diff.push_back(p.oursMinusPaplay);
      due.push_back(p.engineDueMs);
    }
  std::printf("   %-34s ours minus paplay: median %+5.1f ms, worst %+5.1f (best %+5.1f; %zu pairs) | engine's own "
              "press->due at the device %4.1f ms\n",
              label, median(diff), percentile(diff, 1), percentile(diff, 0), diff.size(), median(due));
}

// 4. Press → heard beside paplay: 20 pairs, the order alternating; then 20
// with a quiet voice of ours already sounding (the stream running); then
// aplay once more for the record.
void heardBeside(const QString& file, const QString& hum) {
  std::printf("\n4. Press -> heard beside paplay (same file, same sink; each pair in one recording)\n");
  std::vector<HeardPair> pairs;
  for (int n = 0; n < 20; ++n) pairs.push_back(heardPair(file, n % 2 == 1));
  printHeard("nothing else sounding:", pairs);
  {
    Player background(defaultDevice());
    background.output->setLooping(true);
    background.play(hum);
    QTest::qWait(200);
    pairs.clear();
    for (int n = 0; n < 20; ++n) pairs.push_back(heardPair(file, n % 2 == 1));
    printHeard("another voice of ours sounding:", pairs);
  }
  std::vector<double> vsAplay;
  for (int n = 0; n < 6; ++n) {
    MonitorRecorder rec(kDefaultSink);
    if (!rec.start()) return;
    QElapsedTimer clock;
    clock.start();
    Player p(defaultDevice());
    const double tOurs = double(clock.nsecsElapsed()) / 1e6;
    p.play(file);
    QTest::qWait(600);
    const double tAplay = double(clock.nsecsElapsed()) / 1e6;
    QProcess aplay;
    aplay.start(QStringLiteral("aplay"), {QStringLiteral("-q"), QStringLiteral("-D"), QString(kDefaultSink), file});
    aplay.waitForFinished(5000);
    QTest::qWait(300);
    const std::vector<double> on = onsetsMs(rec.stop(), 1600);
    if (on.size() == 2) vsAplay.push_back((on[0] - tOurs) - (on[1] - tAplay));
  }
  std::printf("   %-34s ours minus aplay:  median %+5.1f ms (%zu pairs)\n", "nothing else sounding:",
              median(vsAplay), vsAplay.size());
  sono::audio::MixerFigures fig;
  sono::audio::mixerFigures(defaultDevice(), fig);
  std::printf(
      "   (the mixer: %d Hz, period %d frames, output latency %.1f ms as the device reports it, buffer step %d; "
      "%lld starts, %lld device underflows, %lld of them in a start's first buffer)\n",
      fig.sampleRate, fig.periodFrames, fig.outputLatency * 1000, fig.latencyStep, (long long)fig.starts,
      (long long)fig.deviceUnderflows, (long long)fig.startUnderflows);
}

// CPU seconds (user + system) of a process so far, from /proc/<pid>/stat.
double procCpuSeconds(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = f.readAll();
  // Fields after the command name (which may hold spaces) in parentheses.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

pid_t soundServerPid() {
  QFile f(qEnvironmentVariable("SONO_TEST_RUNTIME") + QStringLiteral("/pulse/pulseaudio.pid"));
  return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
}

// What the sound server holds of this process: "none", or its streams'
// states ("running", "corked").
QString ourSinkInputs() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
  pactl.waitForFinished(5000);
  const QString out = QString::fromUtf8(pactl.readAllStandardOutput());
  QStringList found;
  const QString mine = QStringLiteral("application.process.id = \"%1\"").arg(getpid());
  for (const QString& block : out.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
    if (!block.contains(mine)) continue;
    found << (block.contains(QStringLiteral("Corked: yes")) ? QStringLiteral("corked") : QStringLiteral("running"));
  }
  return found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral(", "));
}

// 6. Idle: after a press has ended, nothing sounds.
void idle(const QString& beep) {
  std::printf("\n6. Idle (nothing sounding after one press)\n");
  {
    Player p(defaultDevice());
    p.play(beep);
    (void)QTest::qWaitFor([&] { return p.stops > 0; }, 5000);
  }
  QTest::qWait(500);
  const pid_t server = soundServerPid();
  const double self0 = procCpuSeconds(getpid()), server0 = server ? procCpuSeconds(server) : -1;
  QElapsedTimer t;
  t.start();
  QTest::qWait(20000);
  const double wall = double(t.elapsed()) / 1000;
  const double self = procCpuSeconds(getpid()) - self0, srv = server ? procCpuSeconds(server) - server0 : -1;
  std::printf("   over 20 s: this process %.2f %% of a core, the sound server %.2f %% (it also serves the test's\n"
              "   own keep-alive streams); our streams in the sound server now: %s\n",
              100 * self / wall, server ? 100 * srv / wall : -1.0, qPrintable(ourSinkInputs()));
  QTest::qWait(15000);
  std::printf("   after 35 s: our streams in the sound server: %s\n", qPrintable(ourSinkInputs()));
  std::vector<HeardPair> first{heardPair(beep, false)};
  printHeard("first press after 35 s of silence:", first);
  std::vector<HeardPair> next;
  for (int n = 0; n < 4; ++n) next.push_back(heardPair(beep, n % 2 == 1));
  printHeard("the presses after it:", next);
}

// 7. One press in a fresh process, as the board makes it: the warm-up at
// start-up, the window showing, then the press.
int firstPressChild(const QString& file) {
  sono::audio::warmUp(defaultDevice());
  QTest::qWait(1500);
  Player p(defaultDevice());
  const std::int64_t t0 = sono::audio::monotonicNs();
  if (!p.play(file)) return 1;
  const double call = double(sono::audio::monotonicNs() - t0) / 1e6;
  (void)QTest::qWaitFor([&] { return p.output->startTimes().firstDacNs != 0; }, 3000);
  const sono::audio::VoiceTimes times = p.output->startTimes();
  std::printf("%.2f %.2f %.2f\n", call, double(times.firstMixNs - times.pressNs) / 1e6,
              double(times.firstDacNs - times.pressNs) / 1e6);
  return 0;
}

void restarts(const QString& self, const QString& file, int count) {
  std::printf("\n7. First press of a fresh process (warm-up, 1.5 s, press), %d restarts\n", count);
  std::vector<double> call, mix, due;
  for (int n = 0; n < count; ++n) {
    QProcess child;
    child.start(self, {QStringLiteral("--first-child"), file});
    child.waitForFinished(30000);
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 3) continue;
    call.push_back(f[0].toDouble());
    mix.push_back(f[1].toDouble());
    due.push_back(f[2].toDouble());
  }
  const auto over = std::count_if(due.begin(), due.end(), [](double v) { return v > 20; });
  std::printf("   press call      median %6.2f ms, worst %6.2f\n", median(call), percentile(call, 1));
  std::printf("   press->in mix   median %6.2f ms, worst %6.2f\n", median(mix), percentile(mix, 1));
  std::printf("   press->due at the device output (the engine's figure): median %6.2f ms, worst %6.2f; "
              "%lld of %zu over 20 ms\n",
              median(due), percentile(due, 1), (long long)over, due.size());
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
    std::printf(
        "   x%-3d CPU %5.1f %% of one core, voice underruns %d, device underflows %lld, voices in the mix %d, "
        "buffer %.1f ms\n",
        count, 100 * cpu / wall, under, (long long)(f1.deviceUnderflows - f0.deviceUnderflows), f1.voices,
        f1.outputLatency * 1000);
    if (record) {
      const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
      const int first = a.firstSoundMs(0.0005);
      int heard = 0, steady = 0;
      for (int k = 0; k < count; ++k) {
        heard += a.toneLevel(200 + 15 * k, first + 1500, first + 2500) > 0.001;
        steady += a.steadyLevel(200 + 15 * k, first + 1500, first + 4500) > 0.001;
      }
      std::printf("   %d of %d distinct tones in one second of the recording (one phase-coherent sum over the second)\n",
                  heard, count);
      std::printf("   %d of %d as the median of 200 ms blocks over 3 s (a loop's seam or a server slip spoils one "
                  "block, not the whole)\n",
                  steady, count);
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
  if (args.value(1) == QLatin1String("--first-child")) return firstPressChild(args.value(2));
  const int onlyAt = int(args.indexOf(QStringLiteral("--only")));
  const QString only = onlyAt > 0 ? args.value(onlyAt + 1) : QString();
  const int restartsAt = int(args.indexOf(QStringLiteral("--restarts")));
  const int restartCount = restartsAt > 0 ? args.value(restartsAt + 1).toInt() : 50;
  auto want = [&](const char* part) { return only.isEmpty() || only == QLatin1String(part); };

  QTemporaryDir dir;
  const QString wav3 = dir.filePath("3s.wav"), mp33 = dir.filePath("3s.mp3"), tone = dir.filePath("4s.wav");
  const QString beep = dir.filePath("beep.wav"), hum = dir.filePath("hum.wav");
  const QString minute = dir.filePath("minute.mp3"), hour = dir.filePath("60min.mp3");
  if (!writeTone(wav3, ToneKind::Wav, 440, 3) || !writeTone(mp33, ToneKind::Mp3Cbr, 440, 3) ||
      !writeTone(tone, ToneKind::Wav, 440, 4) || !writeTone(beep, ToneKind::Wav, 1000, 0.2, 0.5) ||
      !writeTone(hum, ToneKind::Wav, 300, 2, 0.02) ||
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
  if (want("heard")) heardBeside(beep, hum);
  if (want("load")) load(dir);
  if (want("idle")) idle(beep);
  if (want("restarts")) restarts(app.applicationFilePath(), wav3, restartCount);
  return 0;
}
