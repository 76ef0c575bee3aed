#include "aovivo/EntradaDuranteEspera.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>

#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"

namespace sono::aovivo {

namespace {

bool dentroDe(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

}  // namespace

TEntradaDuranteEspera::TEntradaDuranteEspera(TDM& dm, TFrmSonopaine& janela)
    : QObject(&janela), dm_(dm), janela_(janela) {
  setObjectName(QStringLiteral("EntradaDuranteEspera"));
  QCoreApplication::instance()->installEventFilter(this);
}

TEntradaDuranteEspera::~TEntradaDuranteEspera() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TEntradaDuranteEspera::permitida(QObject* alvo, QEvent* e) const {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // A window passes input on to its widgets; the widget decides.
      const auto* w = qobject_cast<const QWidget*>(alvo);
      if (!w) return true;
      if (dentroDe(w, janela_.quadro()->Sonopaine)) return true;
      return dentroDe(w, janela_.BPlaySeq) || dentroDe(w, janela_.CbSequencia);
    }
    case QEvent::Shortcut: {
      const auto* a = qobject_cast<const QAction*>(alvo);
      return a && janela_.quadro()->AL->indexOf(a) >= 0;
    }
    // The board's menu and drops all change buttons.
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return false;
    default:
      return true;
  }
}

bool TEntradaDuranteEspera::eventFilter(QObject* watched, QEvent* e) {
  if (dm_.ocupado() && !permitida(watched, e)) return true;
  return QObject::eventFilter(watched, e);
}

}  // namespace sono::aovivo
