// Fuzz target: what the update server answers. The input is a Content-Type
// line and a body; the page answer (decoding, inner HTML of the body), the
// version and identity classifications and the package address made from
// the answer must hold for any bytes.

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/PageBody.h"
#include "update/Protocolo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype eol = input.indexOf('\n');
  const QByteArray type = eol < 0 ? QByteArray() : input.left(eol).mid(1);
  const QByteArray body = eol < 0 ? input : input.mid(eol + 1);

  const QString answer = sono::net::pageAnswer(body, type);
  const QString whole = sono::net::decodePageText(body, type);
  if (answer.size() > whole.size()) std::abort();  // the inner HTML is part of the page

  using sono::update::RespostaVersao;
  const RespostaVersao kind = sono::update::classificarRespostaVersao(answer);
  if (kind == RespostaVersao::Pacote) {
    if (!sono::update::nomePacoteValido(answer)) std::abort();
    // One path segment: nothing in the encoded name can start another.
    const QString path = sono::update::caminhoPacote(answer);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    if (segment.contains(u'?') || segment.contains(u'#') || segment.isEmpty()) std::abort();
  }
  sono::update::classificarRespostaIdentificacao(answer);
  const QString query = sono::update::caminhoIdentificacao(whole);
  if (query.count(u'&') != 1 || query.count(u'=') != 2) std::abort();  // one id, one product
  return 0;
}
