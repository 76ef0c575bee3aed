#pragma once
// The profile editor, "Perfil de Botões": the list of button profiles, and
// the name and button size of the current one. It keeps no copy of the
// rows: it works on the data module's profile dataset, which is also the
// main window's, so the profile selected here is the current profile of the
// whole program. A save, and a delete of the profile the board shows,
// rebuild the board; so does closing the window on another profile than
// the board shows. A change not yet saved is never dropped silently: on
// closing, the operator is asked whether to save it.

#include <QDialog>
#include <functional>

#include "editors/ConflitoEdicao.h"
#include "platform/firebird/FbValue.h"
#include "platform/widgets/DBButton.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"

class QFrame;
class QLabel;
class QToolButton;
class TDM;

class TFrmPerfilBotao : public QDialog {
  Q_OBJECT
 public:
  // `montarBotoes` rebuilds the main window's board for the current
  // profile.
  TFrmPerfilBotao(TDM& dm, std::function<void()> montarBotoes, QWidget* parent = nullptr);

  void FormShow();
  void SBNovoAfterAction(bool& erro);
  void SBSalvarAfterAction(bool& erro);
  void SBExcluirBeforeAction(bool& feito);
  void SBExcluirAfterAction(bool& erro);
  void DBGrid1RecordDeleted();
  void SBSairClick();
  // Asked before the window closes: a change not saved is saved, dropped
  // or kept with the window open, as the operator answers.
  void FormCloseQuery(bool& CanClose);
  void FormClose();

  // The delete question, as it is asked: the two labels' captions joined
  // by two carriage returns.
  QString perguntaExclusao() const;

  QFrame* Panel1;
  QFrame* Panel2;
  sono::widgets::TDBSpeedButton* SBNovo;
  sono::widgets::TDBSpeedButton* SBSalvar;
  sono::widgets::TDBSpeedButton* SBCancelar;
  sono::widgets::TDBSpeedButton* SBExcluir;
  QToolButton* SBSair;
  QLabel* Label1;
  sono::widgets::TDBEdit* DBEdit1;
  QLabel* Label2;
  sono::widgets::TDBComboBox* DBComboBox1;
  sono::widgets::TDBGrid* DBGrid1;
  QLabel* lblTodosBotoesPertencentesEstePerfilSeraoExcluidos;
  QLabel* lblDesejaRealmenteExcluirEstePerfil;
  QLabel* lblConfirmacao;
  QLabel* lblDesejaGravarAsAlteracoesDestePerfil;
  // The save found the profile changed on another terminal.
  sono::editors::TRotulosConflito RotulosConflito;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  // The save was refused because another terminal changed the profile
  // since this window read it: the operator sees both and chooses.
  void AlteradoEmOutroTerminal();
  void montarJanela();
  // PBO_CODIGO of the current profile; null when there is none.
  sono::fb::FbValue perfilAtual() const;
  bool perfilListado(const sono::fb::FbValue& codigo) const;
  void montarBotoes();
  void seguirExclusao();

  TDM& dm_;
  std::function<void()> montarBotoes_;
  // The profile the board was last built for.
  sono::fb::FbValue perfilQuadro_;
  bool fechando_ = false;
};
