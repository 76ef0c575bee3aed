#pragma once
// What an operator on air has besides the board itself, wired onto the
// main window: "Parar tudo" and its key, the time left on the gauges, the
// board's hotkeys from any program, the remote trigger (--tocar), the
// as-run log and pre-listen; all following this terminal's settings, which
// the options window's "Ajustes deste terminal" edits.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <memory>

#include "aovivo/AtalhosGlobaisQuadro.h"
#include "aovivo/ComandoRemoto.h"
#include "aovivo/RegistroExibicao.h"
#include "editors/AjustesTerminal.h"
#include "platform/hotkeys/GlobalHotkeys.h"
#include "playback/PreEscuta.h"
#include "remoto/ControleRemoto.h"

class TDM;
class TFrmSonopaine;

namespace sono::board {
class TComandosBotao;
}

namespace sono::aovivo {

class TAoVivo : public QObject {
  Q_OBJECT
 public:
  // Over `janela` (its board and playback), with `comandos` for the
  // pop-up menu's "Pré-escuta"; `teclas` is the desktop's global hotkey
  // service. The settings are read from `arquivoAjustes` and put into
  // effect; the remote trigger listens on `servidor`.
  TAoVivo(TDM& dm, TFrmSonopaine& janela, board::TComandosBotao& comandos,
          std::unique_ptr<hotkeys::GlobalHotkeys> teclas, const QString& arquivoAjustes = editors::ArquivoAjustes(),
          const QString& servidor = nomeServidorComandos());
  ~TAoVivo() override;

  const editors::TAjustesTerminal& ajustes() const { return ajustes_; }
  // Puts `a` into effect at once (nothing is stored).
  void aplicar(const editors::TAjustesTerminal& a);
  // Stores `a` as this terminal's settings and puts it into effect.
  void gravar(const editors::TAjustesTerminal& a);
  // The settings window, over the settings in effect.
  std::unique_ptr<QDialog> janelaAjustes(QWidget* parent);

  // Where the as-run log goes when the settings name no folder.
  QString pastaPadraoExibicao() const { return pastaPadrao_; }

  playback::TPreEscuta* preEscuta() const { return preEscuta_; }
  TAtalhosGlobaisQuadro* atalhosGlobais() const { return atalhos_; }
  TServidorComandos* servidor() const { return servidor_; }
  remoto::TControleRemoto* controleRemoto() const { return remoto_; }
  // Why the web remote does not listen as the settings ask; empty when it
  // does, or is off.
  const QString& falhaRemoto() const { return falhaRemoto_; }
  const std::shared_ptr<TRegistroExibicao>& registroExibicao() const { return registro_; }

  // Stop all: the board (see TTocadorBotoes::PararTudo) and pre-listen.
  void PararTudo();
  // Presses the button `argumento` names (remote trigger): empty when
  // pressed, else why not.
  QString Tocar(const QString& argumento);

 private:
  TFrmSonopaine& janela_;
  QString arquivoAjustes_;
  QString pastaPadrao_;
  editors::TAjustesTerminal ajustes_;
  std::shared_ptr<TRegistroExibicao> registro_;
  playback::TPreEscuta* preEscuta_;
  TAtalhosGlobaisQuadro* atalhos_;
  TServidorComandos* servidor_;
  remoto::TControleRemoto* remoto_;
  QString falhaRemoto_;
};

// Wires it all onto `janela` (it belongs to the window).
TAoVivo* ligarAoVivo(TDM& dm, TFrmSonopaine& janela, board::TComandosBotao& comandos);

}  // namespace sono::aovivo
