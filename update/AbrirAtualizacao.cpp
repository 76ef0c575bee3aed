#include "update/AbrirAtualizacao.h"

#include "update/U_Atualizacao.h"

namespace sono::update {

std::unique_ptr<TFrmAtualizacao> criarJanelaAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent,
                                                        bool iniciar) {
  auto janela = std::make_unique<TFrmAtualizacao>(dm, pastaPrograma, parent);
  if (iniciar) janela->ConnectButtonClick();
  return janela;
}

void abrirJanelaAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent, bool iniciar) {
  std::unique_ptr<TFrmAtualizacao> janela = criarJanelaAtualizacao(dm, pastaPrograma, parent, iniciar);
  if (!janela->encerrada()) janela->exec();
}

}  // namespace sono::update
