// Time to open the button editor, as the board's command opens it: the
// window made, shown (translated) and activated ("Inserir" starts a new row,
// "Alterar" puts the row into edit), until it has painted. Prints the best,
// median and worst of many openings of each mode.
//   bench_button_editor [openings]      (default 50)

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../tests/gui/board/BoardFixture.h"
#include "editors/U_Botao.h"
#include "support/IconLibraries.h"

using namespace sono;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int aberturas = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  test::BoardFixture f;
  f.addProfile("Perfil", 100, test::botoes(30));
  if (!test::escreverBibliotecaIcones(f.folder.file(QStringLiteral("Icones.dll")), 106)) return 1;
  TDM& dm = f.start();
  dm.Q_Sonopaine->open();
  std::printf("%-8s %10s %10s %10s   (%d openings)\n", "mode", "best ms", "median ms", "max ms", aberturas);
  for (const char* modo : {"Inserir", "Alterar"}) {
    std::vector<double> tempos;
    for (int i = 0; i <= aberturas; ++i) {
      QElapsedTimer t;
      t.start();
      {
        TFrmBotoes w(dm, f.path(), {});
        w.Modo = QString::fromLatin1(modo);
        w.show();
        w.repaint();
        if (i > 0) tempos.push_back(double(t.nsecsElapsed()) / 1e6);  // the first one warms the caches
        w.reject();
      }
      QCoreApplication::processEvents();
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("%-8s %10.2f %10.2f %10.2f\n", modo, tempos.front(), tempos[tempos.size() / 2], tempos.back());
  }
  return 0;
}
