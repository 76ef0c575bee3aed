#include "remoto/ServidorRemoto.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include "platform/httpserver/GuardedTcpServer.h"
#include "platform/httpserver/MethodName.h"

namespace sono::remoto {

namespace {

// How long a page may take to send its code over a new WebSocket.
constexpr int kEsperaCodigoMs = 5000;
// A page that takes no more than this of what is sent to it gets nothing
// more until it has (a stalled tablet costs memory, not presses).
constexpr qint64 kMaxPendente = 1 << 20;
// Longest header block of a request taken (a browser's is well under 2 KiB).
constexpr qint64 kMaxCabecalho = 8 * 1024;

// The answer to a request that declares or sends more than it may: given
// before its body is read.
QByteArray recusaGrandeDemais() {
  const QByteArray corpo = QJsonDocument(QJsonObject{{QStringLiteral("erro"), QStringLiteral("pedido grande demais")}})
                               .toJson(QJsonDocument::Compact);
  return "HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json; charset=utf-8\r\n"
         "Content-Length: " +
         QByteArray::number(corpo.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + corpo;
}

QByteArray cabecalho(const QHttpServerRequest& r, const char* nome) {
  for (const auto& [chave, valor] : r.headers())
    if (chave.compare(nome, Qt::CaseInsensitive) == 0) return valor;
  return {};
}

}  // namespace

// The listener's side: everything here runs on the listener's thread.
class TNucleoRemoto : public QAbstractHttpServer {
 public:
  TNucleoRemoto(const QByteArray& pagina, TServidorRemoto::Agir agir, QObject* ui)
      : agir_(std::move(agir)), ui_(ui) {
    api_.setPagina(pagina);
    relogio_.start();
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &TNucleoRemoto::novaPagina);
  }

  QString escutar(const QHostAddress& endereco, quint16 porta, const QByteArray& codigo, quint16& escutando) {
    parar();
    api_.setCodigo(codigo);
    auto* tcp = new http::GuardedTcpServer(this);
    tcp->setLimits(kMaxCabecalho + kMaxCorpo, kMaxCorpo);
    tcp->setRefusal(recusaGrandeDemais());
    if (!tcp->listen(endereco, porta)) {
      const QString motivo = tcp->errorString();
      delete tcp;
      return motivo;
    }
    bind(tcp);
    tcp_ = tcp;
    escutando = tcp->serverPort();
    return {};
  }

  void parar() {
    for (QWebSocket* s : std::as_const(paginas_)) s->deleteLater();
    paginas_.clear();
    if (tcp_) {
      tcp_->close();
      tcp_->deleteLater();
    }
    api_.setCodigo({});
  }

  void publicar(std::shared_ptr<const TQuadroPublicado> q) {
    const bool mudou = !api_.quadro() || api_.quadro()->estado != q->estado;
    api_.setQuadro(std::move(q));
    if (!mudou) return;
    for (QWebSocket* s : std::as_const(paginas_)) enviar(s);
  }

 protected:
  bool handleRequest(const QHttpServerRequest& r, QTcpSocket* socket) override {
    // A page's WebSocket: taken without an answer, the HTTP server hands it
    // to its WebSocket server (see novaPagina).
    if (cabecalho(r, "Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
    http::GuardedTcpServer::requestHandled(socket);
    TPedidoHttp p;
    p.metodo = http::methodName(r.method(), "OUTRO");
    p.caminho = r.url().path();
    p.autorizacao = cabecalho(r, "Authorization");
    p.origem = cabecalho(r, "Origin");
    p.host = cabecalho(r, "Host");
    p.corpo = r.body();
    p.endereco = r.remoteAddress().toString();
    TAcaoRemota acao;
    const TRespostaHttp resposta = api_.atender(p, relogio_.elapsed(), acao);
    if (acao.tipo != TAcaoRemota::Tipo::Nenhuma) {
      // The press goes to the board before the answer is written.
      QMetaObject::invokeMethod(ui_, [agir = agir_, acao] { agir(acao); }, Qt::QueuedConnection);
    }
    QHttpServerResponder rr = makeResponder(r, socket);
    rr.writeStatusLine(QHttpServerResponder::StatusCode(resposta.status));
    rr.writeHeader("Content-Type", resposta.tipo);
    rr.writeHeader("Content-Length", QByteArray::number(p.metodo == "HEAD" ? 0 : resposta.corpo.size()));
    rr.writeHeader("Cache-Control", "no-store");
    rr.writeHeader("X-Content-Type-Options", "nosniff");
    rr.writeHeader("X-Frame-Options", "DENY");
    rr.writeHeader("Referrer-Policy", "no-referrer");
    if (resposta.tipo.startsWith("text/html"))
      rr.writeHeader("Content-Security-Policy",
                     "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                     "img-src blob:; connect-src 'self'; frame-ancestors 'none'");
    if (resposta.status == 401) rr.writeHeader("WWW-Authenticate", "Bearer");
    if (resposta.esperarSegundos > 0) rr.writeHeader("Retry-After", QByteArray::number(resposta.esperarSegundos));
    if (p.metodo != "HEAD") rr.writeBody(resposta.corpo);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  void novaPagina() {
    while (hasPendingWebSocketConnections()) {
      std::unique_ptr<QWebSocket> u = nextPendingWebSocketConnection();
      if (!u) continue;
      QWebSocket* s = u.release();
      s->setParent(this);
      s->setMaxAllowedIncomingFrameSize(kMaxMensagem);
      s->setMaxAllowedIncomingMessageSize(kMaxMensagem);
      const QByteArray host = s->request().rawHeader("Host");
      const QByteArray origem = s->origin().toUtf8();
      if (!origem.isEmpty() && !MesmaOrigem(origem, host.isEmpty() ? s->requestUrl().authority().toUtf8() : host)) {
        s->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("outra origem"));
        s->deleteLater();
        continue;
      }
      connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QObject::destroyed, this, [this, s] { paginas_.removeOne(s); pendentes_.remove(s); });
      connect(s, &QWebSocket::bytesWritten, this, [this, s](qint64 n) { pendentes_[s] -= n; });
      const QPointer<QWebSocket> guarda(s);
      QTimer::singleShot(kEsperaCodigoMs, s, [this, guarda] {
        if (guarda && !paginas_.contains(guarda.data())) guarda->abort();
      });
      const QString endereco = s->peerAddress().toString();
      connect(s, &QWebSocket::textMessageReceived, this, [this, s, endereco](const QString& m) {
        if (paginas_.contains(s)) return;  // nothing more is taken from a page
        const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
        const int status = api_.autenticar(o.value(QLatin1String("codigo")).toString().toUtf8(), endereco,
                                           relogio_.elapsed());
        if (status != 200) {
          s->sendTextMessage(QString::fromUtf8(
              QJsonDocument(QJsonObject{{QStringLiteral("erro"), status == 429 ? QStringLiteral("aguarde")
                                                                               : QStringLiteral("codigo")}})
                  .toJson(QJsonDocument::Compact)));
          s->close(QWebSocketProtocol::CloseCodePolicyViolated);
          return;
        }
        paginas_.append(s);
        enviar(s);
      });
      connect(s, &QWebSocket::binaryMessageReceived, s, [s] { s->abort(); });
    }
  }

  void enviar(QWebSocket* s) {
    if (!api_.quadro() || pendentes_.value(s) > kMaxPendente) return;
    pendentes_[s] += s->sendTextMessage(QString::fromUtf8(api_.quadro()->estado));
  }

  TApiRemoto api_;
  TServidorRemoto::Agir agir_;
  QObject* ui_;
  QElapsedTimer relogio_;
  QPointer<QTcpServer> tcp_;
  QList<QWebSocket*> paginas_;  // those that gave the code
  QHash<QWebSocket*, qint64> pendentes_;
};

TServidorRemoto::TServidorRemoto(const QByteArray& pagina, Agir agir, QObject* parent) : QObject(parent) {
  thread_.setObjectName(QStringLiteral("ControleRemoto"));
  contexto_.moveToThread(&thread_);
  thread_.start();
  // Made on its own thread: the HTTP server keeps parts (its WebSocket
  // server among them) that are not its children and would not follow a
  // move to another thread.
  QObject* ui = this;
  QMetaObject::invokeMethod(
      &contexto_, [&] { nucleo_ = new TNucleoRemoto(pagina, std::move(agir), ui); }, Qt::BlockingQueuedConnection);
  connect(&thread_, &QThread::finished, nucleo_, &QObject::deleteLater);
}

TServidorRemoto::~TServidorRemoto() {
  thread_.quit();
  thread_.wait();
}

QString TServidorRemoto::escutar(const QHostAddress& endereco, quint16 porta, const QByteArray& codigo) {
  QString motivo;
  quint16 escutando = 0;
  // The listener's thread answers at once: it never waits for this one.
  QMetaObject::invokeMethod(
      nucleo_, [&] { motivo = nucleo_->escutar(endereco, porta, codigo, escutando); }, Qt::BlockingQueuedConnection);
  porta_ = escutando;
  return motivo;
}

void TServidorRemoto::parar() {
  QMetaObject::invokeMethod(nucleo_, [n = nucleo_] { n->parar(); }, Qt::BlockingQueuedConnection);
  porta_ = 0;
}

void TServidorRemoto::publicar(std::shared_ptr<const TQuadroPublicado> quadro) {
  QMetaObject::invokeMethod(nucleo_, [n = nucleo_, q = std::move(quadro)]() mutable { n->publicar(std::move(q)); },
                            Qt::QueuedConnection);
}

}  // namespace sono::remoto
