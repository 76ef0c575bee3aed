#pragma once
// The conversation with the maker's update server, as data: the address of
// every request, and what each answer means. Values go into the query
// percent-encoded from the system's 8-bit text (code page 1252), so a
// CPF/CNPJ or a version holding "&", "=", "#" or blanks stays one value.

#include <QString>
#include <QUrl>

namespace sono::update {

inline const QString kProduto = QStringLiteral("DADIDEZARORUZO");
inline const QString kAlias = QStringLiteral("KYSP");

// The server's base address from BaseKyrel.ini: http or https with a host,
// optionally a path under which the server's pages live. An invalid URL
// (empty) for anything else.
QUrl enderecoServidor(const QString& servidor);

// `valor` percent-encoded for a query or a path segment.
QString codificarValor(const QString& valor);

// The requests, relative paths and queries as the server expects them
// ("/adm/versao.asp?versao=1.0&produto=DADIDEZARORUZO&guid=ABC"), and the
// same joined to the server's base (invalid when the base is).
QString caminhoSonda();
QString caminhoVersaoInicial(const QString& versao, const QString& guid);
QString caminhoVersaoJanela(const QString& versao, const QString& guid);
QString caminhoIdentificacao(const QString& id);
QString caminhoPacote(const QString& pacote);
QString caminhoAssinatura(const QString& pacote);
QString caminhoRelatorioInstalacao(const QString& versao, const QString& guid);
QString caminhoHistorico(const QString& versao);
QUrl urlNoServidor(const QString& servidor, const QString& caminho);

// A version answer, upper-cased (ASCII) before the words are compared.
// Any other text names the package, but only when it is one file name;
// anything else (an HTML page, several lines, a path) is Invalida.
enum class RespostaVersao { Nada, SemPermissao, Erro, Pacote, Invalida };
RespostaVersao classificarRespostaVersao(const QString& resposta);

// One file name: 1 to 255 characters, no folder separators, no characters
// a file name cannot hold (control characters, < > : " | ? *), not "." or
// "..", not ending in a blank or a dot.
bool nomePacoteValido(const QString& nome);

// An identity answer, compared exactly.
enum class RespostaIdentificacao { Vazia, ClienteNaoEncontrado, SemPermissao, Identificador };
RespostaIdentificacao classificarRespostaIdentificacao(const QString& resposta);

// A stored identifier that is empty or only blanks: not yet identified.
bool identificadorEmBranco(const QString& guid);

// Statement 11's literal: the text in single quotes, inner quotes doubled.
QByteArray literalSql(const QByteArray& texto);

}  // namespace sono::update
