/*
 * Connects the data module's TEsperaBanco to the whole application's input through a global event
 * filter that drops whatever entradaRetida rejects. alvosDuranteEspera supplies the rule for which
 * objects count as the board.
 */
#include "aovivo/EntradaDuranteEspera.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>

#include "board/U_Sonopaine.h"

namespace sono::aovivo {

namespace {

bool dentroDe(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

}  // namespace

TEsperaBanco::TAlvoPermitido alvosDuranteEspera(TFrmSonopaine& janela) {
  return [j = QPointer<TFrmSonopaine>(&janela)](const QObject* alvo) {
    // Once the window is gone nothing is allowed through.
    if (!j) return false;
    // An action is allowed only if it belongs to the board's action list, which includes the
    // hotkeys' actions.
    if (const auto* a = qobject_cast<const QAction*>(alvo)) return j->quadro()->AL->indexOf(a) >= 0;
    const auto* w = qobject_cast<const QWidget*>(alvo);
    return dentroDe(w, j->quadro()->Sonopaine) || dentroDe(w, j->BPlaySeq) || dentroDe(w, j->CbSequencia);
  };
}

TEntradaDuranteEspera::TEntradaDuranteEspera(TEsperaBanco& espera, QObject& dono) : QObject(&dono), espera_(espera) {
  setObjectName(QStringLiteral("EntradaDuranteEspera"));
  QCoreApplication::instance()->installEventFilter(this);
}

TEntradaDuranteEspera::~TEntradaDuranteEspera() {
  // Checks that the application still exists, since this object may be destroyed after it.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TEntradaDuranteEspera::eventFilter(QObject* watched, QEvent* e) {
  // Returning true drops the event for good; it is not queued.
  if (espera_.entradaRetida(watched, e)) return true;
  return QObject::eventFilter(watched, e);
}

}  // namespace sono::aovivo
