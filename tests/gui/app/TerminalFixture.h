#pragma once
// A studio terminal of a test's own: an installation folder whose
// BaseKyrel.ini names a database (on a server, as terminals that share one
// have it), with the data module and the main window the program makes
// over it.

#include <QCoreApplication>
#include <memory>

#include "app/JanelaPrincipal.h"
#include "board/QuadroBotoes.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "platform/text/CodePage.h"
#include "support/data/TestDatabase.h"

namespace sono::test {

class TerminalEstudio {
 public:
  TerminalEstudio() = default;
  ~TerminalEstudio() { fechar(); }
  TerminalEstudio(const TerminalEstudio&) = delete;
  TerminalEstudio& operator=(const TerminalEstudio&) = delete;

  // Connects to `banco` and shows the main window.
  void abrir(const QString& banco) {
    pasta.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(banco) + "\r\n");
    dm = std::make_unique<TDM>(pasta.path());
    dm->DataModuleCreate();
    w = app::criarJanelaPrincipal(*dm, pasta.path());
    w->resize(1000, 600);
    w->show();
    QCoreApplication::processEvents();
  }
  // The window first, the data module last, as the program closes.
  void fechar() {
    w.reset();
    dm.reset();
  }

  board::TQuadroBotoes& q() const { return *w->quadro(); }

  TestFolder pasta;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFrmSonopaine> w;
};

}  // namespace sono::test
