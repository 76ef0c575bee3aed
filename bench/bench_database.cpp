// Database figures: creating a database from the schema, starting the data
// module (INI, connect, profiles and configuration opened), opening a
// profile's buttons, and posting a new button (apply + commit-retaining).
// Embedded, and through the loopback server when one runs.
//
//   bench_database [rounds]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "platform/firebird/FbError.h"
#include "platform/text/CodePage.h"
#include "support/data/TestDatabase.h"

using namespace sono;

namespace {

// Collects one sample in milliseconds per round; print sorts them and reads each percentile at
// index q × count, clamped to the last element. With 20 rounds, p50 is element 10 and p90 element
// 18 of the sorted list.
struct Stats {
  std::vector<double> ms;
  void add(double v) { ms.push_back(v); }
  void print(const char* what) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    std::printf("%-44s n=%3zu  p50 %8.2f ms  p90 %8.2f ms  max %8.2f ms\n", what, ms.size(), at(0.5), at(0.9),
                ms.back());
  }
};

// Wall time of f on the calling thread, in milliseconds taken from nanoseconds.
double timed(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Each round makes a new folder and database, so every figure starts from a fresh file. print
// indexes the samples without a check, so rounds must be at least 1, which main ensures.
void run(const char* label, bool server, int rounds) {
  Stats create, start, buttons, post;
  for (int i = 0; i < rounds; ++i) {
    test::TestFolder folder;
    const QString path = folder.file("SONOPAINEDB.FDB");
    const QString conn = server ? test::serverName(path) : path;
    create.add(timed([&] { data::createDatabase(conn, server ? QString() : test::kEmbeddedOnly); }));
    {
      // The block ends the peer before the data module opens the same database.
      test::Peer peer(conn, server ? QString() : test::kEmbeddedOnly);
      peer.exec("INSERT INTO TB_PERFILBOTOES VALUES (1, 'P', 100)");
      for (int b = 0; b < 60; ++b)
        peer.exec("INSERT INTO TB_SONOPAINE (BT_CODIGO, PBO_CODIGO, BT_ORDEM, BT_DESCRICAO, BT_ARQUIVO) VALUES (" +
                  QByteArray::number(b + 1) + ", 1, " + QByteArray::number(b) + ", 'Botao', '/x/y.wav')");
      // The 60 rows above were given codes 1 to 60 directly, so the generator is moved past them.
      peer.exec("SET GENERATOR GEN_SONOPAINE TO 100");
    }
    folder.writeIni("[BANCO]\nCAMINHO=" + text::toAnsi(conn) + "\n");
    TDM dm(folder.path());
    start.add(timed([&] { dm.DataModuleCreate(); }));
    // Closing first makes each timing run the query again, and fetchAll counts all 60 rows, not
    // just the first fetch.
    buttons.add(timed([&] {
      dm.Q_Sonopaine->close();
      dm.Q_Sonopaine->open();
      dm.Q_Sonopaine->fetchAll();
    }));
    post.add(timed([&] {
      dm.Q_Sonopaine->append();
      dm.Q_Sonopaine->fieldByName(sono::data::campos::PBO_CODIGO).setInteger(1);
      dm.Q_Sonopaine->post();
    }));
  }
  std::printf("-- %s\n", label);
  create.print("create database from the schema");
  start.print("data module start (connect, open, fetch)");
  buttons.print("open a profile's 60 buttons");
  post.print("post a new button (apply + commit)");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  // Each mode has its own catch, so a server that is not running loses only the second set of
  // figures. An error part way through a mode drops that mode's samples.
  try {
    run("embedded", false, rounds);
  } catch (const fb::FbError& e) {
    std::printf("embedded: %s\n", qPrintable(e.message()));
  }
  try {
    run("loopback server", true, rounds);
  } catch (const fb::FbError& e) {
    std::printf("server: %s (is the server running? scripts/services/firebird-server start)\n",
                qPrintable(e.message()));
  }
  return 0;
}
