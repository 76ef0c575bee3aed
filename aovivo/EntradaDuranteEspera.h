#pragma once
// While a request waits for a database server the event loop keeps running
// (the data module's connections are set up so), and the operator's input
// would reach every window. Only what plays is let through then: the board's
// buttons, their hotkeys and the sequence's play controls. Every other
// click, key, drop or menu is dropped (not kept for later), so nothing that
// needs the database starts in the middle of a request; the operator tries
// again once the wait is over.

#include <QObject>

class TDM;
class TFrmSonopaine;

namespace sono::aovivo {

class TEntradaDuranteEspera : public QObject {
  Q_OBJECT
 public:
  // Watches the whole application for as long as `janela` lives.
  TEntradaDuranteEspera(TDM& dm, TFrmSonopaine& janela);
  ~TEntradaDuranteEspera() override;

  // Whether `e` for `alvo` goes through while the database is waited for.
  bool permitida(QObject* alvo, QEvent* e) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TDM& dm_;
  TFrmSonopaine& janela_;
};

}  // namespace sono::aovivo
