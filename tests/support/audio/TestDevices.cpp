/*
 * Starts a second PulseAudio server with one null sink in a temporary folder and exposes it to
 * ALSA as an extra device, through a configuration file added to ALSA_CONFIG_PATH. A test can then
 * kill that server to make the device vanish. addDevice appends further devices to the same file,
 * so setUp must run first. The two static helpers ask pactl, against whatever server the
 * environment names, how many playback streams are on a sink or belong to this process.
 */
#include "support/audio/TestDevices.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>

namespace sono::test {

TestDevices::TestDevices() { config_ = dir_.filePath(QStringLiteral("asoundrc")); }

TestDevices::~TestDevices() {
  if (server_.state() != QProcess::NotRunning) {
    server_.kill();
    server_.waitForFinished(5000);
  }
}

QString TestDevices::setUp() {
  if (!dir_.isValid()) return QStringLiteral("no temporary folder");
  // The server's runtime folder: XDG_RUNTIME_DIR below points the server at it, and the socket is
  // made there.
  const QString pulse = dir_.filePath(QStringLiteral("gone"));
  QDir().mkpath(pulse);
  const QString socket = pulse + QStringLiteral("/native");
  QFile pa(pulse + QStringLiteral("/default.pa"));
  if (!pa.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1").arg(pa.fileName());
  // With -n the default script is skipped and this one is used instead: an anonymous socket at a
  // known path, and a 44.1 kHz stereo null sink made the default.
  pa.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                          "load-module module-null-sink sink_name=gone rate=44100 channels=2\n"
                          "set-default-sink gone\n")
               .arg(socket)
               .toUtf8());
  pa.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pulse);
  server_.setProcessEnvironment(env);
  server_.setProgram(QStringLiteral("pulseaudio"));
  server_.setArguments({QStringLiteral("-n"), QStringLiteral("-F"), pa.fileName(), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=file:%1/log").arg(pulse)});
  // SIGKILL on the parent's death, so a crashed test leaves no server running.
  server_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  server_.start();
  if (!server_.waitForStarted(5000)) return QStringLiteral("pulseaudio did not start");
  // The socket file appearing shows the server takes clients; waitForStarted only says the process
  // exists.
  if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000))
    return QStringLiteral("the second sound server did not come up");

  QFile rc(config_);
  if (!rc.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1").arg(config_);
  rc.write(QStringLiteral("pcm.%1 {\n  type pulse\n  server \"unix:%2\"\n  device gone\n"
                          "  hint { show on description \"%1\" }\n}\n")
               .arg(kVanishingDevice, socket)
               .toUtf8());
  rc.close();
  // Keeps any path already set and adds this file after it.
  qputenv("ALSA_CONFIG_PATH", qgetenv("ALSA_CONFIG_PATH") + ':' + QFile::encodeName(config_));
  return {};
}

void TestDevices::killVanishingServer() {
  server_.kill();
  server_.waitForFinished(5000);
}

bool TestDevices::addDevice(const QString& name) {
  QFile rc(config_);
  // Append keeps the vanishing device's entry; unlike that entry, the new one names no server.
  if (!rc.open(QIODevice::Append)) return false;
  rc.write(QStringLiteral("pcm.%1 {\n  type pulse\n  device sono_a\n  hint { show on description \"%1\" }\n}\n")
               .arg(name)
               .toUtf8());
  return true;
}

int TestDevices::streamsOn(const QString& sink) {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"),
              {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  // -1 when either pactl call does not finish within 5 s.
  if (!pactl.waitForFinished(5000)) return -1;
  QProcess sinks;
  sinks.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
  if (!sinks.waitForFinished(5000)) return -1;
  // Sink lines: index, name, …; sink-input lines: index, sink index, …
  QByteArray index;
  for (const QByteArray& line : sinks.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.split('\t');
    // The sink's index is found by its name; with no matching sink, index stays empty and no
    // stream line matches it.
    if (f.size() > 1 && f[1] == sink.toUtf8()) index = f[0];
  }
  int count = 0;
  for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.split('\t');
    // A stream counts when its second field, the sink index, equals the one found.
    count += f.size() > 1 && f[1] == index;
  }
  return count;
}

int TestDevices::streamsOfThisProcess() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
  if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return -1;
  // Counts how often this process's id property appears in the long listing, once per stream the
  // process owns.
  const QByteArray mine = "application.process.id = \"" + QByteArray::number(qint64(getpid())) + '"';
  return int(pactl.readAllStandardOutput().count(mine));
}

}  // namespace sono::test
