/*
 * Implements both ends of the per-user local command socket. The client side covers
 * nomeServidorComandos, trazerInstanciaAberta, enviarTocar and comandoDeLinha: it connects, checks
 * through SO_PEERCRED that the peer is this user, sends one line and reads one answer line. The
 * server side is TServidorComandos: it refuses peers of other users, gives each connection
 * kEsperaPedidoMs to send a line, passes that line to responder, writes one answer and
 * disconnects. A show request goes to the Mostrar callback and every other line is parsed as a
 * press for the Tocar callback.
 */
#include "aovivo/ComandoRemoto.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "aovivo/PedidoTocar.h"

namespace sono::aovivo {

namespace {

// How long a client may take to send its line.
constexpr int kEsperaPedidoMs = 3000;

// A folder only this user can enter: made 0700 when missing; refused
// when it is a link, another user's, or open to others.
bool pastaPrivada(const QString& pasta) {
  // mkdir failing with EEXIST is accepted, so an existing folder goes on to the checks below.
  const QByteArray p = QFile::encodeName(pasta);
  if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat does not follow links, so a symbolic link fails S_ISDIR. The owner must be the real uid,
  // and any group or other permission bit (mode & 077) refuses the folder.
  if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return (st.st_mode & 077) == 0;
}

// The file system path of a local server's name.
QString caminhoSocket(const QString& nome) {
  // A relative name resolves into the temporary folder, which is where QLocalServer puts it.
  return nome.startsWith(u'/') ? nome : QDir(QDir::tempPath()).filePath(nome);
}

}  // namespace

QString nomeServidorComandos() {
  // The override is used as given, with no privacy check.
  const QString outro = qEnvironmentVariable("SONO_SERVIDOR_COMANDOS");
  if (!outro.isEmpty()) return outro;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The runtime folder is used only when it is absolute, is a real directory rather than a link,
  // and is owned by this user.
  if (!runtime.isEmpty() && runtime.startsWith(u'/')) {
    struct stat st;
    if (::lstat(QFile::encodeName(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid())
      return QDir(runtime).filePath(QStringLiteral("kyrel-sonopaine.sock"));
  }
  const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("kyrel-sonopaine-%1").arg(::getuid()));
  if (!pastaPrivada(pasta)) {
    qWarning("%s is not a private folder of this user: no remote trigger", qUtf8Printable(pasta));
    return {};
  }
  return QDir(pasta).filePath(QStringLiteral("comandos.sock"));
}

// Only a connected Unix socket gives peer credentials. An invalid descriptor or a failed query
// counts as another user.
bool mesmoUsuario(qintptr descritor) {
  struct ucred cred;
  socklen_t tamanho = sizeof cred;
  if (descritor < 0 ||
      ::getsockopt(static_cast<int>(descritor), SOL_SOCKET, SO_PEERCRED, &cred, &tamanho) != 0)
    return false;
  return cred.uid == ::getuid();
}

std::optional<QString> trazerInstanciaAberta(const QString& servidor) {
  if (servidor.isEmpty()) return std::nullopt;
  const QByteArray caminho = QFile::encodeName(caminhoSocket(servidor));
  sockaddr_un endereco{};
  endereco.sun_family = AF_UNIX;
  // A path that does not fit sun_path, including its terminating zero, gives up. The zero comes
  // from the zeroed struct.
  if (caminho.size() >= qsizetype(sizeof endereco.sun_path)) return std::nullopt;
  std::memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0) return std::nullopt;
  // Connected, but to another user's program: treated as if nothing were running.
  if (!mesmoUsuario(fd)) return std::nullopt;
  const size_t n = sizeof kPedidoMostrar - 1;
  if (::send(fd, kPedidoMostrar, n, MSG_NOSIGNAL) != ssize_t(n)) return std::nullopt;
  // The first program answers from its event loop; one that is stuck is
  // still the running one (it holds the socket), so this start ends too.
  QByteArray resposta;
  // At most 50 polls of 100 ms, about five seconds. It stops at the first line break, at
  // kMaxPedido bytes, or when the peer closes.
  for (int espera = 0; espera < 50 && !resposta.contains('\n') && resposta.size() < kMaxPedido; ++espera) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char bloco[512];
    const ssize_t lidos = ::recv(fd, bloco, sizeof bloco, 0);
    if (lidos <= 0) break;
    resposta.append(bloco, lidos);
  }
  const QString linha = QString::fromUtf8(resposta.left(resposta.indexOf('\n')));
  const qsizetype tab = linha.indexOf(u'\t');
  // Answer "ok" alone gives empty text, and "ok\t<text>" gives the text. Anything else, including
  // no answer, still means a program holds the socket and gives the default message.
  if (linha.left(tab < 0 ? linha.size() : tab) == u"ok") return tab < 0 ? QString() : linha.mid(tab + 1);
  return QStringLiteral("O Sonopaine já está aberto.");
}

int avisarInstanciaAberta(int& argc, char** argv, const QString& aviso) {
  const QString texto = aviso.isEmpty() ? QStringLiteral("O Sonopaine já está aberto.") : aviso;
  const bool semTela = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  // A terminal on stderr, or no display at all, gets a printed line instead of a window.
  if (::isatty(STDERR_FILENO) || semTela) {
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    return 0;
  }
  // Started from a desktop: a window says it.
  QApplication app(argc, argv);
  QMessageBox::information(nullptr, QStringLiteral("Kyrel Sonopaine"), texto);
  return 0;
}

int enviarTocar(const QString& servidor, const QString& argumento, QString& mensagem, int esperaMs) {
  QLocalSocket s;
  s.connectToServer(servidor);
  if (!s.waitForConnected(esperaMs)) {
    mensagem = QStringLiteral("Nenhum Sonopaine aberto para receber o comando.");
    // Exit codes: 2 means nothing listens or the peer is another user, 3 means the write or the
    // answer timed out, 0 means "ok", 4 means the no-output answer, and 1 means any other refusal.
    return 2;
  }
  if (!mesmoUsuario(s.socketDescriptor())) {
    mensagem = QStringLiteral("O programa que atende não é deste usuário.");
    return 2;
  }
  s.write(MontarPedido(argumento));
  if (!s.waitForBytesWritten(esperaMs)) {
    mensagem = QStringLiteral("O Sonopaine aberto não recebeu o comando.");
    return 3;
  }
  QByteArray resposta;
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
  return mensagem == kRespostaSemSaida ? 4 : 1;
}

std::optional<int> comandoDeLinha(int argc, char** argv) {
  int onde = -1;
  // If --tocar appears more than once, the last one counts.
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "--tocar") == 0) onde = i;
  if (onde < 0) return std::nullopt;
  // A missing or blank argument prints usage and exits with 2 without contacting any program.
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
  // Limits the socket file's permissions to this user, on top of the peer check in atender.
  servidor_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(servidor_, &QLocalServer::newConnection, this, &TServidorComandos::atender);
}

bool TServidorComandos::escutar(const QString& nome) {
  if (nome.isEmpty()) return false;
  if (servidor_->listen(nome)) return true;
  // Only "address in use" is worth a retry; other errors fail at once.
  if (servidor_->serverError() != QAbstractSocket::AddressInUseError) return false;
  // In use: by a program that answers, or a socket file a program that
  // died left behind.
  QLocalSocket outro;
  outro.connectToServer(nome);
  // A program that accepts within 500 ms still owns the name and is left alone. A refused
  // connection means a stale file, which is removed before listening again.
  if (outro.waitForConnected(500)) return false;
  QLocalServer::removeServer(nome);
  return servidor_->listen(nome);
}

QByteArray TServidorComandos::responder(const QByteArray& linha) {
  // One request, one answer line; "ok" or what went wrong.
  if (linha == kPedidoMostrar) {
    if (!mostrar_) return "ok";
    // The shown text is folded to one line with simplified(), so it cannot break the one-line
    // answer.
    return "ok\t" + mostrar_().simplified().toUtf8();
  }
  QString argumento, erro;
  // A parse error or Tocar's refusal becomes the answer text, and empty text becomes "ok".
  if (LerPedido(linha, argumento, erro)) erro = tocar_(argumento);
  return (erro.isEmpty() ? QStringLiteral("ok") : erro).toUtf8();
}

void TServidorComandos::atender() {
  while (QLocalSocket* s = servidor_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    // Another user's program is not obeyed.
    if (!mesmoUsuario(s->socketDescriptor())) {
      qWarning("Remote trigger: a connection from another user was refused");
      s->abort();
      s->deleteLater();
      continue;
    }
    // A client that sends nothing is not waited for.
    QTimer::singleShot(kEsperaPedidoMs, s, [s] { s->abort(); });
    auto* lido = new QByteArray;
    // The buffer lives exactly as long as the socket.
    connect(s, &QObject::destroyed, this, [lido] { delete lido; });
    connect(s, &QLocalSocket::readyRead, this, [this, s, lido] {
      *lido += s->read(kMaxPedido + 1 - lido->size());
      const qsizetype fim = lido->indexOf('\n');
      // Waits for more data until a line break arrives or the buffer passes kMaxPedido. Each read
      // is capped at kMaxPedido + 1 bytes in total.
      if (fim < 0 && lido->size() <= kMaxPedido) return;
      const QByteArray resposta =
          (fim >= 0 ? responder(lido->left(fim + 1)) : QStringLiteral("pedido longo demais").toUtf8()) + '\n';
      // The press may have taken a while (a board rebuilt); the client may be gone.
      disconnect(s, &QLocalSocket::readyRead, this, nullptr);
      // Only the first line is answered. Anything after it is ignored, and the connection closes
      // once the answer is written.
      s->write(resposta);
      s->disconnectFromServer();
    });
  }
}

}  // namespace sono::aovivo
