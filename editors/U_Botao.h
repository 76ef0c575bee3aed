#pragma once
// The button editor, "Propriedades do Botão": the audio file, description,
// loop flag, hotkey and icon of one button of the current profile. It keeps
// no copy of the row: it works on the current row of the data module's
// button dataset, a new one ("Inserir") or the one the board's command has
// moved to ("Alterar"). A save closes it and has the board rebuilt; a save
// refused (hotkey in use, or by the database) keeps it open with everything
// typed.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>

#include "editors/ConflitoEdicao.h"
#include "platform/widgets/DBButton.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/HotKeyEdit.h"

class QFrame;
class QLabel;
class QPushButton;
class TDM;
class QTimer;

namespace sono::playback {
class TMedidorLoudness;
}

class TFrmBotoes : public QDialog {
  Q_OBJECT
 public:
  // `pastaPrograma` is the installation folder (icon library, Efeitos);
  // `montarBotoes` rebuilds the main window's board.
  TFrmBotoes(TDM& dm, const QString& pastaPrograma, std::function<void()> montarBotoes, QWidget* parent = nullptr);

  // "Inserir" or "Alterar"; set before the window is shown.
  QString Modo;

  void FormShow();
  void FormActivate();
  void BNovoAfterAction(bool& erro);
  void BitBtn1Click();
  void BAlteraIconeClick();
  void MostrarIcone(const QString& arquivo, int indice);
  void BGravarBeforeAction(bool& feito);
  void BGravarAfterAction(bool& erro);
  bool AtalhoEmUso(const QString& atalho);
  void FormClose();
  // The save was refused because another terminal changed the button since
  // this window read it: the operator sees both and chooses.
  void AlteradoEmOutroTerminal();

  // The window's icon file and index, saved with the row.
  const QString& arquivoIcone() const { return arquivoIcone_; }
  int indiceIcone() const { return indiceIcone_; }
  // The icon drawn in the frame; null when none.
  const QImage& icone() const { return imagem_; }
  bool conflito() const { return conflito_; }

  // This terminal's stop-all key: no button takes it as its hotkey (on air
  // the key would stop everything instead of playing the button).
  void setTeclaPararTudo(QKeyCombination k) { teclaPararTudo_ = k; }
  // Whether `caminho` can be stored as a button's file as it is; when not,
  // the operator is told why and false returned.
  bool CaminhoArmazenavel(const QString& caminho);
  // The board's loudness measures and target: the window shows the file's
  // loudness, true peak and the gain it will play at (measured now when
  // not known yet).
  void setMedidor(sono::playback::TMedidorLoudness* medidor);
  // The loudness line as it shows now.
  void MostrarLoudness();

  QFrame* Bevel1;
  QPushButton* BAlteraIcone;
  sono::widgets::TDBCheckBox* DBCheckBox1;
  QLabel* Label3;
  sono::widgets::TDBEdit* DBEdit2;
  QPushButton* BitBtn1;
  QLabel* Label1;
  sono::widgets::TDBEdit* DBEdit1;
  QLabel* Label4;
  sono::widgets::THotKeyEdit* EdHotKey;
  sono::widgets::TDBBitBtn* BNovo;
  sono::widgets::TDBBitBtn* BGravar;
  QPushButton* BFechar;
  QLabel* lblATeclaAtalho;
  QLabel* lblJaEstaSendoUtilizadaNestePerfil;
  QLabel* lblCaminhoLongoDemais;
  QLabel* lblCaminhoComCaracteresInvalidos;
  QLabel* lblTeclaPararTudoNaoPodeSerAtalho;
  // The save found the button changed on another terminal.
  sono::editors::TRotulosConflito RotulosConflito;
  // The file's loudness, true peak and gain.
  QLabel* LLoudness;
  QLabel* lblLoudnessMedida;
  QLabel* lblLoudnessSemAlvo;
  QLabel* lblLoudnessLimitado;
  QLabel* lblLoudnessMedindo;
  QLabel* lblLoudnessFalhou;
  QLabel* lblLoudnessSilencio;

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void done(int r) override;

 private:
  void montarJanela();
  QString pastaEfeitos() const;
  // The local path of the file the window names now; empty when none.
  QString arquivoLocal() const;

  TDM& dm_;
  QString pasta_;
  std::function<void()> montarBotoes_;
  QString arquivoIcone_;
  int indiceIcone_ = 0;
  bool conflito_ = false;
  QKeyCombination teclaPararTudo_;
  QWidget* corrigir_ = nullptr;  // where the operator corrects a refused save
  QString arquivoDigitado_;      // the path as last typed by hand; null once chosen
  QImage imagem_;
  sono::playback::TMedidorLoudness* medidor_ = nullptr;
  QTimer* esperaLoudness_ = nullptr;  // typing settles before a file is measured
  QString arquivoLoudness_;           // the file the line tells of
  bool ativada_ = false;
  bool fechando_ = false;
};
