/*
 * Installs a hook that the main window runs when it is shown. The hook starts a background update
 * check, which deletes itself when it ends. If an update is available it asks the operator, and a
 * Yes opens the update window. The QPointer covers a window that is closed while the check runs.
 */
#include "app/OfertaAtualizacao.h"

#include <QLabel>
#include <QPointer>

#include "board/U_Sonopaine.h"
#include "platform/widgets/Dialogs.h"
#include "update/AbrirAtualizacao.h"
#include "update/VerificacaoInicial.h"

namespace sono::app {

void oferecerAtualizacao(TDM& dm, TFrmSonopaine& janela, const QString& pastaPrograma) {
  QPointer<TFrmSonopaine> alvo(&janela);
  // feita lives inside the mutable lambda, so it keeps its value from one call to the next.
  janela.setVerificacaoAtualizacao([&dm, alvo, pastaPrograma, feita = false]() mutable {
    // Only the first showing asks; a window shown again does not.
    if (feita || !alvo) return;
    feita = true;
    auto* verificacao = new update::TVerificacaoInicial(dm, alvo);
    QObject::connect(verificacao, &update::TVerificacaoInicial::terminada, verificacao, &QObject::deleteLater);
    QObject::connect(verificacao, &update::TVerificacaoInicial::atualizacaoDisponivel, alvo,
                     [&dm, alvo, pastaPrograma](const QString&) {
                       // No question is asked while the window is closing.
                       if (!alvo || alvo->Fechando) return;
                       dialogs::Request pergunta;
                       pergunta.kind = dialogs::Kind::Confirmation;
                       pergunta.caption = alvo->windowTitle();
                       pergunta.text = alvo->lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora->text();
                       pergunta.buttons = dialogs::Yes | dialogs::No;
                       pergunta.defaultButton = dialogs::Yes;
                       // The modal question runs its own event loop, so the window may be gone
                       // when it returns; that is why alvo is checked again.
                       if (dialogs::ask(pergunta, alvo).button != dialogs::Yes || !alvo) return;
                       update::abrirJanelaAtualizacao(dm, pastaPrograma, alvo, true);
                     });
    verificacao->iniciar();
  });
}

}  // namespace sono::app
