/*
 * Builds the profile editor's widgets in code and binds its edit, combo, grid and four data
 * buttons to the data module's profile data source, so every action works on the shared profile
 * dataset. The buttons' hooks and the grid's delete signal lead to montarBotoes or seguirExclusao;
 * montarBotoes records in perfilQuadro_ the profile code the board is built for, then calls the
 * owner's rebuild. A save refused with FbConflict goes to AlteradoEmOutroTerminal, which loops
 * until the operator's values are written or dropped. Closing runs through done, which calls
 * FormCloseQuery and FormClose only until a close is allowed, guarded by fechando_.
 */
#include "editors/U_PerfilBotao.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "editors/ConflitoEdicao.h"
#include "i18n/LcTranslate.h"
#include "platform/firebird/FbError.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/SilentAbort.h"

using namespace sono;
using fb::DatasetState;
using widgets::TDBAction;

namespace {

// The profile code field: it is read to name the current profile and searched for among the listed
// rows.
const QString kCodigo = data::campos::PBO_CODIGO;

QLabel* rotulo(QWidget* parent, const char* nome, const QString& texto, const QRect& r) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nome));
  l->setGeometry(r);
  return l;
}

// A named, hidden label with no geometry; it only holds a text that is read when a question is
// built, so the name lets the window's translation reach it.
QLabel* mensagem(QWidget* parent, const char* nome, const QString& texto) {
  QLabel* l = rotulo(parent, nome, texto, QRect());
  l->hide();
  return l;
}

// All buttons share y 4 and a 75 by 25 size; callers space them 75 apart (x 4, 79, 154, 229).
widgets::TDBSpeedButton* botao(QWidget* parent, const char* nome, TDBAction acao, const QString& texto,
                               const QString& dica, int x) {
  auto* b = new widgets::TDBSpeedButton(acao, parent);
  b->setObjectName(QLatin1String(nome));
  b->setText(texto);
  b->setToolTip(dica);
  b->setGeometry(x, 4, 75, 25);
  return b;
}

// Two nulls match, a null never matches a value, and otherwise the values compare as integers; so
// null against 0 is false and 7 against 7 is true.
bool mesmoPerfil(const fb::FbValue& a, const fb::FbValue& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.toInteger() == b.toInteger();
}

// A row being inserted counts as being edited, so the close query treats new and changed rows
// alike.
bool editando(const fb::FbDataset* q) { return q->state() == DatasetState::Edit || q->state() == DatasetState::Insert; }

}  // namespace

TFrmPerfilBotao::TFrmPerfilBotao(TDM& dm, std::function<void()> montarBotoes, QWidget* parent)
    : QDialog(parent), dm_(dm), montarBotoes_(std::move(montarBotoes)) {
  setObjectName(QStringLiteral("FrmPerfilBotao"));
  setWindowTitle(QStringLiteral("Perfil de Botões"));
  setModal(true);
  montarJanela();
  // The board shows the profile that is current as the window opens.
  perfilQuadro_ = perfilAtual();
}

void TFrmPerfilBotao::montarJanela() {
  // Panel1 covers this whole fixed area.
  setFixedSize(396, 255);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 396, 255);
  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameShape(QFrame::StyledPanel);
  Panel2->setFrameShadow(QFrame::Raised);
  Panel2->setGeometry(0, 0, 396, 33);

  SBNovo = botao(Panel2, "SBNovo", TDBAction::Append, QStringLiteral("&Novo"), QStringLiteral("Insere"), 4);
  SBSalvar = botao(Panel2, "SBSalvar", TDBAction::Post, QStringLiteral("&Gravar"), QStringLiteral("Salva"), 79);
  SBCancelar =
      botao(Panel2, "SBCancelar", TDBAction::Cancel, QStringLiteral("&Cancelar"), QStringLiteral("Cancela"), 154);
  SBExcluir = botao(Panel2, "SBExcluir", TDBAction::Delete, QStringLiteral("&Excluir"), QStringLiteral("Exclui"), 229);
  SBSair = new QToolButton(Panel2);
  SBSair->setObjectName(QStringLiteral("SBSair"));
  SBSair->setText(QStringLiteral("Fechar"));
  SBSair->setAutoRaise(true);
  SBSair->setGeometry(317, 4, 75, 25);
  // Only the close button gets Arial, with Liberation Sans as the fallback family.
  QFont arial = SBSair->font();
  arial.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  SBSair->setFont(arial);

  Label1 = rotulo(Panel1, "Label1", QStringLiteral("Descrição: "), QRect(8, 39, 200, 15));
  DBEdit1 = new widgets::TDBEdit(Panel1);
  DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
  DBEdit1->setGeometry(8, 55, 282, 22);
  Label2 = rotulo(Panel1, "Label2", QStringLiteral("Tamanho:"), QRect(298, 39, 90, 15));
  DBComboBox1 = new widgets::TDBComboBox(Panel1);
  DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
  // The sizes offered run from 80 to 200 in steps of 20; the combo writes the pick into
  // PBO_TAMANHO.
  DBComboBox1->addItems({QStringLiteral("80"), QStringLiteral("100"), QStringLiteral("120"), QStringLiteral("140"),
                         QStringLiteral("160"), QStringLiteral("180"), QStringLiteral("200")});
  DBComboBox1->setGeometry(298, 55, 90, 22);
  DBGrid1 = new widgets::TDBGrid(Panel1);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setGeometry(8, 84, 380, 163);
  DBGrid1->setColumns({
      {data::campos::PBO_DESCRICAO, QStringLiteral("Descrição"), 258, Qt::AlignLeft | Qt::AlignVCenter,
       Qt::AlignCenter},
      {data::campos::PBO_TAMANHO, QStringLiteral("Tamanho"), 66, Qt::AlignCenter, Qt::AlignCenter},
  });

  lblTodosBotoesPertencentesEstePerfilSeraoExcluidos =
      mensagem(Panel1, "lblTodosBotoesPertencentesEstePerfilSeraoExcluidos",
               QStringLiteral("Todos os botões pertencentes a este perfil serão excluidos!"));
  lblDesejaRealmenteExcluirEstePerfil =
      mensagem(Panel1, "lblDesejaRealmenteExcluirEstePerfil", QStringLiteral("Deseja realmente excluir este Perfil?"));
  lblConfirmacao = mensagem(Panel1, "lblConfirmacao", QStringLiteral("Confirmação"));
  lblDesejaGravarAsAlteracoesDestePerfil = mensagem(Panel1, "lblDesejaGravarAsAlteracoesDestePerfil",
                                                    QStringLiteral("Deseja gravar as alterações deste perfil?"));
  RotulosConflito = editors::CriarRotulosConflito(Panel1);

  fb::FbDataSource* ds = dm_.DS_PerfilBotoes;
  DBEdit1->setDataSource(ds, data::campos::PBO_DESCRICAO);
  DBComboBox1->setDataSource(ds, data::campos::PBO_TAMANHO);
  DBGrid1->setDataSource(ds);
  // All four data buttons act on the one data source the edit, combo and grid use.
  for (widgets::TDBSpeedButton* b : {SBNovo, SBSalvar, SBCancelar, SBExcluir}) b->db().setDataSource(ds);
  SBNovo->db().afterAction = [this](bool& erro) { SBNovoAfterAction(erro); };
  SBSalvar->db().afterAction = [this](bool& erro) { SBSalvarAfterAction(erro); };
  // The before hook can stop the delete by throwing; its flag argument is not used.
  SBExcluir->db().beforeAction = [this](bool& feito) { SBExcluirBeforeAction(feito); };
  SBExcluir->db().afterAction = [this](bool& erro) { SBExcluirAfterAction(erro); };
  // A delete made from the grid itself reaches the same follow-up as the delete button.
  connect(DBGrid1, &widgets::TDBGrid::recordDeleted, this, &TFrmPerfilBotao::DBGrid1RecordDeleted);
  connect(SBSair, &QToolButton::clicked, this, &TFrmPerfilBotao::SBSairClick);
  setTabOrder(DBEdit1, DBComboBox1);
  setTabOrder(DBComboBox1, DBGrid1);
}

void TFrmPerfilBotao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

// A translation error is shown here instead of leaving showEvent.
void TFrmPerfilBotao::FormShow() {
  try {
    i18n::LcTranslateComponent(this);
  } catch (const std::exception& e) {
    dialogs::showException(e, this);
  }
}

// Null when the dataset is closed, has no rows or lacks the code field.
fb::FbValue TFrmPerfilBotao::perfilAtual() const {
  fb::FbDataset* q = dm_.Q_PerfilBotoes;
  if (!q->active() || q->isEmpty() || q->fieldIndex(kCodigo) < 0) return {};
  return q->fieldByName(kCodigo).value();
}

// Scans every loaded row's code; false when the dataset is closed or has no code field.
bool TFrmPerfilBotao::perfilListado(const fb::FbValue& codigo) const {
  const fb::FbDataset* q = dm_.Q_PerfilBotoes;
  const int campo = q->fieldIndex(kCodigo);
  if (!q->active() || campo < 0) return false;
  for (int i = 0; i < q->recordCount(); ++i)
    if (mesmoPerfil(q->rowValue(i, campo), codigo)) return true;
  return false;
}

// The profile is recorded before the callback runs; with no callback given it is only recorded.
void TFrmPerfilBotao::montarBotoes() {
  perfilQuadro_ = perfilAtual();
  if (montarBotoes_) montarBotoes_();
}

void TFrmPerfilBotao::SBNovoAfterAction(bool& erro) {
  if (!erro) DBEdit1->setFocus();
}

void TFrmPerfilBotao::SBSalvarAfterAction(bool& erro) {
  if (erro) {
    try {
      // The stored failure is rethrown only to learn its type; with none stored nothing is thrown
      // and erro stays set.
      if (const std::exception_ptr f = SBSalvar->db().failure()) std::rethrow_exception(f);
    } catch (const fb::FbConflict&) {
      // Handled here, with its own message.
      erro = false;
      AlteradoEmOutroTerminal();
      return;
    } catch (...) {
    }
  }
  // A refused save (told by the default error report) leaves the board as
  // it is: when the database is gone a rebuild would only empty a board
  // that still plays.
  if (!erro) montarBotoes();
}

// Each round reads the row as the database holds it now; a failed read shows the error and ends
// the loop.
void TFrmPerfilBotao::AlteradoEmOutroTerminal() {
  fb::FbDataset* q = dm_.Q_PerfilBotoes;
  const editors::TTextosConflito textos = RotulosConflito.textos();
  for (;;) {
    fb::FbRow outro;
    try {
      outro = q->currentRowInDatabase();
    } catch (const std::exception& e) {
      dialogs::showException(e, this);
      return;
    }
    // The labels' captions name the two fields, so the comparison uses the window's current
    // language.
    const QList<editors::TCampoConflito> campos{
        editors::CampoConflito(*q, outro, data::campos::PBO_DESCRICAO, Label1->text()),
        editors::CampoConflito(*q, outro, data::campos::PBO_TAMANHO, Label2->text()),
    };
    // An empty database row is passed as its own flag along with the fields.
    if (!editors::ManterMeusValores(textos, campos, outro.isEmpty(), this)) {
      // The other terminal's profile stands; the list shows it.
      try {
        // The pending change is dropped and the row reread; a failure here is only logged, and the
        // board is still rebuilt.
        q->cancelUpdates();
        q->refreshRecord();
      } catch (const std::exception& e) {
        qWarning("Dropping the refused profile change: %s", e.what());
      }
      montarBotoes();
      return;
    }
    // The database row just compared becomes the row this save is based on before the post is
    // tried again.
    q->takeAsRead(outro);
    try {
      dm_.Q_PerfilBotoesAfterPost(*q);
    } catch (const fb::FbConflict&) {
      continue;  // changed once more meanwhile: asked again
    } catch (const std::exception& e) {
      dialogs::showException(e, this);
      return;
    }
    montarBotoes();
    return;
  }
}

// An answer other than Yes throws EAbort out of the hook.
void TFrmPerfilBotao::SBExcluirBeforeAction(bool&) {
  dialogs::Request r;
  r.kind = dialogs::Kind::Confirmation;
  r.caption = lblConfirmacao->text();
  r.text = perguntaExclusao();
  r.buttons = dialogs::Yes | dialogs::No;
  // No owner: the question stands for the whole program.
  if (dialogs::ask(r, nullptr).button != dialogs::Yes) throw EAbort();
}

QString TFrmPerfilBotao::perguntaExclusao() const {
  return lblTodosBotoesPertencentesEstePerfilSeraoExcluidos->text() + QStringLiteral("\r\r") +
         lblDesejaRealmenteExcluirEstePerfil->text();
}

void TFrmPerfilBotao::SBExcluirAfterAction(bool& erro) {
  // Not asked for, or refused by the database: the board stays as it is.
  if (!erro) seguirExclusao();
}

void TFrmPerfilBotao::DBGrid1RecordDeleted() { seguirExclusao(); }

// With the board on code 5 and row 5 deleted, the board is rebuilt for the row the list now stands
// on; a board built for no profile (null) is left alone.
void TFrmPerfilBotao::seguirExclusao() {
  // The board must not go on showing buttons of a profile that is gone: it
  // is rebuilt for the profile the list now stands on.
  if (!perfilQuadro_.isNull() && !perfilListado(perfilQuadro_)) montarBotoes();
}

void TFrmPerfilBotao::SBSairClick() { close(); }

// A closed dataset lets the window close without a question.
void TFrmPerfilBotao::FormCloseQuery(bool& CanClose) {
  fb::FbDataset* q = dm_.Q_PerfilBotoes;
  if (!q->active()) return;
  // A row put into edit or started with nothing typed into it holds
  // nothing to lose.
  if (editando(q) && !q->modified()) q->cancel();
  // Left: what was typed, or a save the database refused.
  if (!editando(q) && !q->updatesPending()) return;
  // Yes saves, No drops, Cancel keeps the window open.
  dialogs::Request r;
  r.kind = dialogs::Kind::Confirmation;
  r.caption = lblConfirmacao->text();
  r.text = lblDesejaGravarAsAlteracoesDestePerfil->text();
  r.buttons = dialogs::Yes | dialogs::No | dialogs::Cancel;
  // This window owns the box here, unlike the delete question.
  const int resposta = dialogs::ask(r, this).button;
  if (resposta == dialogs::Yes) {
    if (editando(q)) {
      // Clicking the save button sends the save through SBSalvarAfterAction, so a conflict and the
      // board rebuild are handled as for a normal save.
      SBSalvar->click();
    } else {
      // A save or delete the database refused before: applied again.
      try {
        // The rows already posted and refused are applied again through the data module.
        dm_.Q_PerfilBotoesAfterPost(*q);
        montarBotoes();
      } catch (const std::exception& e) {
        dialogs::showException(e, this);
      }
    }
    // Refused again, the change stays and so does the window.
    CanClose = !editando(q) && !q->updatesPending();
  } else if (resposta == dialogs::No) {
    try {
      q->cancel();
      // What the database refused is dropped: the rows are as it holds them.
      if (q->updatesPending()) q->cancelUpdates();
    } catch (const std::exception& e) {
      dialogs::showException(e, this);
    }
  } else {
    // Cancel, or any answer other than Yes or No, keeps the window open.
    CanClose = false;
  }
}

// The board is rebuilt only when the current profile differs from the one it shows; null against
// null needs no rebuild.
void TFrmPerfilBotao::FormClose() {
  // The board follows the profile the window leaves current.
  if (!mesmoPerfil(perfilAtual(), perfilQuadro_)) montarBotoes();
}

// Every way of closing (accept, reject, close) passes through here; once a close has been allowed,
// fechando_ makes later calls go straight to QDialog::done without asking again.
void TFrmPerfilBotao::done(int r) {
  if (!fechando_) {
    bool podeFechar = true;
    FormCloseQuery(podeFechar);
    if (!podeFechar) return;
    fechando_ = true;
    FormClose();
  }
  QDialog::done(r);
}
