// Fuzz target: a request to the web remote's API. The bytes are read as a
// request line ("METHOD /path"), header lines and a body; whatever they
// hold, the answer is one of the API's, a press names a button of the
// board, nothing under /api/ is done or told without the code, and the
// press and profile bodies read back as their targets or a reason.

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "remoto/ApiRemoto.h"

using namespace sono::remoto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  TAlvoToque alvo;
  QString erro;
  if (LerCorpoTocar(bytes, alvo, erro)) {
    if ((alvo.posicao < 1) == alvo.descricao.isEmpty()) std::abort();
  } else if (erro.isEmpty()) {
    std::abort();
  }
  QString perfil;
  if (LerCorpoPerfil(bytes, perfil, erro) == perfil.isEmpty()) std::abort();

  TPedidoHttp p;
  const qsizetype fimCabecalho = bytes.indexOf("\n\n");
  const QList<QByteArray> linhas = bytes.left(fimCabecalho < 0 ? bytes.size() : fimCabecalho).split('\n');
  const QList<QByteArray> primeira = linhas.value(0).split(' ');
  p.metodo = primeira.value(0);
  p.caminho = QString::fromUtf8(primeira.value(1));
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const qsizetype dois = linhas[i].indexOf(':');
    if (dois < 0) continue;
    const QByteArray nome = linhas[i].left(dois).trimmed().toLower(), valor = linhas[i].mid(dois + 1).trimmed();
    if (nome == "authorization") p.autorizacao = valor;
    if (nome == "origin") p.origem = valor;
    if (nome == "host") p.host = valor;
  }
  p.corpo = fimCabecalho < 0 ? QByteArray() : bytes.mid(fimCabecalho + 2);
  p.endereco = QStringLiteral("127.0.0.1");

  auto q = std::make_shared<TQuadroPublicado>();
  q->estado = "{}";
  q->perfis = "{}";
  q->descricoes = {QStringLiteral("Vinheta"), QStringLiteral("Trilha"), QStringLiteral("vinheta")};
  q->icones = {QByteArray("png"), QByteArray(), QByteArray("png")};
  q->chavesPerfis = {QStringLiteral("1"), QStringLiteral("2")};
  q->nomesPerfis = {QStringLiteral("Manhã"), QStringLiteral("Tarde")};
  TApiRemoto api;
  api.setCodigo("CODIGO");
  api.setQuadro(q);
  api.setPagina("<html></html>");
  TAcaoRemota acao;
  const TRespostaHttp r = api.atender(p, 0, acao);
  static const int kStatus[] = {200, 400, 401, 403, 404, 405, 409, 413, 429, 503};
  bool conhecido = false;
  for (int s : kStatus) conhecido = conhecido || s == r.status;
  if (!conhecido || r.corpo.isEmpty()) std::abort();
  const bool comCodigo = TokenDoCabecalho(p.autorizacao) == "CODIGO";
  if (p.caminho.startsWith(QLatin1String("/api/")) && !comCodigo && (r.status == 200 || acao.tipo != TAcaoRemota::Tipo::Nenhuma))
    std::abort();
  if (acao.tipo == TAcaoRemota::Tipo::Tocar &&
      (acao.indice < 0 || acao.indice >= q->descricoes.size() || acao.descricao != q->descricoes[acao.indice] ||
       acao.terminal != QLatin1String("web:127.0.0.1")))
    std::abort();
  if (acao.tipo == TAcaoRemota::Tipo::Perfil && !q->chavesPerfis.contains(acao.perfil)) std::abort();
  return 0;
}
