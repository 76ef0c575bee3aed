#include "app/JanelaPrincipal.h"

#include <QBoxLayout>
#include <QPointer>
#include <memory>

#include "aovivo/AoVivo.h"
#include "aovivo/EntradaDuranteEspera.h"
#include "aovivo/OfertaAtualizacao.h"
#include "aovivo/RegistroFalhas.h"
#include "board/AvisoQuadro.h"
#include "board/ComandosBotao.h"
#include "board/IdiomaInicial.h"
#include "board/IndicadorSaida.h"
#include "board/SeguirOutrosTerminais.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaConfiguracao.h"
#include "editors/U_Botao.h"
#include "editors/U_Opcoes.h"
#include "editors/U_PerfilBotao.h"
#include "i18n/LcTranslate.h"
#include "playback/TocarBotoes.h"
#include "update/AbrirAtualizacao.h"
#include "update/U_Atualizacao.h"

namespace sono::app {

namespace {

// Every player takes the device and buffer count the configuration row
// holds at the moment it starts (an edit not yet saved included).
void seguirConfiguracao(TDM& dm, playback::TTocadorBotoes* tocador) {
  auto ler = [&dm, tocador] {
    // A null value, or no row, reads 0.
    const data::TLinhaConfiguracao c = data::lerLinhaConfiguracao(*dm.TB_Configuracao);
    tocador->setSaida(c.placa.value_or(0), c.buffers.value_or(0));
  };
  for (auto sinal : {&fb::FbDataSource::dataChanged, &fb::FbDataSource::scrolled, &fb::FbDataSource::stateChanged})
    QObject::connect(dm.DS_Configuracao, sinal, tocador, ler);
  ler();
}

}  // namespace

std::unique_ptr<TFrmSonopaine> criarJanelaPrincipal(TDM& dm, const QString& pasta) {
  auto janela = std::make_unique<TFrmSonopaine>(dm, pasta);
  board::TQuadroBotoes* quadro = janela->quadro();

  auto* tocador =
      new playback::TTocadorBotoes(*quadro, janela->controlesSequencia(), janela->pastaPrograma(), janela.get());
  tocador->setObjectName(QStringLiteral("Tocador"));
  QObject::connect(quadro, &board::TQuadroBotoes::botaoClicado, tocador,
                   [tocador](widgets::TRSpeedButton* b) { tocador->BotaoClick(b); });
  QObject::connect(quadro, &board::TQuadroBotoes::acaoExecutada, tocador,
                   [tocador](QAction* a) { tocador->ActionExecute(a); });
  QObject::connect(quadro, &board::TQuadroBotoes::montando, tocador, &playback::TTocadorBotoes::QuadroMontando);
  QObject::connect(quadro, &board::TQuadroBotoes::montado, tocador, &playback::TTocadorBotoes::QuadroMontado);
  QObject::connect(janela->BPlaySeq, &QAbstractButton::clicked, tocador, [tocador] { tocador->BPlaySeqClick(); });
  QObject::connect(janela->BLimpaSeq, &QAbstractButton::clicked, tocador, [tocador] { tocador->BLimpaSeqClick(); });
  seguirConfiguracao(dm, tocador);
  janela->setTocador(tocador);
  // The mark of a board without sound, at the left of the top bar's buttons.
  const QPointer<playback::TTocadorBotoes> guardaTocador(tocador);
  auto* semSaida = new board::TIndicadorSaida(
      [guardaTocador] { return guardaTocador ? guardaTocador->placa() : -1; }, janela->PPaiPerfil);
  if (auto* barra = qobject_cast<QBoxLayout*>(janela->PPaiPerfil->layout())) barra->insertWidget(1, semSaida);
  // On a narrow bar the other panels give way to it, as to the late-log mark.
  janela->barraCompacta()->adicionarVariavel(
      semSaida, [semSaida](bool) { return semSaida->sizeHint().width(); }, [](bool) {});
  aovivo::registrarFalhas(dm, *janela);
  // While the database is waited for, the board keeps taking its clicks and
  // hotkeys and nothing else starts.
  dm.espera().setAlvoPermitido(aovivo::alvosDuranteEspera(*janela));
  new aovivo::TEntradaDuranteEspera(dm.espera(), *janela);

  auto* comandos = new board::TComandosBotao(dm, *janela);
  // Changes made on other terminals sharing the database reach this one.
  auto* seguir = new board::TSeguirOutrosTerminais(dm, *janela);
  seguir->setObjectName(QStringLiteral("SeguirOutrosTerminais"));
  // Buttons the board was built with that cannot work as stored are told
  // about once.
  new board::TAvisoQuadro(dm, *quadro, janela.get());
  const QString pastaPrograma = janela->pastaPrograma();
  const QPointer<TFrmSonopaine> principal(janela.get());
  comandos->setEditor([&dm, pastaPrograma, quadro, principal](QWidget* parent, const QString& modo) {
    auto editor = std::make_unique<TFrmBotoes>(
        dm, pastaPrograma, [quadro] { quadro->MontarBotoes(); }, parent);
    editor->Modo = modo;
    editor->setTeclaPararTudo(quadro->atalhoReservado());
    if (playback::TTocadorBotoes* t = principal ? principal->tocador() : nullptr) editor->setMedidor(t->medidor());
    return editor;
  });
  janela->setJanelaPerfil([&dm, quadro](QWidget* parent) {
    return std::make_unique<TFrmPerfilBotao>(
        dm, [quadro] { quadro->MontarBotoes(); }, parent);
  });
  // Stop all, global hotkeys, the remote trigger, the as-run log and
  // pre-listen, and the terminal's settings the options window reaches.
  const QPointer<aovivo::TAoVivo> aoVivo = aovivo::ligarAoVivo(dm, *janela, *comandos);
  QComboBox* idiomas = janela->CBIdiomas;
  janela->setJanelaOpcoes([&dm, pastaPrograma, idiomas, aoVivo](QWidget* parent) {
    auto opcoes = std::make_unique<TFrmOpcoes>(dm, pastaPrograma, board::arquivoIdioma(pastaPrograma), idiomas, parent);
    // By hand, the operator starts the run with the window's own button.
    opcoes->setJanelaAtualizacao([&dm, pastaPrograma](QWidget* pai) -> std::unique_ptr<QDialog> {
      return update::criarJanelaAtualizacao(dm, pastaPrograma, pai, false);
    });
    if (aoVivo)
      opcoes->setJanelaAjustesTerminal([aoVivo](QWidget* p) { return aoVivo ? aoVivo->janelaAjustes(p) : nullptr; });
    return opcoes;
  });
  aovivo::oferecerAtualizacao(dm, *janela, pastaPrograma);
  // The window was translated as it was made; the marks and labels added
  // here since are translated with it now.
  try {
    i18n::LcTranslateComponent(janela.get());
  } catch (const std::exception& e) {
    qWarning("Language of the main window: %s", e.what());
  }
  return janela;
}

}  // namespace sono::app
