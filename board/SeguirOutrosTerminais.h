#pragma once
// Keeps this terminal's profile list, board and configuration row as the
// database holds them when other terminals change it (the data module's
// quadroAlterado and configuracaoAlterada).
//
// The refresh never cuts the air (TQuadroBotoes::Reler keeps what sounds)
// and never pulls a row from under the operator: while a window or box is
// open modally on this terminal, a menu is open, a row is being edited or
// the database answers another request, it waits, and runs when that is
// over.

#include <QObject>

class TDM;
class TFrmSonopaine;

namespace sono::board {

class TSeguirOutrosTerminais : public QObject {
  Q_OBJECT
 public:
  TSeguirOutrosTerminais(TDM& dm, TFrmSonopaine& janela);
  ~TSeguirOutrosTerminais() override;

  // A refresh is waiting for its moment.
  bool pendente() const { return quadro_ || configuracao_; }

 signals:
  // The profile list and the board are as the database holds them (after
  // a change elsewhere; also when nothing visible had changed).
  void quadroAtualizado();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void tentar();
  // Re-reads what is pending; false when a connection was found gone on
  // the way (a server restarted under this terminal).
  bool executar();
  void tentarDepois();
  bool impedido() const;
  void atualizarPerfis();

  TDM& dm_;
  TFrmSonopaine& janela_;
  bool quadro_ = false;
  bool configuracao_ = false;
  bool agendado_ = false;
  bool perdida_ = false;  // a connection went away during executar()
};

}  // namespace sono::board
