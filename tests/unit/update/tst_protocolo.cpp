// The update's pure logic, by tables: request addresses and their
// encoding, answer classification, the page answer of the invisible
// browser, progress texts, backup names and the script placeholder.

#include <QtTest>

#include "platform/net/PageBody.h"
#include "platform/zip/ZipArchive.h"
#include "update/Arquivos.h"
#include "update/Autenticacao.h"
#include "update/Progresso.h"
#include "update/Protocolo.h"

using namespace sono;
using namespace sono::update;

// Registers the two reply enums for use as data columns.
Q_DECLARE_METATYPE(sono::update::RespostaVersao)
Q_DECLARE_METATYPE(sono::update::RespostaIdentificacao)

class TstProtocolo : public QObject {
  Q_OBJECT
 private slots:
  // Versions part by part as numbers; what a package must beat.
  void versions_data() {
    // Versions compare part by part as numbers, and a missing part counts as 0. For example, 2.10
    // beats 2.9 because 10 > 9.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("ordem");
    QTest::newRow("2.10 after 2.9") << "2.10" << "2.9" << 1;
    QTest::newRow("2 is 2.0") << "2" << "2.0" << 0;
    QTest::newRow("1.0 before 1.0.1") << "1.0" << "1.0.1" << -1;
    QTest::newRow("empty installed version") << "0.1" << "" << 1;
    // A part made of letters counts as 0, and a part such as "1b" counts by its leading digits.
    QTest::newRow("letters count as 0") << "2.0" << "2.beta" << 0;
    QTest::newRow("leading digits") << "2.1" << "2.1b" << 0;
    QTest::newRow("blanks around") << " 3.0 " << "3" << 0;
    // A part too large for an integer still compares as larger than 1.
    QTest::newRow("huge part") << "99999999999999999999999" << "1" << 1;
  }
  void versions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, ordem);
    QCOMPARE(update::compararVersoes(a, b), ordem);
    // Swapping the arguments must negate the result, so the order is antisymmetric.
    QCOMPARE(update::compararVersoes(b, a), -ordem);
  }

  void optOutValues_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("aceita");
    // Accepted values ignore case and surrounding blanks.
    for (const char* v : {"S", "s", "SIM", " sim ", "1", "true"}) QTest::newRow(v) << QString(v) << true;
    // The empty value needs a printable row name, hence "empty".
    for (const char* v : {"", "N", "NAO", "0", "yes-please"}) QTest::newRow(v[0] ? v : "empty") << QString(v) << false;
  }
  void optOutValues() {
    QFETCH(QString, valor);
    QFETCH(bool, aceita);
    QCOMPARE(update::valorAceita(valor), aceita);
  }

  void caminhos_data() {
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("esperado");
    const QString v = QStringLiteral("1.0"), g = QStringLiteral("ABC");
    // The probe asks for the server root.
    QTest::newRow("probe") << caminhoSonda() << "/";
    QTest::newRow("start-up query") << caminhoVersaoInicial(v, g)
                                    << "/adm/versao.asp?versao=1.0&produto=DADIDEZARORUZO&guid=ABC";
    QTest::newRow("window query") << caminhoVersaoJanela(v, g)
                                  << "/adm/versao.asp?versao=1.0&produto=DADIDEZARORUZO&alias=KYSP&guid=ABC";
    // A blank identifier still sends the guid key, with an empty value.
    QTest::newRow("blank identifier") << caminhoVersaoJanela(v, {})
                                      << "/adm/versao.asp?versao=1.0&produto=DADIDEZARORUZO&alias=KYSP&guid=";
    QTest::newRow("identity") << caminhoIdentificacao("123.456.789-00")
                              << "/seguro/getguid.asp?id=123.456.789-00&Produto=KYSP";
    QTest::newRow("identity cancelled") << caminhoIdentificacao({}) << "/seguro/getguid.asp?id=&Produto=KYSP";
    // '&', '=', space and '#' are percent-encoded, so the whole id stays one value and only one
    // Produto key reaches the server.
    QTest::newRow("an id that would inject a key")
        << caminhoIdentificacao("1&Produto=X #2") << "/seguro/getguid.asp?id=1%26Produto%3DX%20%232&Produto=KYSP";
    // é is encoded as the single Windows-1252 byte %E9, not as UTF-8.
    QTest::newRow("accented id in 1252") << caminhoIdentificacao(QString::fromUtf8("José"))
                                         << "/seguro/getguid.asp?id=Jos%E9&Produto=KYSP";
    // The package name keeps its case.
    QTest::newRow("package in its own case")
        << caminhoPacote("Pacote2.ZIP") << "/adm/atualiza/DADIDEZARORUZO/Pacote2.ZIP";
    // The name is encoded as one path segment, so '?', '#' and space cannot end the path.
    QTest::newRow("package name is one segment")
        << caminhoPacote("a b?c#d.zip") << "/adm/atualiza/DADIDEZARORUZO/a%20b%3Fc%23d.zip";
    // The signature path is the package path with .sig added.
    QTest::newRow("signature") << caminhoAssinatura("p.zip") << "/adm/atualiza/DADIDEZARORUZO/p.zip.sig";
    QTest::newRow("report") << caminhoRelatorioInstalacao("2.0", "G-1")
                            << "/adm/versao_atualiza_cliente.asp?versao=2.0&produto=DADIDEZARORUZO&guid=G-1";
    QTest::newRow("history") << caminhoHistorico("2.0")
                             << "/historico_atualizacoes.asp?Produto=DADIDEZARORUZO&Versao=2.0";
    // An empty version still sends the Versao key, with an empty value.
    QTest::newRow("history, empty version")
        << caminhoHistorico({}) << "/historico_atualizacoes.asp?Produto=DADIDEZARORUZO&Versao=";
  }
  void caminhos() {
    QFETCH(QString, caminho);
    QFETCH(QString, esperado);
    QCOMPARE(caminho, esperado);
  }

  // A server setting is joined with a request path. An empty, scheme-less, ftp or query-bearing
  // setting gives an invalid URL.
  void servidor_data() {
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("url");
    // "1&2" shows that the query's encoding survives the join.
    const QString q = caminhoVersaoInicial("1&2", "x");
    QTest::newRow("host and port") << "http://updates.example:8080"
                                   << "http://updates.example:8080" + q;
    // The trailing slash is dropped so the join gives no double slash, and a path prefix is kept.
    QTest::newRow("trailing slash") << "http://updates.example:8080/"
                                    << "http://updates.example:8080" + q;
    QTest::newRow("path prefix") << "https://h.example/kyrel/"
                                 << "https://h.example/kyrel" + q;
    QTest::newRow("blanks around") << "  http://h.example  "
                                   << "http://h.example" + q;
    QTest::newRow("empty: no server") << ""
                                      << "";
    QTest::newRow("no scheme") << "updates.example:8080"
                               << "";
    QTest::newRow("ftp") << "ftp://h.example"
                         << "";
    QTest::newRow("with a query") << "http://h.example/?a=1"
                                  << "";
  }
  void servidor() {
    QFETCH(QString, servidor);
    QFETCH(QString, url);
    const QUrl u = urlNoServidor(servidor, caminhoVersaoInicial("1&2", "x"));
    // An invalid URL is how a refused server setting is reported.
    QCOMPARE(u.isValid(), !url.isEmpty());
    if (!url.isEmpty()) {
      QCOMPARE(QString::fromLatin1(u.toEncoded()), url);
      // The '&' in the version stays %26 in the final query.
      QCOMPARE(u.query(QUrl::FullyEncoded), QStringLiteral("versao=1%262&produto=DADIDEZARORUZO&guid=x"));
    }
  }

  // The keywords match without regard to case, but only as the whole reply. Any other reply that
  // is a single plain file name is a package.
  void respostaVersao_data() {
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<RespostaVersao>("tipo");
    QTest::newRow("NADA") << "NADA" << RespostaVersao::Nada;
    QTest::newRow("nada") << "nada" << RespostaVersao::Nada;
    QTest::newRow("Nada") << "Nada" << RespostaVersao::Nada;
    QTest::newRow("SEMPERMISSAO") << "SemPermissao" << RespostaVersao::SemPermissao;
    QTest::newRow("erro") << "erro" << RespostaVersao::Erro;
    // A leading space keeps the reply from matching the keyword, and it is read as a package name.
    QTest::newRow("space before NADA names a package") << " NADA" << RespostaVersao::Pacote;
    QTest::newRow("package") << "Pacote2.ZIP" << RespostaVersao::Pacote;
    QTest::newRow("accented package") << QString::fromUtf8("Atualização 3.zip") << RespostaVersao::Pacote;
    QTest::newRow("empty") << "" << RespostaVersao::Invalida;
    QTest::newRow("html page") << "<h1>Server Error</h1>" << RespostaVersao::Invalida;
    QTest::newRow("two lines") << "a.zip\nb.zip" << RespostaVersao::Invalida;
    // The trailing CR LF makes the reply invalid rather than trimmed to the keyword.
    QTest::newRow("NADA and a newline") << "NADA\r\n" << RespostaVersao::Invalida;
    // Path separators, "..", a trailing dot, a direction override and 256 characters are each
    // refused.
    QTest::newRow("a path") << "../../x.zip" << RespostaVersao::Invalida;
    QTest::newRow("a Windows path") << "C:\\x.zip" << RespostaVersao::Invalida;
    QTest::newRow("dot dot") << ".." << RespostaVersao::Invalida;
    QTest::newRow("trailing dot") << "a.zip." << RespostaVersao::Invalida;
    QTest::newRow("direction override") << QString::fromUtf8("piz.\u202eexe") << RespostaVersao::Invalida;
    QTest::newRow("too long") << QString(256, u'a') << RespostaVersao::Invalida;
    // U+0131 is not folded into an i, so the reply is no keyword and counts as a package name.
    QTest::newRow("dotless i is no i") << QString::fromUtf8("NADA\u0131") << RespostaVersao::Pacote;
  }
  void respostaVersao() {
    QFETCH(QString, resposta);
    QFETCH(RespostaVersao, tipo);
    QCOMPARE(classificarRespostaVersao(resposta), tipo);
  }

  // Only the exact not-found text, case included, and exactly "9" are special. Any other non-empty
  // reply is an identifier.
  void respostaIdentificacao_data() {
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<RespostaIdentificacao>("tipo");
    QTest::newRow("empty") << "" << RespostaIdentificacao::Vazia;
    QTest::newRow("not found") << QString::fromUtf8("0:Cliente não encontrado")
                               << RespostaIdentificacao::ClienteNaoEncontrado;
    QTest::newRow("not found, lower c") << QString::fromUtf8("0:cliente não encontrado")
                                        << RespostaIdentificacao::Identificador;
    QTest::newRow("9") << "9" << RespostaIdentificacao::SemPermissao;
    QTest::newRow("9 and a space") << "9 " << RespostaIdentificacao::Identificador;
    QTest::newRow("identifier") << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" << RespostaIdentificacao::Identificador;
  }
  void respostaIdentificacao() {
    QFETCH(QString, resposta);
    QFETCH(RespostaIdentificacao, tipo);
    QCOMPARE(classificarRespostaIdentificacao(resposta), tipo);
  }

  // A guid made only of whitespace is blank. One with text inside blanks is not.
  void identificadorEmBranco_data() {
    QTest::addColumn<QString>("guid");
    QTest::addColumn<bool>("branco");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("spaces") << "    " << true;
    QTest::newRow("a tab") << "\t" << true;
    QTest::newRow("identifier") << " G1 " << false;
  }
  void identificadorEmBranco() {
    QFETCH(QString, guid);
    QFETCH(bool, branco);
    QCOMPARE(update::identificadorEmBranco(guid), branco);
  }

  void literal() {
    // The text is wrapped in single quotes, and each quote inside it is doubled.
    QCOMPARE(literalSql("abc"), QByteArray("'abc'"));
    QCOMPARE(literalSql("d'Ávila"), QByteArray("'d''Ávila'"));
    // The doubled quote keeps the whole input inside one literal.
    QCOMPARE(literalSql("'; DROP TABLE X; --"), QByteArray("'''; DROP TABLE X; --'"));
  }

  // Plain text or an untyped body is returned whole. HTML yields the inner text of its body tag.
  void resposta_pagina_data() {
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<QString>("resposta");
    QTest::newRow("plain text is the whole body")
        << QByteArray(" NADA\r\n") << QByteArray("text/plain") << QString(" NADA\r\n");
    QTest::newRow("no type is the whole body") << QByteArray("Pacote.zip") << QByteArray() << QString("Pacote.zip");
    QTest::newRow("html word") << QByteArray("NADA") << QByteArray("text/html") << QString("NADA");
    // For HTML a leading newline is dropped while trailing text is kept as is.
    QTest::newRow("html, leading newline dropped")
        << QByteArray("\r\nNADA") << QByteArray("text/html") << QString("NADA");
    QTest::newRow("html, trailing kept") << QByteArray("NADA ") << QByteArray("text/html") << QString("NADA ");
    // The body tag matches without regard to case and may carry attributes.
    QTest::newRow("body inner html") << QByteArray(
                                            "<html><head><title>x</title></head><BODY class=a>p.zip</BODY></html>")
                                     << QByteArray("text/html; charset=utf-8") << QString("p.zip");
    QTest::newRow("error page") << QByteArray("<html><body><h1>500</h1></body></html>") << QByteArray("text/html")
                                << QString("<h1>500</h1>");
    // Without a body tag, the head element is removed and the rest of the html element's content
    // is returned.
    QTest::newRow("no body tag") << QByteArray("<html><head></head>G-1</html>") << QByteArray("text/html")
                                 << QString("G-1");
    // Only a tag named exactly body counts.
    QTest::newRow("bodyx is not body") << QByteArray("<bodyx>a</bodyx>") << QByteArray("text/html")
                                       << QString("<bodyx>a</bodyx>");
    QTest::newRow("1252 text") << QByteArray("0:Cliente n\xe3o encontrado")
                               << QByteArray("text/html; charset=windows-1252")
                               << QString::fromUtf8("0:Cliente não encontrado");
    // With no charset, valid UTF-8 is decoded as UTF-8. Bytes that are not valid UTF-8 are read as
    // Windows-1252, as the next row shows.
    QTest::newRow("utf-8 without charset") << QByteArray("0:Cliente n\xc3\xa3o encontrado") << QByteArray("text/html")
                                           << QString::fromUtf8("0:Cliente não encontrado");
    QTest::newRow("1252 without charset")
        << QByteArray("n\xe3o") << QByteArray("text/plain") << QString::fromUtf8("não");
    // A tag left open yields an empty answer.
    QTest::newRow("unterminated tag") << QByteArray("<body") << QByteArray("text/html") << QString();
  }
  void resposta_pagina() {
    QFETCH(QByteArray, corpo);
    QFETCH(QByteArray, tipo);
    QFETCH(QString, resposta);
    QCOMPARE(net::pageAnswer(corpo, tipo), resposta);
  }

  void progresso_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // 1048576 bytes is 1024 KB, and over 2500 ms (2.5 s) that gives 409.6 KB/s.
    const double taxa = taxaKBs(1048576, 2500, 0);
    QTest::newRow("rate") << formatarTaxa(taxa, en) << "409.60 KB/s";
    QTest::newRow("rate, Brazilian") << formatarTaxa(taxa, br) << "409,60 KB/s";
    // The rate has two decimals and no group separator.
    QTest::newRow("rate past a thousand") << formatarTaxa(12345.678, en) << "12345.68 KB/s";
    // With no elapsed time the third argument, the previous rate, is returned.
    QTest::newRow("no time yet keeps the rate") << formatarTaxa(taxaKBs(4096, 0, 7.5), en) << "7.50 KB/s";
    // Sizes use two decimals, group separators and at least four integer digits. For example,
    // 3500000 / 1024 = 3417.96875 gives 3,417.97.
    QTest::newRow("size") << formatarKB(3500000 / 1024.0, en) << "3,417.97 KB";
    QTest::newRow("half a KB") << formatarKB(512 / 1024.0, en) << "0,000.50 KB";
    QTest::newRow("half a KB, Brazilian") << formatarKB(512 / 1024.0, br) << "0.000,50 KB";
    QTest::newRow("no length") << formatarKB(0, en) << "0,000.00 KB";
    // -12800 / 1024 = -12.5, shown zero-padded after the sign as -0,012.50.
    QTest::newRow("negative remainder") << formatarKB((0 - 12800) / 1024.0, en) << "-0,012.50 KB";
    QTest::newRow("negative remainder, Brazilian") << formatarKB((0 - 12800) / 1024.0, br) << "-0.012,50 KB";
    QTest::newRow("a GiB") << formatarKB(1073741824 / 1024.0, en) << "1,048,576.00 KB";
    // 1.005 comes out as 0,001.01, rounded upward.
    QTest::newRow("rounds half up") << formatarKB(1.005, en) << "0,001.01 KB";
  }
  void progresso() {
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(texto, esperado);
  }

  void medidor() {
    // Values within int range pass through unchanged, and negative positions clamp to 0.
    QCOMPARE(posicaoMedidor(512, 1024), 512);
    QCOMPARE(posicaoMedidor(-5, 1024), 0);
    // 4 GiB of 8 GiB is past int range, so it is scaled to half of INT_MAX.
    QCOMPARE(posicaoMedidor(qint64(4) << 30, qint64(8) << 30), INT_MAX / 2);
  }

  // -old and -old1 go before the last extension, or at the end when there is none. A dot in a
  // folder name does not count as an extension.
  void backups_data() {
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("old1");
    QTest::newRow("Ajuda.txt") << "/i/Ajuda.txt"
                               << "/i/Ajuda-old.txt"
                               << "/i/Ajuda-old1.txt";
    QTest::newRow("LEIAME") << "/i/LEIAME"
                            << "/i/LEIAME-old"
                            << "/i/LEIAME-old1";
    QTest::newRow("foto.jpeg") << "/i/foto.jpeg"
                               << "/i/foto-old.jpeg"
                               << "/i/foto-old1.jpeg";
    QTest::newRow("two dots") << "/i/a.tar.gz"
                              << "/i/a.tar-old.gz"
                              << "/i/a.tar-old1.gz";
    QTest::newRow("dotted folder") << "/i/v1.2/Sonopaine"
                                   << "/i/v1.2/Sonopaine-old"
                                   << "/i/v1.2/Sonopaine-old1";
  }
  void backups() {
    QFETCH(QString, alvo);
    QFETCH(QString, old);
    QFETCH(QString, old1);
    const NomesBackup b = nomesBackup(alvo);
    QCOMPARE(b.old, old);
    QCOMPARE(b.old1, old1);
  }

  void zip() {
    // The .zip ending matches in any case. A bare "zip" or a longer extension does not match.
    QVERIFY(ehArquivoZip("a.zip"));
    QVERIFY(ehArquivoZip("A.ZIP"));
    QVERIFY(ehArquivoZip("b.Zip"));
    QVERIFY(!ehArquivoZip("zip"));
    QVERIFY(!ehArquivoZip("a.zipx"));
  }

  void caminho_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("esperado");
    // Each upper-case [CAMINHO] is replaced with the folder and its final separator.
    QTest::newRow("one") << QByteArray("CONNECT '[CAMINHO]kyreldb/S.FDB';")
                         << QByteArray("CONNECT '/opt/s/kyreldb/S.FDB';");
    QTest::newRow("two") << QByteArray("[CAMINHO]a [CAMINHO]b") << QByteArray("/opt/s/a /opt/s/b");
    // The lower-case placeholder is left as it is.
    QTest::newRow("lower case stays") << QByteArray("[caminho]x") << QByteArray("[caminho]x");
    QTest::newRow("none") << QByteArray("COMMIT;") << QByteArray("COMMIT;");
  }
  void caminho() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, esperado);
    // comSeparadorFinal adds a '/' when missing and, as the next line checks, does not double one
    // already there.
    QCOMPARE(substituirCaminho(script, comSeparadorFinal("/opt/s").toUtf8()), esperado);
    QCOMPARE(comSeparadorFinal("/opt/s/"), QStringLiteral("/opt/s/"));
  }

  // A safe name uses '/' between parts and has no '.' or empty parts. A name that climbs above its
  // root, starts absolute or with a drive, holds a control character or comes out empty is
  // refused.
  void nomesNoArquivo_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("caminho");  // empty: refused
    QTest::newRow("plain") << "Ajuda.txt"
                           << "Ajuda.txt";
    QTest::newRow("folder") << "Horas/01.wav"
                            << "Horas/01.wav";
    // Backslashes are read as folder separators.
    QTest::newRow("backslash folder") << "Horas\\01.wav"
                                      << "Horas/01.wav";
    QTest::newRow("dot parts") << "./a/./b"
                               << "a/b";
    QTest::newRow("double slash") << "a//b"
                                  << "a/b";
    QTest::newRow("climbing") << "../../etc/x"
                              << "";
    // The name is refused as soon as ".." climbs above the start, even after a folder.
    QTest::newRow("climbing inside") << "a/../../b"
                                     << "";
    QTest::newRow("backslash climbing") << "a\\..\\..\\b"
                                        << "";
    QTest::newRow("absolute") << "/abs"
                              << "";
    QTest::newRow("drive") << "C:\\Windows\\x"
                           << "";
    // A drive is refused even when a "./" comes before it.
    QTest::newRow("drive behind a dot") << "./C:/x"
                                        << "";
    QTest::newRow("control character") << QString::fromUtf8(
                                              "a\x01"
                                              "b")
                                       << "";
    QTest::newRow("only dots") << "./"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void nomesNoArquivo() {
    QFETCH(QString, nome);
    QFETCH(QString, caminho);
    const auto p = zip::safeRelativePath(nome);
    // A refused name returns no value, and that maps to an empty string here.
    QCOMPARE(p.value_or(QString()), caminho);
  }
};

QTEST_GUILESS_MAIN(TstProtocolo)
#include "tst_protocolo.moc"
