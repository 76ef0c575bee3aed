#include "aovivo/OfertaAtualizacao.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QPointer>

#include "board/QuadroBotoes.h"
#include "board/U_Sonopaine.h"
#include "playback/TocarBotoes.h"
#include "update/AbrirAtualizacao.h"
#include "update/PerguntasDialogos.h"
#include "update/VerificacaoInicial.h"

namespace sono::aovivo {

namespace {

// Whether a button of the board is on air (or fading out).
bool algumBotaoSoando(TFrmSonopaine& janela) {
  board::TQuadroBotoes* q = janela.quadro();
  if (!q) return false;
  for (const playback::TPosicaoTocavel& p : q->Posicoes)
    if (p.ativa()) return true;
  return janela.tocador() && janela.tocador()->SequenciaTocando();
}

// Asks once no button sounds: a question over a jingle on air would take
// the key the operator meant for the board (No is the offer's default).
void perguntarQuandoSilencio(TDM& dm, QPointer<TFrmSonopaine> alvo, const QString& pastaPrograma) {
  if (!alvo || alvo->Fechando) return;
  if (algumBotaoSoando(*alvo) || QApplication::activeModalWidget()) {
    QTimer::singleShot(kEsperaSilencioMs, alvo, [&dm, alvo, pastaPrograma] {
      perguntarQuandoSilencio(dm, alvo, pastaPrograma);
    });
    return;
  }
  update::TPerguntasDialogos perguntas(alvo, alvo->windowTitle());
  if (!perguntas.atualizarAgora(alvo->lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora->text()) || !alvo) return;
  update::abrirJanelaAtualizacao(dm, pastaPrograma, alvo, true);
}

}  // namespace

void oferecerAtualizacao(TDM& dm, TFrmSonopaine& janela, const QString& pastaPrograma) {
  QPointer<TFrmSonopaine> alvo(&janela);
  janela.setVerificacaoAtualizacao([&dm, alvo, pastaPrograma, feita = false]() mutable {
    // Only the first showing asks; a window shown again does not.
    if (feita || !alvo) return;
    feita = true;
    auto* verificacao = new update::TVerificacaoInicial(dm, alvo);
    QObject::connect(verificacao, &update::TVerificacaoInicial::terminada, verificacao, &QObject::deleteLater);
    QObject::connect(verificacao, &update::TVerificacaoInicial::atualizacaoDisponivel, alvo,
                     [&dm, alvo, pastaPrograma](const QString&) { perguntarQuandoSilencio(dm, alvo, pastaPrograma); });
    verificacao->iniciar();
  });
}

}  // namespace sono::aovivo
