// Time to open the profile editor and the options window as "Editar
// Perfil" and "Opções" open them: made, shown and painted, in the shipped
// language (the window translated) with the shipped skins installed.
// The very first options window of a run starts the sound system for its
// device list: that figure is printed apart. Every later one reads the
// devices again, which sets the sound system up anew while nothing sounds
// (as here). Then, for profile lists of 10 and 1 000 rows: the first
// opening and the best and median of the later ones.
//
//   bench_editors [language file]     (default: Sonopaine.lcf beside it)

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/JanelaPrincipal.h"
#include "board/IdiomaInicial.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "editors/U_Opcoes.h"
#include "editors/U_PerfilBotao.h"
#include "support/data/TestDatabase.h"

using namespace sono;

namespace {

constexpr int kRodadas = 15;

void perfis(const QString& db, int n) {
  test::Peer peer(db, test::kEmbeddedOnly);
  const QByteArray sql = "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " + QByteArray::number(n) +
                         ") DO BEGIN INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES "
                         "(GEN_ID(GEN_PERFILBOTOES, 1), 'Perfil ' || :i, 100); i = i + 1; END END";
  fb::FbStatement st(peer.db, peer.tra, sql, false);
  st.execute();
  peer.tra.commit();
}

// Milliseconds from the order to open to the window painted on screen.
double abrir(const std::function<std::unique_ptr<QDialog>()>& fabrica) {
  QElapsedTimer t;
  t.start();
  std::unique_ptr<QDialog> janela = fabrica();
  janela->show();
  janela->repaint();
  QCoreApplication::processEvents();
  const double ms = t.nsecsElapsed() / 1e6;
  janela->hide();
  janela.reset();
  QCoreApplication::processEvents();
  return ms;
}

void imprimir(const char* janela, int linhas, double primeira, QList<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-18s %8d %12.1f %10.1f %10.1f\n", janela, linhas, primeira, ms.first(), ms[ms.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const QString lcf = argc > 1 ? QString::fromLocal8Bit(argv[1])
                               : QDir(QCoreApplication::applicationDirPath()).filePath("../Sonopaine.lcf");
  const QString skins = QStringLiteral(SONO_SOURCE_ASSETS);
  std::printf("%-18s %8s %12s %10s %10s\n", "window", "profiles", "first ms", "best ms", "median ms");
  for (const int n : {10, 1000}) {
    test::TestFolder folder;
    const QString db = folder.newDatabase();
    folder.writeIni("[BANCO]\r\nCAMINHO=" + db.toLocal8Bit() + "\r\n");
    perfis(db, n);
    QDir().mkpath(folder.file("skins"));
    QDir().mkpath(folder.file("Skins/Images"));
    for (const QString& s : QDir(skins + "/skins").entryList({"*.skn"}, QDir::Files))
      QFile::copy(skins + "/skins/" + s, folder.file("skins/" + s));
    for (const QString& s : QDir(skins + "/skins/Images").entryList({"*.jpg"}, QDir::Files))
      QFile::copy(skins + "/skins/Images/" + s, folder.file("Skins/Images/" + s));
    QFile::copy(lcf, board::arquivoIdioma(folder.path()));

    TDM dm(folder.path());
    dm.DataModuleCreate();
    auto w = app::criarJanelaPrincipal(dm, folder.path());
    w->resize(1024, 640);
    w->show();
    QCoreApplication::processEvents();
    // In English, so every opening translates its window.
    const int ingles = w->CBIdiomas->findData(1033);
    if (ingles < 0) {
      std::fprintf(stderr, "bench_editors: no English in %s\n", qPrintable(lcf));
      return 1;
    }

    const auto perfil = [&] {
      return std::make_unique<TFrmPerfilBotao>(
          dm, [&w] { w->quadro()->MontarBotoes(); }, w.get());
    };
    const auto opcoes = [&] {
      return std::make_unique<TFrmOpcoes>(dm, folder.path(), board::arquivoIdioma(folder.path()), w->CBIdiomas,
                                          w.get());
    };
    // The very first options window starts the sound system (its device
    // list); its figure stands apart.
    if (n == 10) std::printf("%-18s %8d %12.1f   (the sound system starts)\n", "options, cold", n, abrir(opcoes));
    // The language is made current by an options window, as the operator
    // does it.
    {
      auto o = opcoes();
      o->CBIdiomas->setCurrentIndex(ingles);
      emit o->CBIdiomas->activated(ingles);
    }
    for (const auto& [nome, fabrica] :
         {std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>{"profile editor", perfil},
          {"options", opcoes}}) {
      const double primeira = abrir(fabrica);
      QList<double> ms;
      for (int i = 0; i < kRodadas; ++i) ms << abrir(fabrica);
      imprimir(nome, n, primeira, ms);
    }
    w.reset();
  }
  return 0;
}
