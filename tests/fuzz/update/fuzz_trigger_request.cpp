// Fuzz target: the request line the remote trigger reads from its socket.
// Any bytes give an argument or a reason; an argument holds no line break, and the request built from it reads back as the same one.

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "aovivo/PedidoTocar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray linha(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString argumento, erro;
  if (sono::aovivo::LerPedido(linha, argumento, erro)) {
    if (!erro.isEmpty() || argumento.contains(u'\n')) std::abort();
    QString outro, erro2;
    if (!sono::aovivo::LerPedido(sono::aovivo::MontarPedido(argumento), outro, erro2) || outro != argumento) std::abort();
    const QStringList descricoes{QStringLiteral("Vinheta"), argumento, QString()};
    QString erro3;
    const int i = sono::aovivo::LocalizarBotao(argumento, descricoes, erro3);
    if (i < -1 || i >= descricoes.size() || (i < 0 && erro3.isEmpty())) std::abort();
  } else if (erro.isEmpty()) {
    std::abort();
  }
  return 0;
}
