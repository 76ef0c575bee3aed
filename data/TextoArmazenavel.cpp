#include "data/TextoArmazenavel.h"

#include "data/DM_Sonopaine.h"
#include "platform/text/CodePage.h"

namespace sono::data {

AnaliseTexto analisarTexto(const QString& texto, int maximo, int codePage) {
  AnaliseTexto a;
  a.maximo = maximo;
  const QByteArray bytes = text::toAnsi(texto, codePage);
  a.tamanho = static_cast<int>(bytes.size());
  // What comes back from the bytes is what would be stored; a character
  // that does not come back was replaced.
  const QString volta = text::fromAnsi(bytes, codePage);
  if (volta != texto) {
    // Compared character by character (a code page of single bytes keeps
    // one byte per character; otherwise the whole text is named).
    const QList<uint> de = texto.toUcs4();
    const QList<uint> para = volta.toUcs4();
    if (de.size() == para.size()) {
      for (qsizetype i = 0; i < de.size(); ++i) {
        if (de[i] == para[i]) continue;
        const char32_t ponto = de[i];
        const QString c = QString::fromUcs4(&ponto, 1);
        if (!a.invalidos.contains(c)) a.invalidos += c;
      }
    }
    if (a.invalidos.isEmpty()) a.invalidos = texto;
    a.problema = ProblemaTexto::Caracteres;
    return a;
  }
  if (maximo > 0 && a.tamanho > maximo) a.problema = ProblemaTexto::Longo;
  return a;
}

AnaliseTexto analisarCaminho(const TDM& dm, const QString& caminho) {
  const fb::FbDataset* q = dm.Q_Sonopaine;
  int maximo = kTamanhoArquivo;
  if (q->active()) {
    const int i = q->fieldIndex(QStringLiteral("BT_ARQUIVO"));
    if (i >= 0 && q->column(i).length > 0) maximo = static_cast<int>(q->column(i).length);
  }
  return analisarTexto(caminho, maximo, q->codePage());
}

bool caminhoPossivelmenteAlterado(const QString& caminhoGravado, int maximo, int codePage) {
  return caminhoGravado.contains(QLatin1Char('?')) ||
         (maximo > 0 && text::toAnsi(caminhoGravado, codePage).size() >= maximo);
}

}  // namespace sono::data
