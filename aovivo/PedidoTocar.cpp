/*
 * Encodes and decodes the one-line press request, "TOCAR " followed by UTF-8 text and a line
 * break, and resolves its argument to a board index. Both ends of the command socket use these
 * functions.
 */
#include "aovivo/PedidoTocar.h"

#include <QStringDecoder>

namespace sono::aovivo {

namespace {

const QByteArray kComando = "TOCAR ";

}  // namespace

QByteArray MontarPedido(const QString& argumento) {
  QString a = argumento;
  // One line: a line break inside would end the request early.
  a.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  // For example, "Vinheta\nA" is sent as "TOCAR Vinheta A" with a closing line break.
  return kComando + a.toUtf8() + '\n';
}

bool LerPedido(const QByteArray& linha, QString& argumento, QString& erro) {
  argumento.clear();
  if (linha.size() > kMaxPedido) {
    erro = QStringLiteral("pedido longo demais");
    return false;
  }
  QByteArray l = linha;
  if (l.endsWith('\n')) l.chop(1);
  if (l.endsWith('\r')) l.chop(1);
  // The prefix is case-sensitive. A line break still inside, or a NUL byte, is refused.
  if (!l.startsWith(kComando) || l.contains('\n') || l.contains('\0')) {
    erro = QStringLiteral("pedido inválido");
    return false;
  }
  // A stateless strict decoder, so any malformed byte sets hasError and refuses the request
  // instead of being replaced.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = utf8(l.mid(kComando.size()));
  if (utf8.hasError()) {
    erro = QStringLiteral("pedido inválido (não é UTF-8)");
    return false;
  }
  argumento = texto.trimmed();
  if (argumento.isEmpty()) {
    erro = QStringLiteral("nenhum botão indicado");
    return false;
  }
  return true;
}

int LocalizarBotao(const QString& argumento, const QStringList& descricoes, QString& erro) {
  const QString a = argumento.trimmed();
  bool digitos = !a.isEmpty();
  // Only plain ASCII digits count as a position, so "+3" is treated as a description.
  for (const QChar c : a) digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  if (digitos) {
    bool ok = false;
    // Positions are 1-based, so "03" gives index 2. Too many digits make toInt fail and report a
    // missing position.
    const int lugar = a.toInt(&ok);
    if (!ok || lugar < 1 || lugar > descricoes.size()) {
      erro = QStringLiteral("a posição %1 não existe no quadro (%2 botões)").arg(a).arg(descricoes.size());
      return -1;
    }
    return lugar - 1;
  }
  for (int i = 0; i < descricoes.size(); ++i)
    if (descricoes[i].trimmed().compare(a, Qt::CaseInsensitive) == 0) return i;
  erro = QStringLiteral("nenhum botão do quadro tem a descrição \"%1\"").arg(a);
  return -1;
}

}  // namespace sono::aovivo
