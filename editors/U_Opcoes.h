#pragma once
// The options window, "Opções": the skin of every window, the language,
// the sound card the board plays through and the number of output buffers,
// kept in the configuration row, and the way to the update window. The
// window is made anew for each opening and fills itself from the stored
// values as it is made; while it is shown the configuration row stays in
// edit. The skin is put on when saved; a language picked takes effect at
// once in every window and is stored when saved; the sound card and the
// buffer count are only stored, for the next button that starts.

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "editors/ConflitoEdicao.h"
#include "platform/widgets/DBButton.h"

class QGroupBox;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;
class TDM;
class TMMWaveOut;

namespace sono::widgets {
class TPNGButton;
}

class TFrmOpcoes : public QDialog {
  Q_OBJECT
 public:
  // A window this one opens modally, made anew for each opening.
  using FabricaJanela = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

  // `pastaPrograma` holds the installation (skins and their previews);
  // `arquivoIdioma` is the language file; `idiomasPrincipal` the main
  // window's hidden language list, which this window copies and keeps in
  // step with a pick (none: no languages offered).
  TFrmOpcoes(TDM& dm, const QString& pastaPrograma, const QString& arquivoIdioma, QComboBox* idiomasPrincipal,
             QWidget* parent = nullptr);

  // The update window "Verificar Atualizações" opens; until it is given
  // the button is disabled.
  void setJanelaAtualizacao(FabricaJanela f);
  // "Ajustes deste terminal" opens the window `f` makes (this computer's
  // own settings); until one is given the button is disabled.
  void setJanelaAjustesTerminal(FabricaJanela f);

  void FormCreate();
  // The sound card list, filled when the window is first shown.
  void ListarPlacas();
  void FormShow();
  void cbSkinSelect(int index);
  void CBIdiomasSelect(int index);
  void sliderBufferSizeSonopaineChange(QObject* sender);
  void AtualizarRotuloBuffer();
  void SBSalvarClick();
  void SBCancelarClick();
  void SBSairClick();
  void btnVerificarAtualizacoesClick();
  void btnAjustesTerminalClick();

  // The total buffer size in bytes last worked out from the slider.
  qint32 TamanhoTotal = 0;

  sono::widgets::TDBSpeedButton* SBSalvar;
  sono::widgets::TDBSpeedButton* SBCancelar;
  QToolButton* SBSair;
  QGroupBox* GroupBox1;
  QLabel* Label54;
  QComboBox* cbSkin;
  QLabel* ImageSkin;
  QLabel* Label1;
  QComboBox* CBIdiomas;
  QLabel* Label2;
  QComboBox* SonopaineCombo;
  QLabel* Label3;
  QLabel* labelBufferSizeSonopaine;
  QSlider* sliderBufferSizeSonopaine;
  QSpinBox* spinBufferSizeSonopaine;
  sono::widgets::TPNGButton* btnVerificarAtualizacoes;
  sono::widgets::TPNGButton* btnAjustesTerminal;
  TMMWaveOut* WaveOutSonopaine;
  // Message label: the sound card entry of the system's default output.
  QLabel* lblPadraoDoSistema;
  // Message label: a save another terminal's save of the options held up.
  QLabel* lblOpcoesEmUsoPorOutroTerminal;
  // The save found the options changed on another terminal.
  sono::editors::TRotulosConflito RotulosConflito;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The save was refused because another terminal saved the options since
  // this window read them: the operator sees both and chooses. True when
  // the operator's options were saved.
  bool AlteradoEmOutroTerminal();
  void montarJanela();
  void mostrarPrevia(const QString& skin);
  void aplicarSkin();
  void traduzirJanelas();
  void rotularPadrao();

  TDM& dm_;
  QString pasta_;
  QString arquivoIdioma_;
  QPointer<QComboBox> idiomasPrincipal_;
  FabricaJanela fabricaAtualizacao_;
  FabricaJanela fabricaAjustesTerminal_;
  QString nomePadrao_;  // the system default output's own name
  bool placasListadas_ = false;
};
