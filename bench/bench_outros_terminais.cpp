// Two terminals on one database of the loopback server (start it with
// scripts/services/firebird-server start): terminal A renames a button,
// terminal B (data module and main window, offscreen) hears of it and
// rebuilds its board. Prints, over the rounds, the time from A's commit to
// the change heard on B and to B's board rebuilt with it; then the CPU time
// the process spends while both terminals only listen.
//
//   QT_QPA_PLATFORM=offscreen bench_outros_terminais [rounds] [idle seconds]

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "data/Schema.h"
#include "platform/firebird/FbError.h"
#include "platform/text/CodePage.h"
#include "support/data/TestDatabase.h"

using namespace sono;

namespace {

void print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-40s n=%3zu  median %7.2f ms  worst %7.2f ms\n", what, ms.size(), ms[ms.size() / 2], ms.back());
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` or `ms` have passed; false on time out.
// It spins, to see the moment: only for the measured rounds.
template <class F>
bool waitFor(F done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

std::unique_ptr<TDM> terminal(const QString& folder, const QString& conn) {
  QFile ini(QDir(folder).filePath("BaseKyrel.ini"));
  ini.open(QIODevice::WriteOnly);
  ini.write("[BANCO]\r\nCAMINHO=" + text::toAnsi(conn) + "\r\n");
  ini.close();
  auto dm = std::make_unique<TDM>(folder);
  dm->DataModuleCreate();
  return dm;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  const int idle = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
  QTemporaryDir dir, pastaA, pastaB;
  const QString conn = test::serverName(dir.filePath("OUTROS.FDB"));
  try {
    data::createDatabase(conn);
    test::Peer peer(conn);
    peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (1, 'Um', 100)");
    for (int i = 1; i <= 24; ++i)
      peer.exec("INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, PBO_CODIGO, BT_TIPO, "
                "BT_ORDEM) VALUES (GEN_ID(GEN_SONOPAINE, 1), 'nada.wav', 'Botao " +
                QByteArray::number(i) + "', 'N', 1, 'E', " + QByteArray::number(i) + ")");
  } catch (const fb::FbError& e) {
    std::printf("server: %s (is the server running? scripts/services/firebird-server start)\n",
                qPrintable(e.message()));
    return 1;
  }

  std::unique_ptr<TDM> a = terminal(pastaA.path(), conn);
  std::unique_ptr<TDM> b = terminal(pastaB.path(), conn);
  std::unique_ptr<TFrmSonopaine> w = app::criarJanelaPrincipal(*b, pastaB.path());
  w->resize(1000, 600);
  w->show();
  if (!waitFor([&] { return a->OuvindoOutrosTerminais() && b->OuvindoOutrosTerminais(); }, 15000)) {
    std::printf("the terminals never listened\n");
    return 1;
  }

  QElapsedTimer relogio;
  double ouvido = -1;
  QObject::connect(b.get(), &TDM::quadroAlterado, [&] {
    if (ouvido < 0) ouvido = double(relogio.nsecsElapsed()) / 1e6;
  });
  std::vector<double> ouvidos, montados;
  fb::FbDataset* q = a->Q_Sonopaine;
  // A has no window: its buttons are opened here, as its board would.
  q->reopen();
  if (q->recordCount() == 0) {
    std::printf("no buttons on A\n");
    return 1;
  }
  for (int r = 0; r < rounds; ++r) {
    const QString nome = QStringLiteral("Rodada %1").arg(r);
    q->setRecNo(1 + r % q->recordCount());
    q->edit();
    q->fieldByName(sono::data::campos::BT_DESCRICAO).setString(nome);
    ouvido = -1;
    q->post();  // applied and committed: the event is posted with it
    relogio.start();
    const bool ok = waitFor(
        [&] {
          for (const board::TLinhaBotao& l : w->quadro()->Linhas)
            if (l.descricao == nome) return true;
          return false;
        },
        10000);
    if (!ok) {
      std::printf("round %d: B's board never showed the change\n", r);
      return 1;
    }
    montados.push_back(double(relogio.nsecsElapsed()) / 1e6);
    ouvidos.push_back(ouvido);
    // A's own event (it hears itself too) settles before the next round.
    waitFor([] { return false; }, 50);
  }
  print("commit on A -> heard on B", ouvidos);
  print("commit on A -> B's board rebuilt", montados);

  waitFor([] { return false; }, 500);
  // Idle as a terminal is: the event loop sleeps until something happens.
  const double antes = cpuSeconds();
  QElapsedTimer parede;
  parede.start();
  QEventLoop ocioso;
  QTimer::singleShot(idle * 1000, &ocioso, &QEventLoop::quit);
  ocioso.exec();
  const double cpu = cpuSeconds() - antes;
  std::printf("idle, listening (2 terminals, %d s): CPU %.3f s = %.3f%% of one core\n", idle, cpu,
              100.0 * cpu / (double(parede.elapsed()) / 1000.0));
  w.reset();
  b.reset();
  a.reset();
  return 0;
}
