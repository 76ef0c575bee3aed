#pragma once
// While a request waits for a database server the event loop keeps running
// (the data module's connections are set up so), and the operator's input
// would reach every window. Only what plays is let through then: the board's
// buttons, their hotkeys and the sequence's play controls. Every other
// click, key, drop or menu is dropped (not kept for later), so nothing that
// needs the database starts in the middle of a request; the operator tries
// again once the wait is over.
//
// Which input that is, and whether a request waits, the data module's
// TEsperaBanco says; this is only where the application's input meets it.

#include <QObject>

#include "data/EsperaBanco.h"

class TFrmSonopaine;

namespace sono::aovivo {

// What of the main window takes input during the wait: the board, its
// hotkeys' actions and the sequence's play controls.
TEsperaBanco::TAlvoPermitido alvosDuranteEspera(TFrmSonopaine& janela);

class TEntradaDuranteEspera : public QObject {
  Q_OBJECT
 public:
  // Watches the whole application for as long as `dono` lives.
  TEntradaDuranteEspera(TEsperaBanco& espera, QObject& dono);
  ~TEntradaDuranteEspera() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TEsperaBanco& espera_;
};

}  // namespace sono::aovivo
