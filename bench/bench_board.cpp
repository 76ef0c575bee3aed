// MontarBotoes for boards of 100, 1 000 and 5 000 buttons with icons:
// prints the rebuild time (best and median of several runs) and the time
// per button, so the growth can be read off; once without and once with
// the check of the buttons' files (which runs off the UI thread after the
// rebuild: its own time until every file was looked at is printed too).

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <algorithm>
#include <cstdio>

#include "board/QuadroBotoes.h"
#include "data/DM_Sonopaine.h"
#include "platform/pe/PeWriter.h"
#include "support/data/TestDatabase.h"

using namespace sono;

namespace {

// A short silent WAVE file, so that the check finds real audio.
bool writeWave(const QString& path) {
  QByteArray d;
  auto u32 = [&d](quint32 v) { d.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&d](quint16 v) { d.append(reinterpret_cast<const char*>(&v), 2); };
  const quint32 dados = 4410 * 2;
  d += "RIFF";
  u32(36 + dados);
  d += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  u16(2);
  u16(16);
  d += "data";
  u32(dados);
  d.append(QByteArray(dados, '\0'));
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(d) == d.size();
}

void fillProfile(const QString& db, const QString& icones, const QString& som, int n) {
  test::Peer peer(db, test::kEmbeddedOnly);
  peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (1, 'Bench', 100)");
  const QByteArray sql = "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " + QByteArray::number(n) +
                         ") DO BEGIN INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, "
                         "BT_ATALHO, PBO_CODIGO, BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE, BT_ORDEM) VALUES "
                         "(GEN_ID(GEN_SONOPAINE, 1), '" +
                         som.toLocal8Bit() +
                         "', 'VINHETA DE ABERTURA ' || :i, 'N', 'F' || "
                         "(MOD(:i, 12) + 1), 1, 'E', '" +
                         icones.toLocal8Bit() + "', MOD(:i, 106), :i); i = i + 1; END END";
  fb::FbStatement st(peer.db, peer.tra, sql, false);
  st.execute();
  peer.tra.commit();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  std::printf("%8s %6s %10s %10s %14s %14s\n", "buttons", "check", "best ms", "median ms", "us per button",
              "check done ms");
  for (const int n : {100, 1000, 5000}) {
    test::TestFolder folder;
    const QString db = folder.newDatabase();
    folder.writeIni("[BANCO]\r\nCAMINHO=" + db.toLocal8Bit() + "\r\n");
    pe::PeWriter lib;
    for (int i = 0; i < 106; ++i) {
      QImage img(32, 32, QImage::Format_ARGB32);
      img.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
      lib.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {img});
    }
    const QString icones = folder.file(QStringLiteral("Icones.dll"));
    if (!lib.write(icones)) return 1;
    const QString som = folder.file(QStringLiteral("a.wav"));
    if (!writeWave(som)) return 1;
    fillProfile(db, icones, som, n);

    TDM dm(folder.path());
    dm.DataModuleCreate();
    for (const bool verificar : {false, true}) {
      QFrame panel;
      panel.resize(1280, 760);
      panel.show();
      board::TQuadroBotoes quadro(dm, &panel, folder.path());
      quadro.setVerificarArquivos(verificar);
      quadro.MontarBotoes();  // warm-up: file cache, statement cache
      QList<qint64> times, checks;
      for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        quadro.MontarBotoes();
        times << t.nsecsElapsed();
        QCoreApplication::processEvents();
        while (quadro.verificandoArquivos()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        checks << t.nsecsElapsed();
      }
      if (quadro.Botoes.size() != n || quadro.ImageBotoes->count() != n) return 2;
      for (const auto& b : std::as_const(quadro.Botoes))
        if (b->cornerMark()) return 3;  // every file is there
      std::sort(times.begin(), times.end());
      std::sort(checks.begin(), checks.end());
      const double best = times.first() / 1e6;
      const double median = times[times.size() / 2] / 1e6;
      std::printf("%8d %6s %10.1f %10.1f %14.1f %14.1f\n", n, verificar ? "on" : "off", best, median,
                  median * 1000.0 / n, verificar ? checks[checks.size() / 2] / 1e6 : 0.0);
    }
  }
  return 0;
}
