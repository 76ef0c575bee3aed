/*
 * Builds and asks the save-conflict question. CampoConflito pairs a field of the edit buffer with
 * the same column of a row freshly read from the database. Hidden labels carry the translatable
 * texts. TextoConflito lists only the fields that differ, and ManterMeusValores shows the result
 * either as a warning or as a yes/no question.
 */
#include "editors/ConflitoEdicao.h"

#include <QLabel>

#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"

namespace sono::editors {

TCampoConflito CampoConflito(fb::FbDataset& ds, const fb::FbRow& outro, const QString& campo, const QString& rotulo) {
  TCampoConflito c;
  c.rotulo = rotulo;
  const int i = ds.fieldIndex(campo);
  if (i < 0) return c;
  c.meu = ds.field(i).asString();
  // The other row is indexed by the dataset's field position, so its columns must be in the
  // dataset's order. A shorter or empty row leaves the other value empty, and a null also reads
  // empty.
  if (i < outro.size()) c.outro = outro[i].isNull() ? QString() : text::fromAnsi(outro[i].toBytes(), ds.codePage());
  return c;
}

TTextosConflito TRotulosConflito::textos() const {
  return {aviso->text(), seus->text(), outro->text(), pergunta->text()};
}

TRotulosConflito CriarRotulosConflito(QWidget* parent) {
  auto rotulo = [parent](const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(QLatin1String(nome));
    // The labels have no size and stay hidden: they exist so their texts are translated with the
    // window and read back through textos().
    l->setGeometry(QRect());
    l->hide();
    return l;
  };
  TRotulosConflito r;
  r.aviso = rotulo("lblAlteradoEmOutroTerminal", QStringLiteral("Alterado em outro terminal"));
  r.seus = rotulo("lblSeusValores", QStringLiteral("Neste terminal"));
  r.outro = rotulo("lblValoresOutroTerminal", QStringLiteral("No outro terminal"));
  r.pergunta = rotulo("lblGravarSeusValores",
                      QStringLiteral("Gravar os seus valores por cima dos do outro terminal? (Não: ficam os do outro "
                                     "terminal)"));
  return r;
}

QString TextoConflito(const TTextosConflito& textos, const QList<TCampoConflito>& campos) {
  // Carriage returns join the parts, as every message of the system does.
  const QString cr(QLatin1Char('\r'));
  QString t = textos.aviso;
  for (const TCampoConflito& c : campos) {
    // Equal fields are left out, so when none differ the message is the warning alone.
    if (c.meu == c.outro) continue;
    t += cr + cr + c.rotulo.trimmed();
    t += cr + textos.seus + QStringLiteral(": \"") + c.meu + QLatin1Char('"');
    t += cr + textos.outro + QStringLiteral(": \"") + c.outro + QLatin1Char('"');
  }
  return t;
}

bool ManterMeusValores(const TTextosConflito& textos, const QList<TCampoConflito>& campos, bool semPergunta,
                       QWidget* parent) {
  dialogs::Request r;
  r.text = TextoConflito(textos, campos);
  if (semPergunta) {
    r.kind = dialogs::Kind::Warning;
    r.buttons = dialogs::Ok;
    dialogs::ask(r, parent);
    // The row is gone, so the operator's values are not kept.
    return false;
  }
  r.kind = dialogs::Kind::Confirmation;
  r.text += QStringLiteral("\r\r") + textos.pergunta;
  r.buttons = dialogs::Yes | dialogs::No;
  // No is the default, so pressing Enter takes the other terminal's values.
  r.defaultButton = dialogs::No;
  return dialogs::ask(r, parent).button == dialogs::Yes;
}

}  // namespace sono::editors
