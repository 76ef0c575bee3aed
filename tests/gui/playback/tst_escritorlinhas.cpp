// The station's logs on a disk that fills up and on a file that does not
// answer: the board never waits for them, no line is lost, cut or glued,
// and the top bar's mark shows while lines wait. The full disk is a real
// tmpfs of a few pages (mounted here, as root); the file that does not
// answer is a named pipe nobody reads, on which opening blocks as it does
// on a share that hangs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "aovivo/RegistroExibicao.h"
#include "board/MarcaRegistroAtrasado.h"
#include "platform/files/EscritorLinhas.h"
#include "platform/files/RegistroCsv.h"

using namespace sono;

namespace {

// A tmpfs of `kib` KiB on `pasta`, unmounted when it goes.
struct Tmpfs {
  QString pasta;
  QString problema;  // why there is none
  Tmpfs(const QString& p, int kib) : pasta(p) {
    QDir().mkpath(pasta);
    if (::geteuid() != 0) {
      problema = QStringLiteral("mounting a tmpfs needs root");
      return;
    }
    QProcess m;
    m.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kib), "tmpfs", pasta});
    if (!m.waitForFinished(10000) || m.exitCode() != 0)
      problema = QStringLiteral("mount -t tmpfs failed: ") + QString::fromLocal8Bit(m.readAllStandardError());
  }
  ~Tmpfs() {
    if (problema.isEmpty()) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), pasta});
  }
};

// Fills the file system of `arquivo` up, then frees `livre` bytes of it.
bool encher(const QString& arquivo, off_t livre) {
  const int fd = ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const QByteArray bloco(4096, 'x');
  off_t tamanho = 0;
  for (;;) {
    const ssize_t n = ::write(fd, bloco.constData(), size_t(bloco.size()));
    if (n <= 0) break;
    tamanho += n;
  }
  const bool ok = errno == ENOSPC && ::ftruncate(fd, qMax<off_t>(0, tamanho - livre)) == 0;
  ::close(fd);
  return ok;
}

QByteArray ler(const QString& arquivo) {
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> linhas(const QByteArray& conteudo) {
  QList<QByteArray> l = conteudo.split('\n');
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

playback::TEventoExibicao evento(int i) {
  playback::TEventoExibicao e;
  e.inicio = i % 2 == 0;
  e.quando = QDateTime::currentDateTime();
  e.perfil = QStringLiteral("Manhã");
  e.botao = QStringLiteral("Vinheta %1; \"abertura\"").arg(i, 3, 10, QLatin1Char('0'));
  e.arquivo = QStringLiteral("/sons/vinhetas/abertura-%1.wav").arg(i);
  e.duracaoMs = 1000 + i;
  e.termino = playback::TTermino::Esmaecido;
  return e;
}

// The top bar's mark, shown in a bar of its own.
struct Barra {
  QWidget w;
  board::TMarcaRegistroAtrasado* marca;
  Barra() {
    auto* h = new QHBoxLayout(&w);
    marca = new board::TMarcaRegistroAtrasado(&w);
    h->addWidget(marca);
    w.resize(400, 34);
    w.show();
  }
};

}  // namespace

class TestEscritorLinhas : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  const QString terminal_ = QStringLiteral("estudio1");

  // Hands `n` as-run lines to `registro`; what the file must hold.
  QByteArray entregar(aovivo::TRegistroExibicao& registro, int n, int primeiro = 0) {
    QByteArray esperado;
    for (int i = primeiro; i < primeiro + n; ++i) {
      const playback::TEventoExibicao e = evento(i);
      registro.escrever(e);
      esperado += files::TRegistroCsv::linha(aovivo::TRegistroExibicao::campos(e, terminal_));
    }
    return esperado;
  }
  QByteArray cabecalho() const { return files::TRegistroCsv::linha(aovivo::TRegistroExibicao::cabecalho()); }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // The case: one page left, the file stops at 4,096 bytes.
  void aFullDiskKeepsEveryLineWhole() {
    Tmpfs t(dir_.filePath("cheio"), 64);
    if (!t.problema.isEmpty()) QSKIP(qPrintable(t.problema));
    const QString enche = QDir(t.pasta).filePath("enche");
    QVERIFY(encher(enche, 4096));
    QTemporaryDir reserva;
    Barra b;
    files::TEscritorLinhas escritor;
    b.marca->acompanhar(&escritor);
    aovivo::TRegistroExibicao registro(t.pasta, reserva.path(), terminal_, &escritor);
    const QByteArray esperado = cabecalho() + entregar(registro, 127);
    const QString arquivo = aovivo::TRegistroExibicao::arquivoDoDia(t.pasta, QDate::currentDate());

    QTRY_VERIFY(b.marca->isVisible());
    QVERIFY(escritor.atrasado());
    QVERIFY(b.marca->toolTip().contains(QFileInfo(arquivo).fileName()));
    QCOMPARE(b.marca->LRegistroAtrasado->text(), QStringLiteral("registro de exibição atrasado"));
    // While the disk is full the file holds whole lines, the first ones.
    const QByteArray parcial = ler(arquivo);
    QVERIFY(parcial.isEmpty() || parcial.endsWith("\r\n"));
    QVERIFY(esperado.startsWith(parcial));
    qInfo("disk full: %lld of %lld bytes written (%lld lines), %d lines wait", qint64(parcial.size()),
          qint64(esperado.size()), qint64(linhas(parcial).size()), escritor.pendentes());
    QVERIFY(escritor.pendentes() > 0);
    // A further line while it is full waits behind the others.
    const QByteArray depois = entregar(registro, 1, 127);

    QVERIFY(QFile::remove(enche));
    QTRY_VERIFY_WITH_TIMEOUT(!b.marca->isVisible(), 10000);
    QCOMPARE(escritor.pendentes(), 0);
    QVERIFY(escritor.problema().isEmpty());
    const QList<QByteArray> lidas = linhas(ler(arquivo)), esperadas = linhas(esperado + depois);
    qInfo("space back: %lld lines compared", qint64(esperadas.size()));
    QCOMPARE(lidas.size(), esperadas.size());
    for (int i = 0; i < lidas.size(); ++i) QCOMPARE(lidas[i], esperadas[i]);
    QVERIFY(!QFileInfo::exists(aovivo::TRegistroExibicao::arquivoDoDia(reserva.path(), QDate::currentDate())));
  }

  // Closed while the disk is still full: what the file could not take
  // goes to the reserve folder, each line once, in order.
  void closingOnAFullDiskWritesTheRestToTheReserve() {
    Tmpfs t(dir_.filePath("cheio2"), 64);
    if (!t.problema.isEmpty()) QSKIP(qPrintable(t.problema));
    QVERIFY(encher(QDir(t.pasta).filePath("enche"), 4096));
    QTemporaryDir reserva;
    auto escritor = std::make_unique<files::TEscritorLinhas>();
    aovivo::TRegistroExibicao registro(t.pasta, reserva.path(), terminal_, escritor.get());
    const QByteArray esperado = entregar(registro, 80);
    QTRY_VERIFY(escritor->atrasado());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written .* the line went to"));
    escritor.reset();
    const QByteArray principal = ler(aovivo::TRegistroExibicao::arquivoDoDia(t.pasta, QDate::currentDate()));
    const QByteArray resto = ler(aovivo::TRegistroExibicao::arquivoDoDia(reserva.path(), QDate::currentDate()));
    QVERIFY(principal.startsWith(cabecalho()));
    QVERIFY(resto.startsWith(cabecalho()));
    const QList<QByteArray> juntas =
        linhas(principal.mid(cabecalho().size())) + linhas(resto.mid(cabecalho().size()));
    qInfo("closed on a full disk: %lld lines in the file, %lld in the reserve",
          qint64(linhas(principal).size() - 1), qint64(linhas(resto).size() - 1));
    QVERIFY(linhas(resto).size() > 1);
    QCOMPARE(juntas, linhas(esperado));
  }

  // Opening the file does not return (a share that hangs): the UI thread
  // goes on, the mark shows, and the lines arrive whole once it answers.
  void aFileThatDoesNotAnswerHoldsNoOneUp() {
    QTemporaryDir pasta;
    const QString arquivo = aovivo::TRegistroExibicao::arquivoDoDia(pasta.path(), QDate::currentDate());
    QCOMPARE(::mkfifo(QFile::encodeName(arquivo).constData(), 0600), 0);
    Barra b;
    files::TEscritorLinhas escritor;
    b.marca->acompanhar(&escritor);
    aovivo::TRegistroExibicao registro(pasta.path(), pasta.path(), terminal_, &escritor);
    const QByteArray esperado = entregar(registro, 3);
    QVERIFY(!b.marca->isVisible());
    // This thread's event loop runs meanwhile: the mark is shown by it.
    QTRY_VERIFY(b.marca->isVisible());
    QCOMPARE(escritor.pendentes(), 3);

    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QByteArray lido;
    const auto lerPipe = [&] {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) lido.append(buf, n);
      return lido;
    };
    // A pipe is no file to head: the lines alone.
    QTRY_COMPARE(lerPipe(), esperado);
    QTRY_VERIFY(!b.marca->isVisible());
    ::close(fd);
  }

  // Closed while the file does not answer: closing waits its bound, then
  // prints the lines that could not be written on the error output.
  void closingWhileAFileDoesNotAnswerPrintsTheLines() {
    QTemporaryDir pasta;
    const QString arquivo = aovivo::TRegistroExibicao::arquivoDoDia(pasta.path(), QDate::currentDate());
    QCOMPARE(::mkfifo(QFile::encodeName(arquivo).constData(), 0600), 0);
    auto escritor = std::make_unique<files::TEscritorLinhas>();
    aovivo::TRegistroExibicao registro(pasta.path(), pasta.path(), terminal_, escritor.get());
    entregar(registro, 2);
    QTRY_VERIFY(escritor->atrasado());
    for (int i = 0; i < 2; ++i)
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Not written to .*Vinheta 00%1").arg(i)));
    escritor.reset();
    // The writer left in its open goes on once the file answers, and ends.
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QTest::qWait(100);
    ::close(fd);
  }
};

QTEST_MAIN(TestEscritorLinhas)
#include "tst_escritorlinhas.moc"
