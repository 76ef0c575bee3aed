// The update history window on the real embedded browser: the page it
// asks for (the version as the data module holds it), Esc from inside the
// page, a new window for each opening, and the update window's button.

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "UpdateTestSupport.h"
#include "update/U_HistoricoAtualizacoes.h"

using namespace sono;
using namespace sono::test;

namespace {

QString textoDaPagina(QWebEngineView* v) {
  QString texto;
  bool pronto = false;
  v->page()->toPlainText([&](const QString& t) {
    texto = t;
    pronto = true;
  });
  return QTest::qWaitFor([&] { return pronto; }, 10000) ? texto : QString();
}

const char* kPagina =
    "<html><head><meta charset='utf-8'><title>h</title></head><body><h1>Hist\xc3\xb3rico</h1><p id='v'>vers\xc3\xa3o "
    "em teste</p></body></html>";

}  // namespace

class TstHistorico : public QObject {
  Q_OBJECT
 private slots:
  void asksForTheInstalledVersion_data() {
    QTest::addColumn<QByteArray>("versao");
    QTest::addColumn<QByteArray>("alvo");
    QTest::newRow("2.0") << QByteArray("2.0")
                         << QByteArray("/historico_atualizacoes.asp?Produto=DADIDEZARORUZO&Versao=2.0");
    QTest::newRow("empty version") << QByteArray()
                                   << QByteArray("/historico_atualizacoes.asp?Produto=DADIDEZARORUZO&Versao=");
    QTest::newRow("a version with blanks")
        << QByteArray("2.0 beta") << QByteArray("/historico_atualizacoes.asp?Produto=DADIDEZARORUZO&Versao=2.0%20beta");
  }
  void asksForTheInstalledVersion() {
    QFETCH(QByteArray, versao);
    QFETCH(QByteArray, alvo);
    TestUpdateServer s;
    s.on("/historico_atualizacoes.asp", Response::text(kPagina, "text/html; charset=utf-8"));
    InstalacaoTeste inst(s.base(), versao);
    TDM& dm = inst.iniciar();
    // Read from the data module's row, not afresh: a later change is not seen.
    inst.definir("9.9", "G");
    auto* h = new TFrmHistoricoAtualizacoes(dm);
    QPointer<TFrmHistoricoAtualizacoes> guarda(h);
    QCOMPARE(h->windowTitle(), u8("Histórico de Atualizações"));
    QCOMPARE(h->size(), QSize(684, 462));
    QCOMPARE(h->BSair->text(), QString("Sair"));
    QCOMPARE(h->webHistoricoAtualizacoes->contextMenuPolicy(), Qt::NoContextMenu);
    QSignalSpy carregou(h->webHistoricoAtualizacoes, &QWebEngineView::loadFinished);
    h->show();
    QVERIFY(carregou.wait(30000));
    QVERIFY(carregou.first().first().toBool());
    QCOMPARE(s.requestsTo("/historico_atualizacoes.asp").size(), 1);
    QCOMPARE(s.requestsTo("/historico_atualizacoes.asp").first().target, alvo);
    QVERIFY(textoDaPagina(h->webHistoricoAtualizacoes).contains(u8("versão em teste")));

    // Esc pressed inside the page closes the window, which frees itself.
    QWidget* alvoTeclas = h->webHistoricoAtualizacoes->focusProxy();
    QVERIFY(alvoTeclas);
    QTest::keyClick(alvoTeclas, Qt::Key_Escape);
    QTRY_VERIFY(guarda.isNull());
  }

  void eachOpeningIsANewWindow() {
    TestUpdateServer s;
    s.on("/historico_atualizacoes.asp", Response::text(kPagina));
    InstalacaoTeste inst(s.base());
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    QList<QPointer<TFrmHistoricoAtualizacoes>> abertas;
    auto fecharQuandoCarregar = [&] {
      QTimer::singleShot(0, &w, [&] {
        auto* h = w.findChild<TFrmHistoricoAtualizacoes*>();
        QVERIFY(h);
        QVERIFY(h->isModal() || h->isVisible());
        abertas << h;
        connect(h->webHistoricoAtualizacoes, &QWebEngineView::loadFinished, h, [h] { h->BSair->click(); });
      });
    };
    fecharQuandoCarregar();
    w.BDetalhesClick();
    fecharQuandoCarregar();
    w.BDetalhesClick();
    QCOMPARE(abertas.size(), 2);
    QTRY_VERIFY(abertas[0].isNull() && abertas[1].isNull());
    QCOMPARE(s.requestsTo("/historico_atualizacoes.asp").size(), 2);
  }

  // No server: the browser shows its own error page; closing still works.
  void withoutAServer() {
    InstalacaoTeste inst(QStringLiteral("http://127.0.0.1:9"));
    auto* h = new TFrmHistoricoAtualizacoes(inst.iniciar());
    QPointer<TFrmHistoricoAtualizacoes> guarda(h);
    QSignalSpy carregou(h->webHistoricoAtualizacoes, &QWebEngineView::loadFinished);
    h->show();
    QVERIFY(carregou.wait(30000));
    QTest::keyClick(h, Qt::Key_Escape);
    QTRY_VERIFY(guarda.isNull());
  }
};

// Read by sanitizer builds only. The embedded browser's own code (not built
// with the sanitizer) frees some of its objects through a base of another
// size; that is the browser's, not ours.
// It also keeps objects of its own until the process ends.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6WebEngineCore.so\n"; }

int main(int argc, char** argv) {
  // The embedded browser shares its drawing contexts with the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  update::prepararNavegadorEmbutido();
  QApplication app(argc, argv);
  TstHistorico t;
  return QTest::qExec(&t, argc, argv);
}
#include "tst_historico.moc"
