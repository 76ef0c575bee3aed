#include "data/EsperaBanco.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"

using sono::fb::FbDatabase;

TEsperaBanco::TEsperaBanco(QObject* parent) : QObject(parent) {}

TEsperaBanco::~TEsperaBanco() = default;

void TEsperaBanco::vigiar(FbDatabase* db) {
  bancos_.append(db);
  connect(db, &FbDatabase::busyChanged, this, [this](bool busy) {
    if (busy || ocupado()) return;
    emit livre();
    agendar();
  });
}

bool TEsperaBanco::ocupado() const {
  for (const QPointer<FbDatabase>& db : bancos_)
    if (db && db->busy()) return true;
  return false;
}

void TEsperaBanco::quandoLivre(QObject* contexto, std::function<void()> trabalho) {
  quandoLivre(contexto, QString(), std::move(trabalho));
}

void TEsperaBanco::quandoLivre(QObject* contexto, const QString& tipo, std::function<void()> trabalho) {
  if (!ocupado()) {
    trabalho();
    return;
  }
  adiar(contexto, tipo, std::move(trabalho));
}

bool TEsperaBanco::executarOuAdiar(QObject* contexto, const QString& tipo, const std::function<void()>& acao,
                                   std::function<void()> depois) {
  if (!depois) depois = [this, contexto, tipo, acao] { executarOuAdiar(contexto, tipo, acao); };
  if (ocupado()) {
    adiar(contexto, tipo, std::move(depois));
    return false;
  }
  try {
    acao();
  } catch (const sono::fb::FbBusy&) {
    // A connection this object does not watch may have refused it: it is
    // tried again from the event loop until it goes through.
    adiar(contexto, tipo, std::move(depois));
    return false;
  }
  return true;
}

void TEsperaBanco::adiar(QObject* contexto, const QString& tipo, std::function<void()> trabalho) {
  Q_ASSERT(contexto);
  if (!tipo.isEmpty()) {
    for (TAdiado& a : fila_) {
      if (a.contexto == contexto && a.tipo == tipo) {
        // The latest word of the same kind, once, in the place of the first.
        a.trabalho = std::move(trabalho);
        return;
      }
    }
  }
  fila_.append({contexto, tipo, std::move(trabalho)});
  if (!ocupado()) agendar();
}

void TEsperaBanco::agendar() {
  if (fila_.isEmpty() || agendado_) return;
  agendado_ = true;
  // From the event loop: whoever ended the wait is still unwinding from it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        agendado_ = false;
        executarAdiados();
      },
      Qt::QueuedConnection);
}

void TEsperaBanco::executarAdiados() {
  // Work that raises leaves the rest for the next turn of the event loop.
  struct Resto {
    TEsperaBanco* e;
    ~Resto() {
      if (!e->ocupado()) e->agendar();
    }
  } resto{this};
  // Only what was waiting when this turn began: work put off again while
  // it runs waits for the next turn.
  for (qsizetype n = fila_.size(); n > 0 && !fila_.isEmpty(); --n) {
    // A request started by work that ran: the rest waits for it.
    if (ocupado()) return;
    const TAdiado a = fila_.takeFirst();
    if (a.contexto) a.trabalho();
  }
}

void TEsperaBanco::setAlvoPermitido(TAlvoPermitido permitido) { permitido_ = std::move(permitido); }

bool TEsperaBanco::entradaPermitida(QObject* alvo, QEvent* e) const {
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
      return permitido_ && permitido_(w);
    }
    case QEvent::Shortcut: {
      const auto* a = qobject_cast<const QAction*>(alvo);
      return a && permitido_ && permitido_(a);
    }
    // Menus and drops change things.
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
