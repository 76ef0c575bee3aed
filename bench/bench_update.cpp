// Update figures: the download of a large package from the update server
// (a separate sono-update-server process on loopback) through the blocking
// client into its file, alone and inside the update window with its
// progress display, with the process's memory meanwhile; and the
// installation of a package of many files over an installation that
// already holds them (extraction, backups, mirror, report).
//
//   bench_update [download MB] [install MB] [install files]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

#include <cstdio>

#include "data/DM_Sonopaine.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/Dialogs.h"
#include "support/update/InstalacaoTeste.h"
#include "tools/sonopack/PackageBuilder.h"
#include "update/PerguntasDialogos.h"
#include "update/U_Atualizacao.h"

using namespace sono;

namespace {

qint64 memoryKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()); }

void randomFile(const QString& path, qint64 bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  QByteArray block(1 << 20, Qt::Uninitialized);
  while (bytes > 0) {
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    const qint64 n = qMin<qint64>(bytes, block.size());
    f.write(block.constData(), n);
    bytes -= n;
  }
}

// The server as a maker runs it; returns its address.
QString startServer(QProcess& p, const QString& root) {
  p.start(QStringLiteral(SONO_UPDATE_SERVER), {"--root", root, "--port", "0"});
  if (!p.waitForReadyRead(10000)) qFatal("sono-update-server did not start");
  const QByteArray line = p.readLine();
  return QString::fromLatin1(line.mid(line.indexOf("http://")).trimmed());
}

// Peak resident memory seen while `f` runs (sampled every 20 ms).
struct Sampler {
  qint64 peak = 0;
  QTimer timer;
  Sampler() {
    QObject::connect(&timer, &QTimer::timeout, [this] { peak = qMax(peak, memoryKb("VmRSS:")); });
    timer.start(20);
  }
};

void download(const QString& base, qint64 mb, const QString& dir) {
  net::HttpClient c;
  QSaveFile out(QDir(dir).filePath("atualizacao.zip"));
  out.open(QIODevice::WriteOnly);
  const qint64 before = memoryKb("VmRSS:");
  Sampler s;
  QElapsedTimer t;
  t.start();
  const net::HttpResult r =
      c.get(QUrl(base + "/adm/atualiza/DADIDEZARORUZO/grande.zip"), &out, update::TExecucaoAtualizacao::kMaxPacote);
  out.commit();
  const double secs = t.nsecsElapsed() / 1e9;
  std::printf("download %lld MB, client alone:     %s in %.2f s = %.0f MB/s; RSS before %lld MB, peak %lld MB\n",
              static_cast<long long>(mb), r.ok ? "ok" : qPrintable(r.error), secs, mb / secs, before / 1024,
              s.peak / 1024);
}

void downloadInWindow(const QString& base, qint64 mb) {
  test::InstalacaoTeste inst(base);
  inst.definir("grande", "G-1");
  dialogs::ScopedResponder answers;
  TDM& dm = inst.iniciar();
  TFrmAtualizacao w(dm, inst.path());
  w.show();
  const qint64 before = memoryKb("VmRSS:");
  Sampler s;
  QElapsedTimer t;
  qint64 downloaded = 0;
  QObject::connect(w.execucao().http(), &net::HttpClient::workBegin, &w, [&](qint64 n) {
    if (n > 1000000) t.start();
  });
  QObject::connect(w.execucao().http(), &net::HttpClient::work, &w, [&](qint64 n) {
    if (t.isValid() && n > downloaded) downloaded = n;
  });
  double secs = 0;
  QObject::connect(w.execucao().http(), &net::HttpClient::workEnd, &w, [&] {
    if (t.isValid() && secs == 0) secs = t.nsecsElapsed() / 1e9;
  });
  w.ConnectButtonClick();
  QElapsedTimer guard;
  guard.start();
  while (!w.encerrada() && guard.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::printf(
      "download %lld MB, in the window:    %lld bytes in %.2f s = %.0f MB/s; RSS before %lld MB, peak %lld MB\n",
      static_cast<long long>(mb), static_cast<long long>(downloaded), secs, mb / secs, before / 1024, s.peak / 1024);
}

void install(const QString& base, qint64 mb, int files) {
  QTemporaryDir dir;
  test::InstalacaoTeste inst(base);
  const qint64 each = mb * 1024 * 1024 / files;
  for (int i = 0; i < files; ++i) {
    const QString name = QStringLiteral("Pasta%1/arquivo%2.wav").arg(i % 10).arg(i);
    randomFile(QDir(dir.path()).filePath("pacote/" + name), each);
    inst.write(name, "antigo");
  }
  QString error;
  if (!pack::buildPackage(dir.filePath("pacote"), {}, dir.filePath("p.zip"), &error)) qFatal("%s", qPrintable(error));
  // What the set-up wrote (the installation's files and the package, each
  // tens of thousands of files) goes to the disk first: left dirty, it is
  // flushed under the database's first requests, which then outlast their
  // bound, and the figures would be the set-up's.
  QElapsedTimer setUp;
  setUp.start();
  ::sync();
  std::printf("install set-up flushed to the disk in %.2f s\n", setUp.nsecsElapsed() / 1e9);
  dialogs::ScopedResponder answers;
  TDM& dm = inst.iniciar();
  update::TExecucaoAtualizacao run(dm, inst.path(), std::make_shared<update::TPerguntasDialogos>(nullptr, QString()));
  QDir(inst.path()).mkdir("Atualizacoes");
  QFile::copy(dir.filePath("p.zip"), inst.file("Atualizacoes/atualizacao.zip"));
  // The board's 30 ms timers stand for its responsiveness: the longest
  // gap between two of their ticks while the installation runs.
  QElapsedTimer desdeTique;
  qint64 maiorPausa = 0;
  int tiques = 0;
  QTimer tique;
  QObject::connect(&tique, &QTimer::timeout, &tique, [&] {
    if (desdeTique.isValid()) maiorPausa = qMax(maiorPausa, desdeTique.elapsed());
    desdeTique.restart();
    ++tiques;
  });
  tique.start(30);
  desdeTique.start();
  const int fdsAntes = openFiles();
  QElapsedTimer t;
  t.start();
  run.instalar(QStringLiteral("p.zip"));
  const double secs = t.nsecsElapsed() / 1e9;
  tique.stop();
  const bool ok = inst.read(QStringLiteral("Pasta3/arquivo3.wav")).size() == each &&
                  inst.read(QStringLiteral("Pasta3/arquivo3-old.wav")) == "antigo";
  std::printf("install %lld MB in %d files:         %s in %.2f s (%s)\n", static_cast<long long>(mb), files,
              ok ? "installed" : "NOT installed", secs, qPrintable(answers.texts().join(" | ")));
  std::printf("  a 30 ms timer meanwhile: %d ticks, longest gap %lld ms\n", tiques,
              static_cast<long long>(maiorPausa));
  std::printf("  open files before %d, after %d\n", fdsAntes, openFiles());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const qint64 downloadMb = argc > 1 ? atoll(argv[1]) : 200;
  const qint64 installMb = argc > 2 ? atoll(argv[2]) : 50;
  const int installFiles = argc > 3 ? atoi(argv[3]) : 500;

  QTemporaryDir root;
  QDir(root.path()).mkpath("pacotes");
  randomFile(QDir(root.path()).filePath("pacotes/grande.zip"), downloadMb << 20);
  QFile versions(QDir(root.path()).filePath("versoes.txt"));
  versions.open(QIODevice::WriteOnly);
  versions.write("grande grande.zip\n");
  versions.close();
  QProcess server;
  const QString base = startServer(server, root.path());

  QTemporaryDir out;
  download(base, downloadMb, out.path());
  downloadInWindow(base, downloadMb);
  install(base, installMb, installFiles);
  server.terminate();
  server.waitForFinished(5000);
  return 0;
}
