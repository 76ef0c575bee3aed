/*
 * Builds the addresses of the update server's requests and reads its text answers.
 * enderecoServidor checks the configured base. The caminho functions build relative paths,
 * percent-encoding every caller value. urlNoServidor joins a base and a path, and the classifiers
 * map an answer string to an enum value. literalSql quotes bytes as an SQL string literal.
 */
#include "update/Protocolo.h"

#include "platform/text/CodePage.h"

namespace sono::update {

QUrl enderecoServidor(const QString& servidor) {
  const QUrl url(servidor.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Parsing is done in strict mode, and a scheme in any letter case is accepted.
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return {};
  // A base with a query, a fragment or credentials is refused, since request paths are appended to
  // it as plain text.
  if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) return {};
  return url;
}

// The value is converted by text::toAnsi to 8-bit text, then every byte outside the unreserved set
// is escaped as %XX. For example, "a&b" becomes "a%26b".
QString codificarValor(const QString& valor) { return QString::fromLatin1(text::toAnsi(valor).toPercentEncoding()); }

QString caminhoSonda() { return QStringLiteral("/"); }

QString caminhoVersaoInicial(const QString& versao, const QString& guid) {
  return QStringLiteral("/adm/versao.asp?versao=") + codificarValor(versao) + QStringLiteral("&produto=") + kProduto +
         QStringLiteral("&guid=") + codificarValor(guid);
}

QString caminhoVersaoJanela(const QString& versao, const QString& guid) {
  return QStringLiteral("/adm/versao.asp?versao=") + codificarValor(versao) + QStringLiteral("&produto=") + kProduto +
         QStringLiteral("&alias=") + kAlias + QStringLiteral("&guid=") + codificarValor(guid);
}

QString caminhoIdentificacao(const QString& id) {
  return QStringLiteral("/seguro/getguid.asp?id=") + codificarValor(id) + QStringLiteral("&Produto=") + kAlias;
}

QString caminhoPacote(const QString& pacote) {
  return QStringLiteral("/adm/atualiza/") + kProduto + u'/' + codificarValor(pacote);
}

// The signature's name is the package name plus ".sig", encoded the same way.
QString caminhoAssinatura(const QString& pacote) { return caminhoPacote(pacote + QStringLiteral(".sig")); }

QString caminhoRelatorioInstalacao(const QString& versao, const QString& guid) {
  return QStringLiteral("/adm/versao_atualiza_cliente.asp?versao=") + codificarValor(versao) +
         QStringLiteral("&produto=") + kProduto + QStringLiteral("&guid=") + codificarValor(guid);
}

QString caminhoHistorico(const QString& versao) {
  return QStringLiteral("/historico_atualizacoes.asp?Produto=") + kProduto + QStringLiteral("&Versao=") +
         codificarValor(versao);
}

QUrl urlNoServidor(const QString& servidor, const QString& caminho) {
  const QUrl base = enderecoServidor(servidor);
  if (!base.isValid()) return {};
  QString prefixo = base.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
  if (prefixo.endsWith(u'/')) prefixo.chop(1);
  return QUrl::fromEncoded((prefixo + caminho).toLatin1(), QUrl::StrictMode);
}

RespostaVersao classificarRespostaVersao(const QString& resposta) {
  // Upper case of the ASCII letters only, as the words are ASCII.
  QString palavra = resposta;
  for (QChar& c : palavra)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  // Only these three words are matched without regard to case. A package name is checked exactly
  // as the server sent it.
  if (palavra == u"NADA") return RespostaVersao::Nada;
  if (palavra == u"SEMPERMISSAO") return RespostaVersao::SemPermissao;
  if (palavra == u"ERRO") return RespostaVersao::Erro;
  return nomePacoteValido(resposta) ? RespostaVersao::Pacote : RespostaVersao::Invalida;
}

bool nomePacoteValido(const QString& nome) {
  if (nome.isEmpty() || nome.size() > 255) return false;
  if (nome == u"." || nome == u"..") return false;
  if (nome.endsWith(u' ') || nome.endsWith(u'.')) return false;
  for (QChar c : nome) {
    const char16_t u = c.unicode();
    // Characters below 0x20 and DEL are refused. Accented letters and other characters above these
    // stay allowed.
    if (u < 0x20 || u == 0x7f) return false;
    if (QStringView(u"/\\<>:\"|?*").contains(c)) return false;
    // Direction overrides and other invisible marks make a name read
    // differently from what it is.
    if (c.category() == QChar::Other_Format) return false;
  }
  return true;
}

RespostaIdentificacao classificarRespostaIdentificacao(const QString& resposta) {
  if (resposta.isEmpty()) return RespostaIdentificacao::Vazia;
  // Only this exact text, accent included, is recognised. Any other spelling, spacing or case
  // falls through to Identificador.
  if (resposta == QString::fromUtf8("0:Cliente não encontrado")) return RespostaIdentificacao::ClienteNaoEncontrado;
  if (resposta == u"9") return RespostaIdentificacao::SemPermissao;
  // Any other non-empty text counts as an identifier, even blanks only. identificadorEmBranco is
  // the separate check for that.
  return RespostaIdentificacao::Identificador;
}

bool identificadorEmBranco(const QString& guid) {
  // Blanks and control characters, as a trim removes them.
  for (QChar c : guid)
    if (c.unicode() > u' ') return false;
  // Every character at or below U+0020 counts as blank, so an empty string is blank too.
  return true;
}

QByteArray literalSql(const QByteArray& texto) {
  QByteArray out = "'";
  for (char c : texto) {
    out += c;
    // Each single quote is doubled. For example, O'Brien becomes 'O''Brien'.
    if (c == '\'') out += '\'';
  }
  return out + '\'';
}

}  // namespace sono::update
