#pragma once
// The main window: the top bar (profile list, "Editar Perfil", "Opções" and
// the sequence controls), the board below it, and a hidden panel with the
// window's message labels and language list. The window assembles these;
// the board itself is TQuadroBotoes.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <memory>

#include "board/BarraCompacta.h"
#include "board/MarcaRegistroAtrasado.h"
#include "board/QuadroBotoes.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/PngButton.h"
#include "playback/TocarBotoes.h"

class TDM;
namespace sono::skin {
class TSkinData;
}

class TFrmSonopaine : public QMainWindow {
  Q_OBJECT
 public:
  // A window the top bar opens modally: made anew for each opening.
  using FabricaJanela = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

  // The window over the data module `dm`. `pastaPrograma` holds the
  // installation (skins, icon libraries, language file); empty takes the
  // data module's folder. The window applies the saved skin and language
  // as it is made.
  explicit TFrmSonopaine(TDM& dm, const QString& pastaPrograma = {}, QWidget* parent = nullptr);
  ~TFrmSonopaine() override;

  // The top bar's windows: each opening makes a new one. Without a window
  // its button is disabled.
  void setJanelaOpcoes(FabricaJanela f);
  void setJanelaPerfil(FabricaJanela f);
  // The start-up update check, run once when the window is first shown;
  // it must not hold the window up.
  void setVerificacaoAtualizacao(std::function<void()> f) { verificacaoAtualizacao_ = std::move(f); }
  // Button playback, the time announcement and the sequences, played on
  // this window's board; the window shows their state.
  void setTocador(sono::playback::TTocadorBotoes* tocador);

  TDM& dm() const { return dm_; }
  sono::board::TQuadroBotoes* quadro() const { return quadro_; }
  sono::playback::TTocadorBotoes* tocador() const { return tocador_; }
  sono::skin::TSkinData* sd1() const { return sd1_; }
  const QString& pastaPrograma() const { return pasta_; }
  // The sequence controls of the top bar, for playback to drive.
  sono::playback::TControlesSequencia controlesSequencia() const;

  // Event handlers, public so the shell's behaviour can be driven as the
  // toolkit drives it.
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormPaint();
  void FormClose();
  void CBPerfilClick();
  void BEditarPerfilClick();
  void BOpcoesClick();
  // Enables the menu's items for a menu opened over `botao` (null: over
  // the empty board).
  void PopupMenu1Popup(sono::widgets::TRSpeedButton* botao);
  // The stop-all key; one without a key leaves the command to the button.
  void setTeclaPararTudo(QKeyCombination k);

  // The button the pop-up menu was last opened over (null: empty board).
  sono::widgets::TRSpeedButton* botaoDoMenu() const { return botaoDoMenu_; }

  // Components by their names.
  QFrame* PPaiPerfil;
  QFrame* PPerfil;
  QLabel* LPerfil;
  sono::widgets::TDBLookupComboBox* CBPerfil;
  // Shown while the station's logs are behind (see TMarcaRegistroAtrasado).
  sono::board::TMarcaRegistroAtrasado* PRegistroAtrasado;
  QFrame* Panel2;
  sono::widgets::TPNGButton* BEditarPerfil;
  sono::widgets::TPNGButton* BOpcoes;
  // "Parar tudo", between the window buttons and the sequence controls.
  QFrame* PPararTudo;
  sono::widgets::TPNGButton* BPararTudo;
  // The stop-all key (Esc unless the terminal's settings say otherwise),
  // while this window is active.
  QAction* PararTudo1;
  QFrame* Panel5;
  QCheckBox* CbSequencia;
  sono::widgets::TPNGButton* BPlaySeq;
  sono::widgets::TPNGButton* BLimpaSeq;
  QFrame* PanelSonopaine;
  QFrame* Panel6;
  QComboBox* CBIdiomas;
  QLabel* lblTocarSequencia;
  QLabel* lblPararSequencia;
  QLabel* lblDesejaRealmenteExcluirEsteBotao;
  QLabel* lblConfirmacao;
  QLabel* lblDigiteNovaPosicaoBotao;
  QLabel* lblPosicaoInformadaInvalida;
  QLabel* lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora;
  // The hint of a button whose file cannot sound: these texts, a blank and
  // the file.
  QLabel* lblArquivoNaoEncontrado;
  QLabel* lblArquivoNaoEAudio;
  // Hotkeys another program holds: this text, a blank and the keys.
  QLabel* lblAtalhosEmUsoPorOutroPrograma;
  QMenu* PopupMenu1;
  // Plays the button on the pre-listen device (checked while it does).
  QAction* PreEscuta1;
  QAction* ExcluirBoto1;
  QAction* AlterarBoto1;
  QAction* AlterarPosio1;
  QAction* AdicionarBoto1;

  // BPlaySeq's pictures: idle, playing, and under the pointer.
  QPixmap imagemPlaySeqNormal;
  QPixmap imagemPlaySeqPressionada;
  QPixmap imagemPlaySeqSobre;

  // On a narrow window the bar's panels give way to keep the profile list.
  sono::board::TBarraCompacta* barraCompacta() const { return barraCompacta_; }

  bool Fechando = false;
  // The window-wide playback state as playback last reported it.
  bool MinutoPendente = false;
  bool SequenciaTocando = false;
  int QtdSequencia = 0;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void montarJanela();
  void montarBarraSuperior();
  void compactarBarra();
  void montarPainelOculto();
  void montarMenu();
  void ajustarPerfil();
  void observarTocador();
  QLabel* rotulo(const char* nome, const QString& texto);

  TDM& dm_;
  QString pasta_;
  sono::skin::TSkinData* sd1_;
  sono::board::TQuadroBotoes* quadro_ = nullptr;
  sono::board::TBarraCompacta* barraCompacta_ = nullptr;
  QPointer<sono::playback::TTocadorBotoes> tocador_;
  QPointer<sono::widgets::TRSpeedButton> botaoDoMenu_;
  FabricaJanela fabricaOpcoes_;
  FabricaJanela fabricaPerfil_;
  std::function<void()> verificacaoAtualizacao_;
  bool mostrada_ = false;
};
