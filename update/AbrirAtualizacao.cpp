#include "update/AbrirAtualizacao.h"

#include <QTimer>

#include "update/U_Atualizacao.h"

namespace sono::update {

std::unique_ptr<TFrmAtualizacao> criarJanelaAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent,
                                                        bool iniciar) {
  auto janela = std::make_unique<TFrmAtualizacao>(dm, pastaPrograma, parent);
  if (iniciar) janela->ConnectButtonClick();
  return janela;
}

void abrirJanelaAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent, bool iniciar) {
  // A run asked for is started once the window shows, so its first wait
  // already has the window (and its Fechar) on screen, and the board
  // behind it never waits on the network with its input held.
  std::unique_ptr<TFrmAtualizacao> janela = criarJanelaAtualizacao(dm, pastaPrograma, parent, false);
  if (iniciar) {
    TFrmAtualizacao* w = janela.get();
    QTimer::singleShot(0, w, [w] { w->ConnectButtonClick(); });
  }
  janela->exec();
}

}  // namespace sono::update
