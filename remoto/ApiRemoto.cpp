/*
 * Answers the board's web remote. atender checks a request's origin and size and serves the page
 * with the board texts built in. For /api/ paths it then applies a per-address wait after repeated
 * wrong codes, checks the Bearer code and hands over to rotear. rotear answers from the published
 * board snapshot and fills a TAcaoRemota with the press, stop-all or profile change the caller is
 * to carry out; rotear itself changes nothing. TLimiteTentativas keeps the failure counts that
 * autenticar and atender both use.
 */
#include "remoto/ApiRemoto.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace sono::remoto {

namespace {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// An error answer: the given status and a body of {"erro": texto}.
TRespostaHttp erro(int status, const QString& texto) {
  TRespostaHttp r;
  r.status = status;
  r.corpo = json({{QStringLiteral("erro"), texto}});
  return r;
}

// A success answer: the given fields plus "ok": true, with the status left as TRespostaHttp sets
// it.
TRespostaHttp ok(QJsonObject o = {}) {
  o.insert(QStringLiteral("ok"), true);
  TRespostaHttp r;
  r.corpo = json(o);
  return r;
}

// A JSON object of at most kMaxCorpo bytes; false with the reason otherwise.
bool objeto(const QByteArray& corpo, QJsonObject& o, QString& erro) {
  // The size is checked before parsing, so an oversized body is never parsed.
  if (corpo.size() > kMaxCorpo) {
    erro = QStringLiteral("pedido grande demais");
    return false;
  }
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(corpo, &e);
  // Valid JSON that is not an object, such as an array or a bare number, is refused too.
  if (e.error != QJsonParseError::NoError || !d.isObject()) {
    erro = QStringLiteral("o corpo não é um objeto JSON");
    return false;
  }
  o = d.object();
  return true;
}

}  // namespace

// Exactly one of posicao or descricao must be given. On any failure alvo stays empty, as it was
// reset on entry.
bool LerCorpoTocar(const QByteArray& corpo, TAlvoToque& alvo, QString& erro) {
  alvo = {};
  QJsonObject o;
  if (!objeto(corpo, o, erro)) return false;
  const QJsonValue posicao = o.value(QLatin1String("posicao"));
  const QJsonValue descricao = o.value(QLatin1String("descricao"));
  if (!posicao.isUndefined() && !descricao.isUndefined()) {
    erro = QStringLiteral("indique \"posicao\" ou \"descricao\", não os dois");
    return false;
  }
  if (!posicao.isUndefined()) {
    // A non-number gives -1 and fails the range test. 2.5 fails because qint64(2.5) is 2, and 1e6
    // is the largest value accepted.
    const double d = posicao.toDouble(-1);
    if (!posicao.isDouble() || d < 1 || d > 1e6 || d != double(qint64(d))) {
      erro = QStringLiteral("\"posicao\" deve ser um número inteiro a partir de 1");
      return false;
    }
    alvo.posicao = int(d);
    return true;
  }
  // A descricao that is empty, blank or not a string falls through to the general error, as does a
  // body with neither key.
  if (descricao.isString() && !descricao.toString().trimmed().isEmpty()) {
    alvo.descricao = descricao.toString().trimmed();
    return true;
  }
  erro = QStringLiteral("indique {\"posicao\": N} ou {\"descricao\": \"…\"}");
  return false;
}

// perfil is cleared on entry, so a failure never leaves an old value behind.
bool LerCorpoPerfil(const QByteArray& corpo, QString& perfil, QString& erro) {
  perfil.clear();
  QJsonObject o;
  if (!objeto(corpo, o, erro)) return false;
  const QJsonValue v = o.value(QLatin1String("perfil"));
  if (v.isString() && !v.toString().trimmed().isEmpty()) {
    perfil = v.toString().trimmed();
    return true;
  }
  // A whole number is taken in its text form, so {"perfil": 3} and 3.0 both give "3".
  if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble()))) {
    perfil = QString::number(qint64(v.toDouble()));
    return true;
  }
  erro = QStringLiteral("indique {\"perfil\": \"…\"}");
  return false;
}

// posicao is 1-based: 3 on a board of two descriptions gives -1, and 2 gives index 1. A
// description matches when trimmed and compared case-insensitively, and the first match wins.
// alvo.descricao arrives already trimmed from LerCorpoTocar.
int LocalizarAlvo(const TAlvoToque& alvo, const QStringList& descricoes) {
  if (alvo.posicao > 0) return alvo.posicao <= descricoes.size() ? alvo.posicao - 1 : -1;
  for (int i = 0; i < descricoes.size(); ++i)
    if (descricoes[i].trimmed().compare(alvo.descricao, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Only a plain http origin with the same host text matches, and an empty Host header never does.
bool MesmaOrigem(const QByteArray& origem, const QByteArray& host) {
  if (host.isEmpty()) return false;
  return origem.compare(QByteArray("http://") + host, Qt::CaseInsensitive) == 0;
}

// An empty code never matches, so no token is accepted while none is set.
bool CodigoConfere(const QByteArray& dado, const QByteArray& codigo) {
  if (codigo.isEmpty()) return false;
  // Every byte of the longer one is looked at whatever the others hold.
  const qsizetype n = qMax(dado.size(), codigo.size());
  // The sizes go into the difference first; zero padding alone would make "ab" equal to "ab"
  // followed by a zero byte.
  unsigned diferenca = unsigned(dado.size() ^ codigo.size());
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char a = i < dado.size() ? uchar(dado[i]) : 0;
    const unsigned char b = i < codigo.size() ? uchar(codigo[i]) : 0;
    diferenca |= unsigned(a ^ b);
  }
  return diferenca == 0;
}

// The scheme word is matched case-insensitively and spaces around the token are dropped, so
// "bearer  xyz " gives "xyz". A value without the scheme word gives an empty token, which
// CodigoConfere refuses.
QByteArray TokenDoCabecalho(const QByteArray& autorizacao) {
  const QByteArray a = autorizacao.trimmed();
  if (a.size() < 7 || qstrnicmp(a.constData(), "Bearer ", 7) != 0) return {};
  return a.mid(7).trimmed();
}

// The milliseconds this address must still wait: 0 when it has no record or its time has passed.
qint64 TLimiteTentativas::espera(const QString& endereco, qint64 agoraMs) const {
  const auto f = falhas_.constFind(endereco);
  if (f == falhas_.cend() || f->ate <= agoraMs) return 0;
  return f->ate - agoraMs;
}

void TLimiteTentativas::falhou(const QString& endereco, qint64 agoraMs) {
  // Many addresses guessing at once would grow the table without end: the
  // oldest are forgotten first, which only lets them try again.
  if (falhas_.size() > 10000 && !falhas_.contains(endereco)) falhas_.clear();
  Falhas& f = falhas_[endereco];
  ++f.quantidade;
  // The first kLivres−1 failures cost nothing. From the kLivres-th failure on, the wait doubles
  // each time: the kLivres-th gives 1 s, three more give 8 s, and from kLivres+8 on it stays at
  // 256 s.
  if (f.quantidade >= kLivres) {
    const int passo = qMin(f.quantidade - kLivres, 8);  // 1 s … 256 s
    f.ate = agoraMs + qMin<qint64>(1000LL << passo, 300000);
  }
}

// An IPv4 peer seen through an IPv6 socket, shown as "::ffff:" plus a dotted address, is named by
// its dotted form alone, so both forms give one terminal name.
QString TApiRemoto::terminal(const QString& endereco) {
  QString e = endereco;
  if (e.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive) && e.count(u'.') == 3) e = e.mid(7);
  return QStringLiteral("web:") + e;
}

// Returns an HTTP status. 429 means the address must still wait, and its code is neither checked
// nor counted. 401 counts a failure, and 200 goes through acertou.
int TApiRemoto::autenticar(const QByteArray& codigo, const QString& endereco, qint64 agoraMs) {
  if (limite_.espera(endereco, agoraMs) > 0) return 429;
  if (!CodigoConfere(codigo, codigo_)) {
    limite_.falhou(endereco, agoraMs);
    return 401;
  }
  limite_.acertou(endereco);
  return 200;
}

TRespostaHttp TApiRemoto::atender(const TPedidoHttp& p, qint64 agoraMs, TAcaoRemota& acao) {
  acao = {};
  // A page of another site must not drive the board through the
  // operator's browser.
  if (!p.origem.isEmpty() && !MesmaOrigem(p.origem, p.host)) return erro(403, QStringLiteral("outra origem"));
  // Checked before any route, so no route sees a body larger than kMaxCorpo.
  if (p.corpo.size() > kMaxCorpo) return erro(413, QStringLiteral("pedido grande demais"));
  // The page is served without the access code, so the browser can load it before it asks for one.
  if (p.caminho == QLatin1String("/") || p.caminho == QLatin1String("/index.html")) {
    if (p.metodo != "GET" && p.metodo != "HEAD") return erro(405, QStringLiteral("método não permitido"));
    TRespostaHttp r;
    r.tipo = "text/html; charset=utf-8";
    r.corpo = pagina_;
    if (quadro_ && !quadro_->textos.isEmpty()) {
      // Inside a script: nothing in the texts may end it.
      QByteArray textos = quadro_->textos;
      textos.replace("<", "\\u003c");
      // Without published texts the placeholder stays, and the script sees null.
      r.corpo.replace("/*TEXTOS*/null", textos);
    }
    return r;
  }
  if (!p.caminho.startsWith(QLatin1String("/api/"))) return erro(404, QStringLiteral("não encontrado"));
  // An address that must wait is refused before its code is looked at, so guesses made during the
  // wait are not counted.
  if (const qint64 espera = limite_.espera(p.endereco, agoraMs); espera > 0) {
    TRespostaHttp r = erro(429, QStringLiteral("tentativas demais; aguarde"));
    // Rounded up to whole seconds, so 1500 ms left gives 2.
    r.esperarSegundos = int((espera + 999) / 1000);
    return r;
  }
  const QByteArray token = TokenDoCabecalho(p.autorizacao);
  if (!CodigoConfere(token, codigo_)) {
    limite_.falhou(p.endereco, agoraMs);
    return erro(401, QStringLiteral("código de acesso ausente ou errado"));
  }
  limite_.acertou(p.endereco);
  TRespostaHttp r = rotear(p, acao);
  // Only a request that produced an action is tagged with a terminal, the "web:" name of the
  // calling address.
  if (acao.tipo != TAcaoRemota::Tipo::Nenhuma) acao.terminal = terminal(p.endereco);
  return r;
}

TRespostaHttp TApiRemoto::rotear(const TPedidoHttp& p, TAcaoRemota& acao) const {
  // Until a snapshot is published, every API route answers 503.
  if (!quadro_) return erro(503, QStringLiteral("o quadro ainda não está pronto"));
  const TQuadroPublicado& q = *quadro_;
  const QString& c = p.caminho;
  const bool get = p.metodo == "GET", post = p.metodo == "POST";
  auto metodo = [] { return erro(405, QStringLiteral("método não permitido")); };
  if (c == QLatin1String("/api/estado")) {
    if (!get) return metodo();
    TRespostaHttp r;
    r.corpo = q.estado;
    return r;
  }
  if (c == QLatin1String("/api/perfis")) {
    if (!get) return metodo();
    TRespostaHttp r;
    r.corpo = q.perfis;
    return r;
  }
  if (c.startsWith(QLatin1String("/api/icone/"))) {
    if (!get) return metodo();
    bool numero = false;
    // The text after "/api/icone/" is a 1-based place. A non-number, 0, a place past the list or
    // an empty icon all give 404.
    const int lugar = c.mid(11).toInt(&numero);
    if (!numero || lugar < 1 || lugar > q.icones.size() || q.icones[lugar - 1].isEmpty())
      return erro(404, QStringLiteral("sem ícone"));
    TRespostaHttp r;
    r.tipo = "image/png";
    r.corpo = q.icones[lugar - 1];
    return r;
  }
  if (c == QLatin1String("/api/tocar")) {
    if (!post) return metodo();
    TAlvoToque alvo;
    QString motivo;
    if (!LerCorpoTocar(p.corpo, alvo, motivo)) return erro(400, motivo);
    const int i = LocalizarAlvo(alvo, q.descricoes);
    if (i < 0)
      return erro(404, alvo.posicao > 0 ? QStringLiteral("a posição %1 não existe no quadro (%2 botões)")
                                              .arg(alvo.posicao)
                                              .arg(q.descricoes.size())
                                        : QStringLiteral("nenhum botão do quadro tem a descrição \"%1\"")
                                              .arg(alvo.descricao));
    // acao is filled before the semSaida check below, so a refused press still reaches the caller.
    acao.tipo = TAcaoRemota::Tipo::Tocar;
    acao.indice = i;
    acao.descricao = q.descricoes[i];
    // As from the board: the refused press is still made, so the failure
    // log tells of it.
    if (q.semSaida) return erro(503, QStringLiteral("sem saída de áudio"));
    return ok({{QStringLiteral("posicao"), i + 1}, {QStringLiteral("descricao"), q.descricoes[i]}});
  }
  if (c == QLatin1String("/api/parar-tudo")) {
    if (!post) return metodo();
    acao.tipo = TAcaoRemota::Tipo::PararTudo;
    return ok();
  }
  if (c == QLatin1String("/api/perfil")) {
    if (!post) return metodo();
    QString perfil, motivo;
    if (!LerCorpoPerfil(p.corpo, perfil, motivo)) return erro(400, motivo);
    // The profile is first matched exactly against the keys. Only when no key matches is it looked
    // up among the names, trimmed and case-insensitively, with the first match winning.
    qsizetype i = q.chavesPerfis.indexOf(perfil);
    for (qsizetype j = 0; i < 0 && j < q.nomesPerfis.size(); ++j)
      if (q.nomesPerfis[j].trimmed().compare(perfil, Qt::CaseInsensitive) == 0) i = j;
    if (i < 0) return erro(404, QStringLiteral("nenhum perfil \"%1\"").arg(perfil));
    // The operator cannot change the profile under an open window either.
    if (q.janelaAberta) return erro(409, QStringLiteral("há uma janela aberta sobre o quadro"));
    // Reached only when no window is open. The action names the profile by its key, while the
    // answer gives its name.
    acao.tipo = TAcaoRemota::Tipo::Perfil;
    acao.perfil = q.chavesPerfis[i];
    return ok({{QStringLiteral("perfil"), q.nomesPerfis[i]}});
  }
  return erro(404, QStringLiteral("não encontrado"));
}

}  // namespace sono::remoto
