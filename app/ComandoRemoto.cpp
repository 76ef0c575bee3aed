/*
 * Holds both sides of the remote trigger over a per-user local socket. The client sends one
 * request line and maps the one-line answer to an exit code. It runs under a bare
 * QCoreApplication, before any window exists. The server in the running program gathers each
 * connection's bytes until a line break or the size limit, passes the argument to the press
 * callback, and writes back "ok" or the reason.
 */
#include "app/ComandoRemoto.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "app/PedidoTocar.h"

namespace sono::app {

namespace {

// How long a client may take to send its line.
constexpr int kEsperaPedidoMs = 3000;

}  // namespace

QString nomeServidorComandos() {
  const QString outro = qEnvironmentVariable("SONO_SERVIDOR_COMANDOS");
  // The user id in the name keeps the programs of two users on one machine apart.
  return outro.isEmpty() ? QStringLiteral("kyrel-sonopaine-%1").arg(::getuid()) : outro;
}

int enviarTocar(const QString& servidor, const QString& argumento, QString& mensagem, int esperaMs) {
  QLocalSocket s;
  s.connectToServer(servidor);
  if (!s.waitForConnected(esperaMs)) {
    mensagem = QStringLiteral("Nenhum Sonopaine aberto para receber o comando.");
    return 2;
  }
  s.write(MontarPedido(argumento));
  if (!s.waitForBytesWritten(esperaMs)) {
    mensagem = QStringLiteral("O Sonopaine aberto não recebeu o comando.");
    return 3;
  }
  QByteArray resposta;
  // Reading stops at the first line break, at kMaxPedido bytes, or after one wait of esperaMs in
  // which nothing arrives.
  while (!resposta.contains('\n') && resposta.size() < kMaxPedido) {
    if (!s.waitForReadyRead(esperaMs)) break;
    resposta += s.readAll();
  }
  if (!resposta.contains('\n')) {
    mensagem = QStringLiteral("O Sonopaine aberto não respondeu.");
    return 3;
  }
  mensagem = QString::fromUtf8(resposta.left(resposta.indexOf('\n'))).trimmed();
  if (mensagem == QLatin1String("ok")) return 0;
  // An exact "ok" gives 0, the no-output answer gives 4, and any other text gives 1.
  return mensagem == kRespostaSemSaida ? 4 : 1;
}

std::optional<int> comandoDeLinha(int argc, char** argv) {
  int onde = -1;
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "--tocar") == 0) onde = i;
  if (onde < 0) return std::nullopt;
  // An argument of blanks alone is rejected with code 2 before any connection is tried.
  if (onde + 1 >= argc || QByteArray(argv[onde + 1]).trimmed().isEmpty()) {
    std::fprintf(stderr, "Uso: Sonopaine --tocar N | --tocar \"Descrição do botão\"\n");
    return 2;
  }
  // No windows: the command may come from a console without a display.
  QCoreApplication app(argc, argv);
  QString mensagem;
  const int codigo = enviarTocar(nomeServidorComandos(), QString::fromLocal8Bit(argv[onde + 1]), mensagem);
  std::fprintf(codigo == 0 ? stdout : stderr, "%s\n", mensagem.toLocal8Bit().constData());
  return codigo;
}

TServidorComandos::TServidorComandos(Tocar tocar, QObject* parent)
    : QObject(parent), tocar_(std::move(tocar)), servidor_(new QLocalServer(this)) {
  // UserAccessOption limits the socket to the user who runs the program.
  servidor_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(servidor_, &QLocalServer::newConnection, this, &TServidorComandos::atender);
}

bool TServidorComandos::escutar(const QString& nome) {
  if (servidor_->listen(nome)) return true;
  if (servidor_->serverError() != QAbstractSocket::AddressInUseError) return false;
  // In use: by a program that answers, or a socket file a program that
  // died left behind.
  QLocalSocket outro;
  outro.connectToServer(nome);
  // A server that answers within 500 ms owns the name. Otherwise the leftover socket file is
  // removed and listening is retried once.
  if (outro.waitForConnected(500)) return false;
  QLocalServer::removeServer(nome);
  return servidor_->listen(nome);
}

void TServidorComandos::atender() {
  while (QLocalSocket* s = servidor_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    // A client that sends nothing is not waited for.
    QTimer::singleShot(kEsperaPedidoMs, s, [s] { s->abort(); });
    auto* lido = new QByteArray;
    // The buffer lives exactly as long as its socket.
    connect(s, &QObject::destroyed, this, [lido] { delete lido; });
    connect(s, &QLocalSocket::readyRead, this, [this, s, lido] {
      *lido += s->read(kMaxPedido + 1 - lido->size());
      const qsizetype fim = lido->indexOf('\n');
      // With no line break yet and the size still within the limit, the code waits for more bytes.
      if (fim < 0 && lido->size() <= kMaxPedido) return;
      QString argumento, erro;
      if (fim >= 0 && LerPedido(lido->left(fim + 1), argumento, erro))
        erro = tocar_(argumento);
      else if (fim < 0)
        erro = QStringLiteral("pedido longo demais");
      // The press may have taken a while (a board rebuilt); the client may be gone.
      const QByteArray resposta = (erro.isEmpty() ? QStringLiteral("ok") : erro).toUtf8() + '\n';
      // Dropping the readyRead handler makes sure the answer is written only once, even if more
      // bytes arrive.
      disconnect(s, &QLocalSocket::readyRead, this, nullptr);
      s->write(resposta);
      s->disconnectFromServer();
    });
  }
}

}  // namespace sono::app
