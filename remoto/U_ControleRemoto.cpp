/*
 * Keeps the web remote's page texts as hidden labels of this dialog, each named after its kTextos
 * entry and holding the Portuguese text, so translating the dialog also translates them. textos()
 * then reads each label's current text back into JSON.
 */
#include "remoto/U_ControleRemoto.h"

#include <QLabel>

#include "i18n/LcTranslate.h"

namespace sono::remoto {

namespace {

struct Texto {
  const char* nome;
  const char* texto;
};
constexpr Texto kTextos[] = {
    {"lblPararTudo", "Parar tudo"},
    {"lblPerfil", "Perfil:"},
    {"lblCodigoAcesso", "Código de acesso"},
    {"lblEntrar", "Entrar"},
    {"lblCodigoRecusado", "Código de acesso recusado."},
    {"lblAguarde", "Tentativas demais; aguarde um pouco."},
    {"lblSemConexao", "Sem conexão com o Sonopaine; tentando de novo…"},
    {"lblArquivoFaltando", "Arquivo não encontrado"},
    {"lblSemSaida", "Sem saída de áudio"},
    {"lblMarcandoSequencia", "Marcando sequência"},
    {"lblSequenciaTocando", "Sequência tocando"},
};

}  // namespace

TFrmControleRemoto::TFrmControleRemoto(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmControleRemoto"));
  setWindowTitle(QStringLiteral("Controle remoto"));
  for (const Texto& t : kTextos) {
    auto* l = new QLabel(QString::fromUtf8(t.texto), this);
    l->setObjectName(QLatin1String(t.nome));
    l->hide();
  }
  // A failed translation is only logged, and the labels keep their Portuguese texts.
  try {
    i18n::LcTranslateComponent(this);
  } catch (const std::exception& e) {
    qWarning("Language of the web remote: %s", e.what());
  }
}

QJsonObject TFrmControleRemoto::textos() const {
  QJsonObject o;
  // Keys each found label by its name past the first three characters, so "lblPerfil" becomes
  // "Perfil". A label not found is left out.
  for (const Texto& t : kTextos)
    if (const auto* l = findChild<QLabel*>(QLatin1String(t.nome))) o.insert(QLatin1String(t.nome + 3), l->text());
  return o;
}

}  // namespace sono::remoto
