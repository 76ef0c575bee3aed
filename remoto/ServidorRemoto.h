#pragma once
// The web remote's listener: Qt's HTTP server (with its WebSocket upgrade)
// on a thread of its own, so that neither the board's UI thread waits for
// a client nor a client for the UI thread. Requests are answered there
// from the board as last published (see TApiRemoto); what the board is to
// do is handed to the UI thread, and every change of the published board
// is pushed to the pages that have given the code.

#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

#include "remoto/ApiRemoto.h"

namespace sono::remoto {

class TNucleoRemoto;

class TServidorRemoto : public QObject {
  Q_OBJECT
 public:
  // `agir` runs on the UI thread (the thread that made this object) for
  // every action a client asked for.
  using Agir = std::function<void(const TAcaoRemota&)>;
  TServidorRemoto(const QByteArray& pagina, Agir agir, QObject* parent = nullptr);
  ~TServidorRemoto() override;

  // Listens on `endereco`:`porta` (0: any free port) with `codigo`; the
  // empty text when listening, else why not. A listener already running
  // is stopped first.
  QString escutar(const QHostAddress& endereco, quint16 porta, const QByteArray& codigo);
  void parar();
  bool escutando() const { return porta_ != 0; }
  quint16 porta() const { return porta_; }

  // Hands the board's new state to the listener (and to the pages).
  void publicar(std::shared_ptr<const TQuadroPublicado> quadro);

 private:
  QThread thread_;
  QObject contexto_;  // lives on thread_, to run things there
  TNucleoRemoto* nucleo_;  // lives on thread_
  quint16 porta_ = 0;
};

}  // namespace sono::remoto
