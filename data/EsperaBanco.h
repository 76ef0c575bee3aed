#pragma once
// The one owner of "the database is busy". A request to a database server
// keeps the event loop running while it waits (the data module's
// connections are set up so); meanwhile timers, hotkeys, the network and
// the operator's input all reach the program, and nothing may ask the same
// connection for anything until the request is over (the connection would
// refuse it with FbBusy). Whatever would ask a database from there asks
// this object instead:
//  - ocupado() and `livre` tell whether a request is waiting and when none
//    is any more;
//  - quandoLivre runs work now when nothing waits, otherwise once nothing
//    does, from the event loop; work of the same kind waits once;
//  - executarOuAdiar runs a database action, and one refused because a
//    request was waiting runs again once it is over instead of failing;
//  - entradaRetida says which input is held back during the wait: input
//    to anything the composition root names (the board, say) goes through,
//    every other click, key, menu or drop is dropped.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QEvent;

namespace sono::fb {
class FbDatabase;
}

class TEsperaBanco : public QObject {
  Q_OBJECT
 public:
  // Whether input to `alvo` (a widget, or a hotkey's action) goes through
  // while a request waits.
  using TAlvoPermitido = std::function<bool(const QObject* alvo)>;

  explicit TEsperaBanco(QObject* parent = nullptr);
  ~TEsperaBanco() override;

  // A connection whose requests make the database busy.
  void vigiar(sono::fb::FbDatabase* db);

  // A request is waiting for one of the connections watched.
  bool ocupado() const;

  // Runs `trabalho` now when nothing waits; otherwise once nothing does,
  // from the event loop, unless `contexto` (what the work belongs to, never
  // null) is gone by then. Work of a `tipo` (not empty) already waiting for
  // the same `contexto` waits once: the latest given runs, once, in the
  // place of the first.
  void quandoLivre(QObject* contexto, std::function<void()> trabalho);
  void quandoLivre(QObject* contexto, const QString& tipo, std::function<void()> trabalho);

  // Runs `acao`, which asks a database, now when nothing waits. When a
  // request is waiting, or `acao` meets one (FbBusy), `depois` is put off
  // until it is over as quandoLivre does, and the answer is false; without
  // `depois` `acao` itself runs again then (it must then own whatever it
  // touches). Any other error reaches the caller.
  bool executarOuAdiar(QObject* contexto, const QString& tipo, const std::function<void()>& acao,
                       std::function<void()> depois = {});

  // Work waiting for the database to be free.
  int adiados() const { return static_cast<int>(fila_.size()); }

  // What input goes through while a request waits; without it only what
  // is not input does.
  void setAlvoPermitido(TAlvoPermitido permitido);
  // Whether `e` for `alvo` would go through while a request waits.
  bool entradaPermitida(QObject* alvo, QEvent* e) const;
  // Whether `e` for `alvo` is held back now (and so dropped, not kept).
  bool entradaRetida(QObject* alvo, QEvent* e) const { return ocupado() && !entradaPermitida(alvo, e); }

 signals:
  // No request waits for a database any more.
  void livre();

 private:
  struct TAdiado {
    QPointer<QObject> contexto;
    QString tipo;
    std::function<void()> trabalho;
  };
  void adiar(QObject* contexto, const QString& tipo, std::function<void()> trabalho);
  void agendar();
  void executarAdiados();

  QList<QPointer<sono::fb::FbDatabase>> bancos_;
  QList<TAdiado> fila_;
  TAlvoPermitido permitido_;
  bool agendado_ = false;
};
