#include "board/ComandosBotao.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "board/BoardLayout.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaBotao.h"
#include "data/LinhaPerfil.h"
#include "data/NovoBotao.h"
#include "data/OrdemBotoes.h"
#include "data/TextoArmazenavel.h"
#include "platform/firebird/FbDataset.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/widgets/Dialogs.h"
#include "playback/PreEscuta.h"

namespace sono::board {

int LerPosicao(const QString& texto) {
  bool ok = false;
  const int p = texto.trimmed().toInt(&ok);
  return ok ? p : 0;
}

TComandosBotao::TComandosBotao(TDM& dm, TFrmSonopaine& janela) : QObject(&janela), dm_(dm), janela_(janela) {
  setObjectName(QStringLiteral("ComandosBotao"));
  // Message label of the drops, translated with the window.
  lblArquivosNaoAdicionados_ = new QLabel(
      QStringLiteral("Estes arquivos não viraram botões: o caminho de cada um é longo demais ou tem caracteres que "
                     "a base de dados não guarda. Renomeie-os ou mova-os para uma pasta de caminho mais curto:"),
      &janela);
  lblArquivosNaoAdicionados_->setObjectName(QStringLiteral("lblArquivosNaoAdicionados"));
  lblArquivosNaoAdicionados_->hide();
  // A command the database cannot carry out (the server is down) reports
  // it here, as the editor's buttons do, rather than through the toolkit.
  auto comando = [this](QAction* acao, void (TComandosBotao::*f)()) {
    connect(acao, &QAction::triggered, this, [this, f] {
      try {
        (this->*f)();
      } catch (const std::exception& e) {
        dialogs::showException(e, &janela_);
      }
    });
  };
  comando(janela.ExcluirBoto1, &TComandosBotao::ExcluirBoto1Click);
  comando(janela.AlterarBoto1, &TComandosBotao::AlterarBoto1Click);
  comando(janela.AlterarPosio1, &TComandosBotao::AlterarPosio1Click);
  comando(janela.AdicionarBoto1, &TComandosBotao::AdicionarBoto1Click);
  connect(janela.PreEscuta1, &QAction::triggered, this, &TComandosBotao::PreEscuta1Click);
  // The window has enabled the items for where the menu opens; pre-listen
  // also needs a device, and shows whether this button sounds there.
  connect(janela.PopupMenu1, &QMenu::aboutToShow, this, [this] {
    widgets::TRSpeedButton* b = janela_.botaoDoMenu();
    const bool pode = b && preEscuta_ && preEscuta_->disponivel() && b->hint() != kHoraCerta;
    janela_.PreEscuta1->setEnabled(pode);
    janela_.PreEscuta1->setChecked(pode && preEscuta_->alvo() == b->hint());
  });
  connect(janela.quadro(), &TQuadroBotoes::arquivosSoltos, this, [this](const QStringList& arquivos) {
    try {
      AdicionarArquivos(arquivos);
    } catch (const std::exception& e) {
      dialogs::showException(e, &janela_);
    }
  });
  connect(janela.quadro(), &TQuadroBotoes::botaoSolto, this, [this](int de, int para) {
    try {
      MoverBotao(de, para + 1);
    } catch (const std::exception& e) {
      dialogs::showException(e, &janela_);
    }
  });
}

void TComandosBotao::setEditor(FabricaEditor f) { editor_ = std::move(f); }

void TComandosBotao::setPreEscuta(playback::TPreEscuta* p) { preEscuta_ = p; }

void TComandosBotao::PreEscuta1Click() {
  widgets::TRSpeedButton* b = janela_.botaoDoMenu();
  if (!b || !preEscuta_) return;
  // Like playback on air, pre-listen shows no message: a button that
  // cannot sound carries its red corner already.
  preEscuta_->Alternar(b->hint());
}

int TComandosBotao::indiceDoMenu() const {
  widgets::TRSpeedButton* b = janela_.botaoDoMenu();
  return b ? janela_.quadro()->indiceDe(b) : -1;
}

void TComandosBotao::ExcluirBoto1Click() {
  const int i = indiceDoMenu();
  if (i < 0) return;
  dialogs::Request pergunta;
  pergunta.kind = dialogs::Kind::Confirmation;
  pergunta.caption = janela_.lblConfirmacao->text();
  pergunta.text = janela_.lblDesejaRealmenteExcluirEsteBotao->text();
  pergunta.buttons = dialogs::Yes | dialogs::No;
  if (dialogs::ask(pergunta, &janela_).button != dialogs::Yes) return;
  fb::FbDataset* q = dm_.Q_Sonopaine;
  q->setRecNo(i + 1);
  q->deleteRecord();
  janela_.quadro()->MontarBotoes();
}

void TComandosBotao::AlterarBoto1Click() {
  const int i = indiceDoMenu();
  if (i < 0 || !editor_) return;
  std::unique_ptr<QDialog> editor = editor_(&janela_, QStringLiteral("Alterar"));
  if (!editor) return;
  dm_.Q_Sonopaine->setRecNo(i + 1);
  editor->exec();
}

void TComandosBotao::AdicionarBoto1Click() {
  if (!editor_) return;
  std::unique_ptr<QDialog> editor = editor_(&janela_, QStringLiteral("Inserir"));
  if (editor) editor->exec();
}

void TComandosBotao::AlterarPosio1Click() {
  const int i = indiceDoMenu();
  if (i < 0) return;
  QString resposta;
  if (!dialogs::inputQuery(QStringLiteral("Kyrel Sonopaine"), janela_.lblDigiteNovaPosicaoBotao->text(), resposta))
    return;
  if (resposta.isEmpty()) return;
  const int lugar = LerPosicao(resposta);
  if (lugar <= 0) {
    dialogs::showMessage(janela_.lblPosicaoInformadaInvalida->text());
    return;
  }
  MoverBotao(i, lugar);
}

void TComandosBotao::MoverBotao(int indice, int lugar) {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  if (indice < 0 || indice >= q->recordCount() || lugar < 1) return;
  q->setRecNo(indice + 1);
  const data::TLinhaBotao botao = data::lerLinhaBotao(*q);
  const int perfil = botao.perfil;
  if (!dm_.ProcedimentosOrdem()) {
    // The sibling product's database has no procedures: the same
    // renumbering, in plain statements and one transaction.
    data::moverBotaoSemProcedimentos(*q->database(), perfil, botao.codigo, lugar);
    q->close();
    q->open();
    janela_.quadro()->MontarBotoes();
    return;
  }
  fb::FbTransaction* tra = q->transaction();

  // The procedures work on order numbers, which are board places only while
  // they run 1 … n: the profile is numbered so first, and the button lands
  // where the operator typed, gaps or not.
  dm_.SP_ReordenarSonopaine.setParam(QStringLiteral("PERFIL"), fb::FbValue(perfil));
  dm_.SP_ReordenarSonopaine.execProc();
  const int atual = indice + 1;
  const int alvo = lugar > atual ? lugar + 1 : lugar;

  dm_.SP_AlteraOrdemSonopaine.setParam(QStringLiteral("ORDEM"), fb::FbValue(alvo));
  dm_.SP_AlteraOrdemSonopaine.setParam(QStringLiteral("PERFIL"), fb::FbValue(perfil));
  dm_.SP_AlteraOrdemSonopaine.execProc();
  // The procedures have just renumbered the row: it is written over what
  // the database holds now.
  q->refreshRecord();
  q->edit();
  data::TLinhaBotao movido = data::lerLinhaBotao(*q);
  movido.ordem = alvo;
  data::gravarLinhaBotao(*q, movido);
  q->post();
  q->applyUpdates();
  tra->commitRetaining();
  dm_.SP_ReordenarSonopaine.execProc();
  tra->commitRetaining();

  q->close();
  q->open();
  janela_.quadro()->MontarBotoes();
}

}  // namespace sono::board

namespace sono::board {

void TComandosBotao::AdicionarArquivos(const QStringList& arquivos) {
  fb::FbDataset* perfis = dm_.Q_PerfilBotoes;
  fb::FbDataset* q = dm_.Q_Sonopaine;
  // Without a current profile there is nowhere to put a button.
  if (arquivos.isEmpty() || !perfis->active() || perfis->isEmpty() || !q->active()) return;
  const int perfil = data::lerLinhaPerfil(*perfis).codigo;
  const QString icone = data::arquivoIconePadrao(janela_.pastaPrograma());
  const bool modoIrmao = dm_.ConectaKyrelPlay == QLatin1String("S");
  // A file whose path the button could not keep as it is (too long, or with
  // characters the database's code page lacks) makes no button: it would
  // be saved cut or with "?" and never sound.
  QStringList aceitos;
  QStringList recusados;
  for (const QString& arquivo : arquivos) {
    const QString caminho = QDir::toNativeSeparators(arquivo);
    bool cabe = data::analisarCaminho(dm_, caminho).problema == data::ProblemaTexto::Nenhum;
    if (cabe && modoIrmao) {
      const QString destino = data::destinoKyrelPlay(dm_, caminho);
      cabe = destino.isEmpty() || data::analisarCaminho(dm_, destino).problema == data::ProblemaTexto::Nenhum;
    }
    (cabe ? aceitos : recusados) << arquivo;
  }
  const auto avisarRecusados = [this, &recusados] {
    if (recusados.isEmpty()) return;
    QStringList nomes;
    for (const QString& r : std::as_const(recusados)) {
      QString nome = QFileInfo(r).fileName();
      if (nome.size() > 120) nome = nome.left(60) + QChar(0x2026) + nome.right(60);
      nomes << nome;
    }
    dialogs::showMessage(lblArquivosNaoAdicionados_->text() + QStringLiteral("\n\n") + nomes.join(QLatin1Char('\n')));
  };
  if (aceitos.isEmpty()) {
    avisarRecusados();
    return;
  }
  try {
    for (const QString& arquivo : std::as_const(aceitos)) {
      q->append();
      const QString caminho = QDir::toNativeSeparators(arquivo);
      data::TLinhaBotao novo = data::lerLinhaBotao(*q);
      novo.arquivo = modoIrmao ? data::copiarParaKyrelPlay(dm_, caminho) : caminho;
      novo.descricao = data::descricaoDoArquivo(arquivo);
      novo.loop = QStringLiteral("N");
      novo.tipo = QStringLiteral("E");
      novo.arquivoIcone = icone;
      novo.indiceIcone = data::kIndiceIconePadrao;
      novo.perfil = perfil;
      data::gravarLinhaBotao(*q, novo);
      q->post();
    }
  } catch (...) {
    // What was saved stays; the button being made is dropped.
    q->cancel();
    if (q->updatesPending()) q->cancelUpdates();
    janela_.quadro()->MontarBotoes();
    avisarRecusados();
    throw;
  }
  janela_.quadro()->MontarBotoes();
  avisarRecusados();
}

}  // namespace sono::board
