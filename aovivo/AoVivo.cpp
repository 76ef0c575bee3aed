/*
 * Sets up and owns the on-air helpers of one main window and keeps them in line with this
 * terminal's settings. The constructor creates the as-run log, pre-listen, desktop-wide hotkeys,
 * the local command server and the web remote, all as children of this object, and reads the
 * settings file only after that. aplicar is where settings take effect and it uses every one of
 * those helpers. gravar stores the settings and then calls aplicar. Remote presses and remote
 * stops arrive at Tocar and PararTudo.
 */
#include "aovivo/AoVivo.h"

#include <QLabel>
#include <QSettings>
#include <QSysInfo>

#include "aovivo/PedidoTocar.h"
#include "aovivo/RegistroFalhas.h"
#include "board/ComandosBotao.h"
#include "board/U_Sonopaine.h"
#include "editors/U_AjustesTerminal.h"
#include "platform/audio/AudioSystem.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"
#include "playback/MedidorLoudness.h"

namespace sono::aovivo {

TAoVivo::TAoVivo(TDM& dm, TFrmSonopaine& janela, board::TComandosBotao& comandos,
                 std::unique_ptr<hotkeys::GlobalHotkeys> teclas, const QString& arquivoAjustes, const QString& servidor)
    : QObject(&janela), janela_(janela), arquivoAjustes_(arquivoAjustes), pastaPadrao_(pastaDosRegistros(dm)) {
  setObjectName(QStringLiteral("AoVivo"));
  playback::TTocadorBotoes* tocador = janela.tocador();

  // The as-run lines are written off this thread; the top bar shows while
  // they wait.
  auto* escritor = new files::TEscritorLinhas(this);
  escritor->setObjectName(QStringLiteral("EscritorExibicao"));
  janela.PRegistroAtrasado->acompanhar(escritor);
  registro_ = std::make_shared<TRegistroExibicao>(pastaPadrao_, pastaPadrao_, QSysInfo::machineHostName(), escritor);
  // The callback keeps its own copy of the shared pointer, so the log stays alive for as long as
  // the player holds the callback.
  tocador->setRegistroExibicao([registro = registro_](const playback::TEventoExibicao& e) { registro->escrever(e); });

  preEscuta_ = new playback::TPreEscuta(this);
  preEscuta_->setObjectName(QStringLiteral("PreEscuta"));
  comandos.setPreEscuta(preEscuta_);
  preEscuta_->setMedidor(tocador->medidor());
  // Pre-listen buffers as the board's players do.
  connect(janela.PopupMenu1, &QMenu::aboutToShow, this,
          [this, tocador] { preEscuta_->setBuffers(tocador->buffers()); });

  atalhos_ =
      new TAtalhosGlobaisQuadro(*janela.quadro(), std::move(teclas), janela.lblAtalhosEmUsoPorOutroPrograma, this);

  connect(janela.BPararTudo, &QAbstractButton::clicked, this, &TAoVivo::PararTudo);
  connect(janela.PararTudo1, &QAction::triggered, this, &TAoVivo::PararTudo);

  servidor_ = new TServidorComandos([this](const QString& a) { return Tocar(a); }, this);
  // What a second start is told, translated with the window's other labels.
  auto* jaAberto = new QLabel(QStringLiteral("O Sonopaine já está aberto; a janela dele foi trazida para a frente."),
                              janela.Panel6);
  jaAberto->setObjectName(QStringLiteral("lblSonopaineJaAberto"));
  jaAberto->hide();
  // Answers a second start: a minimised window is restored with showNormal before it is raised and
  // focused. The hidden label's only job is to carry the text returned.
  servidor_->setMostrar([this, jaAberto] {
    if (janela_.isMinimized()) janela_.showNormal();
    janela_.show();
    janela_.raise();
    janela_.activateWindow();
    return jaAberto->text();
  });
  // A failure is only logged and the board keeps working. An empty name, when no private folder
  // could be had, also fails here.
  if (!servidor_->escutar(servidor))
    qWarning("The remote trigger cannot listen on %s (another Sonopaine of this user is running?)",
             qUtf8Printable(servidor));

  remoto_ = new remoto::TControleRemoto(janela, [this] { PararTudo(); }, this);

  QSettings s(arquivoAjustes_, QSettings::IniFormat);
  editors::TAjustesTerminal a = editors::LerAjustes(s);
  if (a.controleRemoto && a.codigoRemoto.isEmpty()) {
    // Switched on by hand in the file: the program makes the code, and
    // keeps it.
    a.codigoRemoto = editors::NovoCodigoAcesso();
    // The code is stored before it is applied, so every later start reads the same code.
    editors::GravarAjustes(s, a);
  }
  // This call must come last, because aplicar uses registro_, preEscuta_, atalhos_ and remoto_.
  aplicar(a);
}

TAoVivo::~TAoVivo() = default;

void TAoVivo::aplicar(const editors::TAjustesTerminal& a) {
  ajustes_ = a;
  // An empty key text gives an empty combination, which leaves Stop all without a key instead of
  // parsing an empty string.
  const QKeyCombination tecla = a.teclaPararTudo.isEmpty() ? QKeyCombination() : text::textToShortCut(a.teclaPararTudo);
  janela_.setTeclaPararTudo(tecla);
  if (playback::TTocadorBotoes* t = janela_.tocador()) {
    t->setSegundosFinais(a.segundosFinais);
    t->medidor()->setAlvo(a.alvoLoudness);
  }
  // An empty folder setting falls back to the folder derived from the data module at construction.
  registro_->setPasta(a.pastaExibicao.isEmpty() ? pastaPadrao_ : a.pastaExibicao);
  preEscuta_->setPlaca(a.placaPreEscuta);
  // Global hotkeys turn on only when the setting asks for them and the service reports them
  // available. Otherwise setLigado(false) releases any keys held.
  atalhos_->setLigado(a.atalhosGlobais && atalhos_->disponibilidade() == hotkeys::Disponibilidade::Disponivel);
  // This is cleared on every call, so falhaRemoto() reflects only the latest attempt and stays
  // empty while the remote is off.
  falhaRemoto_.clear();
  if (!a.controleRemoto) {
    remoto_->desligar();
  } else {
    falhaRemoto_ = remoto_->ligar(a.enderecoRemoto, quint16(a.portaRemoto), a.codigoRemoto);
    // Never the code: the log may be read by others.
    if (!falhaRemoto_.isEmpty())
      qWarning("The web remote cannot listen on %s port %d: %s", qUtf8Printable(a.enderecoRemoto), a.portaRemoto,
               qUtf8Printable(falhaRemoto_));
  }
}

void TAoVivo::gravar(const editors::TAjustesTerminal& a) {
  QSettings s(arquivoAjustes_, QSettings::IniFormat);
  editors::GravarAjustes(s, a);
  if (s.status() != QSettings::NoError)
    qWarning("Could not store the terminal's settings in %s", qUtf8Printable(arquivoAjustes_));
  aplicar(a);
  // The message comes after aplicar, so it reports the result of listening with the settings just
  // saved.
  if (!falhaRemoto_.isEmpty())
    dialogs::showMessage(QStringLiteral("Controle remoto: %1:%2 — %3").arg(a.enderecoRemoto).arg(a.portaRemoto).arg(falhaRemoto_));
}

std::unique_ptr<QDialog> TAoVivo::janelaAjustes(QWidget* parent) {
  QList<TFrmAjustesTerminal::Placa> placas;
  for (const audio::OutputDevice& d : audio::rescanOutputDevices()) placas.append({d.id, d.name});
  // The dialog may outlive this object. Through the QPointer, a save made after that does nothing.
  QPointer<TAoVivo> self(this);
  return std::make_unique<TFrmAjustesTerminal>(
      ajustes_, pastaPadrao_, placas, atalhos_->disponibilidade(),
      [self](const editors::TAjustesTerminal& a) {
        if (self) self->gravar(a);
      },
      parent);
}

void TAoVivo::PararTudo() {
  if (playback::TTocadorBotoes* t = janela_.tocador()) t->PararTudo();
  preEscuta_->Parar();
}

QString TAoVivo::Tocar(const QString& argumento) {
  board::TQuadroBotoes* quadro = janela_.quadro();
  QStringList descricoes;
  // Descriptions are collected in board order, so the index LocalizarBotao returns is also the
  // index into the action list AL.
  for (const board::TLinhaBotao& l : std::as_const(quadro->Linhas)) descricoes << l.descricao;
  QString erro;
  const int i = LocalizarBotao(argumento, descricoes, erro);
  if (i < 0) return erro;
  QAction* a = quadro->AL->action(i);
  // The place number is reported 1-based: index 4 shows as button 5.
  if (!a) return QStringLiteral("o botão %1 não está no quadro").arg(i + 1);
  // Nothing would be heard: the press is refused (and logged as refused).
  if (playback::TTocadorBotoes* t = janela_.tocador(); t && !audio::outputAvailable(t->placa())) {
    a->trigger();
    return kRespostaSemSaida;
  }
  // As its hotkey: the board takes the focus and the button is pressed.
  a->trigger();
  return {};
}

TAoVivo* ligarAoVivo(TDM& dm, TFrmSonopaine& janela, board::TComandosBotao& comandos) {
  // Uses the default settings file and server name. The window is the parent, so the caller does
  // not delete the result.
  return new TAoVivo(dm, janela, comandos, hotkeys::criarGlobalHotkeys());
}

}  // namespace sono::aovivo
