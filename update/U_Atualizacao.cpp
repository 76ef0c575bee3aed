#include "update/U_Atualizacao.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStorageInfo>

#include "data/DM_Sonopaine.h"
#include "i18n/LcTranslate.h"
#include "platform/firebird/FbError.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/FileLookup.h"
#include "platform/widgets/Dialogs.h"
#include "update/Arquivos.h"
#include "update/Autenticacao.h"
#include "update/Etapas.h"
#include "update/Identificacao.h"
#include "update/Imagens.h"
#include "update/Progresso.h"
#include "update/Protocolo.h"
#include "update/U_HistoricoAtualizacoes.h"

using namespace sono;
using sono::net::PageFetcher;
using sono::net::PageResult;

namespace {

// A probe's answer is a page; nothing larger is read.
constexpr qint64 kMaxSonda = 1 << 20;
// The probe and every answer of the server end within this, whole.
constexpr int kLimiteRespostaMs = 8000;
// Longest silence of the server during the package's transfer.
constexpr int kSilencioPacoteMs = 30000;
// The package: a minute, plus what its size takes at 32 KiB/s (a studio's
// slowest line); a server slower than that on average is cut.
constexpr int kLimiteBasePacoteMs = 60000;
constexpr qint64 kTaxaMinimaPacote = 32 * 1024;
constexpr qint64 kMaxAssinatura = 4096;
// How long a request left running by a closed window may go on.
constexpr int kVidaPedidoAvulso = 60000;

// The message texts an identity answer may need once the window is gone.
struct TextosIdentificacao {
  QString erro;
  QString naoEncontrado;
  QString semPermissao;
};

TextosIdentificacao textosIdentificacao(const TFrmAtualizacao& w) {
  return {w.lblErroNaoPossivelEfetuarAtualizacao->text(), w.lblClienteNaoEncontrado->text(),
          w.lblClienteSemPermissaoAtualizacoes->text()};
}

void relatar(const QString& texto) { dialogs::ask({dialogs::Kind::Error, {}, texto, dialogs::Ok, {}, {}}); }

// The identity answer: the three refusals are told, anything else is the
// identifier, stored and returned (null when nothing was stored). A page
// that did not load is the empty answer, never an identifier.
QString tratarIdentificacao(TDM& dm, const PageResult& r, const TextosIdentificacao& t) {
  const QString resposta = r.ok ? r.answer : QString();
  switch (update::classificarRespostaIdentificacao(resposta)) {
    case update::RespostaIdentificacao::Vazia:
      dialogs::showMessage(t.erro);
      return {};
    case update::RespostaIdentificacao::ClienteNaoEncontrado:
      dialogs::showMessage(t.naoEncontrado);
      return {};
    case update::RespostaIdentificacao::SemPermissao:
      dialogs::showMessage(t.semPermissao);
      return {};
    case update::RespostaIdentificacao::Identificador:
      break;
  }
  try {
    return update::gravarIdentificacao(dm, resposta);
  } catch (const fb::FbError& e) {
    relatar(e.message());
    return {};
  }
}

QLabel* rotuloValor(QWidget* parent, const char* nome, const QRect& g) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(nome));
  l->setGeometry(g);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  l->setPalette(p);
  return l;
}

QLabel* rotuloLegenda(QWidget* parent, const char* nome, const QString& texto, const QRect& g) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nome));
  l->setGeometry(g);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The list sits in a disabled panel; its icons keep their colours.
QIcon iconeLista(const QImage& imagem) {
  const QPixmap pm = QPixmap::fromImage(imagem);
  QIcon i;
  i.addPixmap(pm, QIcon::Normal);
  i.addPixmap(pm, QIcon::Disabled);
  return i;
}

QPushButton* botao(QWidget* parent, const char* nome, const QString& texto, const QRect& g) {
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(QLatin1String(nome));
  b->setGeometry(g);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFrmAtualizacao::TFrmAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent)
    : QDialog(parent), dm_(dm), pasta_(pastaPrograma) {
  setObjectName(QStringLiteral("FrmAtualizacao"));
  setWindowTitle(QStringLiteral("Verificar atualizações"));
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(602, 354);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  montarJanela();
  montarPainelIdioma();

  WebBrowser1 = new PageFetcher(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowserBuscaGUID = new PageFetcher(this);
  WebBrowserBuscaGUID->setObjectName(QStringLiteral("WebBrowserBuscaGUID"));
  WebBrowser2 = new PageFetcher(this);
  WebBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
  for (PageFetcher* f : {WebBrowser1, WebBrowserBuscaGUID, WebBrowser2}) f->setTimeLimit(kLimiteRespostaMs);
  IdHTTP1 = new net::HttpClient(this);
  IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));
  // Every wait of the window handles its input, so Fechar ends the run at
  // any moment (the window is modal: nothing else takes input meanwhile).
  IdHTTP1->setAntiFreeze(true);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(3000);

  connect(WebBrowser1, &PageFetcher::navigateComplete, this, &TFrmAtualizacao::WebBrowser1NavigateComplete2);
  // The identity answer is stored even when it comes after the window has
  // gone (its request then lives on without it).
  const QPointer<TFrmAtualizacao> self(this);
  const QPointer<TDM> modulo(&dm_);
  PageFetcher* busca = WebBrowserBuscaGUID;
  connect(busca, &PageFetcher::navigateComplete, busca, [self, modulo, busca](const PageResult& r) {
    if (self) {
      self->WebBrowserBuscaGUIDNavigateComplete2(r);
    } else if (modulo) {
      const QStringList t = busca->property("textos").toStringList();
      tratarIdentificacao(*modulo, r, {t.value(0), t.value(1), t.value(2)});
    }
  });
  connect(IdHTTP1, &net::HttpClient::workBegin, this, &TFrmAtualizacao::IdHTTP1WorkBegin);
  connect(IdHTTP1, &net::HttpClient::work, this, &TFrmAtualizacao::IdHTTP1Work);
  connect(IdHTTP1, &net::HttpClient::workEnd, this, &TFrmAtualizacao::IdHTTP1WorkEnd);
  connect(Timer1, &QTimer::timeout, this, &TFrmAtualizacao::Timer1Timer);
  connect(BDetalhes, &QPushButton::clicked, this, &TFrmAtualizacao::BDetalhesClick);
  connect(ConnectButton, &QPushButton::clicked, this, &TFrmAtualizacao::ConnectButtonClick);
  connect(BFechar, &QPushButton::clicked, this, &TFrmAtualizacao::BFecharClick);

  if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  FormCreate();
}

TFrmAtualizacao::~TFrmAtualizacao() {
  fechando_ = true;
  IdHTTP1->abort();
  WebBrowser1->stop();
  liberarNavegadores();
}

void TFrmAtualizacao::liberarNavegadores() {
  // The identity request and the installation report are not the window's
  // to cancel: they finish on their own and then go.
  const TextosIdentificacao t = textosIdentificacao(*this);
  for (PageFetcher* f : {WebBrowserBuscaGUID, WebBrowser2}) {
    if (!f->busy()) continue;
    f->setProperty("textos", QStringList{t.erro, t.naoEncontrado, t.semPermissao});
    f->setParent(QCoreApplication::instance());
    connect(f, &PageFetcher::navigateComplete, f, &QObject::deleteLater, Qt::QueuedConnection);
    QTimer::singleShot(kVidaPedidoAvulso, f, &QObject::deleteLater);
  }
}

void TFrmAtualizacao::montarJanela() {
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 8, 180, 298);
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setLineWidth(2);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(2, 2, 176, 294);
  Image1->setPixmap(update::imagemLateral(176, 294));

  PanelEtapas = new QFrame(this);
  PanelEtapas->setObjectName(QStringLiteral("PanelEtapas"));
  PanelEtapas->setGeometry(196, 8, 398, 150);
  // Disabled so the list never takes input; its items still read as normal.
  PanelEtapas->setEnabled(false);
  TreeView1 = new QListWidget(PanelEtapas);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setGeometry(0, 0, 398, 150);
  TreeView1->setIconSize(QSize(16, 16));
  TreeView1->setSelectionMode(QAbstractItemView::NoSelection);
  TreeView1->setFocusPolicy(Qt::NoFocus);
  QPalette pal = TreeView1->palette();
  pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Text));
  pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Base));
  TreeView1->setPalette(pal);
  ImageList1 = new widgets::TImageList(QSize(16, 16), this);
  ImageList1->setObjectName(QStringLiteral("ImageList1"));
  for (update::IconeEtapa i : {update::Pendente, update::Feita, update::Falhou, update::EmAndamento})
    ImageList1->add(update::iconeEtapa(i));
  for (const char* item : update::kTextosEtapas) {
    auto* it = new QListWidgetItem(QString::fromUtf8(item), TreeView1);
    it->setSizeHint(QSize(380, 20));
    icones_.append(update::Pendente);
  }

  Label1 = rotuloLegenda(this, "Label1", QStringLiteral("Status:"), QRect(196, 168, 70, 16));
  Label2 = rotuloLegenda(this, "Label2", QStringLiteral("Tamanho:"), QRect(196, 190, 70, 16));
  Label3 = rotuloLegenda(this, "Label3", QStringLiteral("Baixado:"), QRect(196, 212, 70, 16));
  Label4 = rotuloLegenda(this, "Label4", QStringLiteral("Restante:"), QRect(196, 234, 70, 16));
  LStatus = rotuloValor(this, "LStatus", QRect(272, 168, 322, 16));
  LTamanho = rotuloValor(this, "LTamanho", QRect(272, 190, 322, 16));
  LBaixado = rotuloValor(this, "LBaixado", QRect(272, 212, 322, 16));
  LRestante = rotuloValor(this, "LRestante", QRect(272, 234, 322, 16));
  Gauge1 = new widgets::TGauge(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setGeometry(196, 262, 398, 20);
  Gauge1->setForeColor(QColor(0x1f, 0x4f, 0xd0));
  Gauge1->setRange(0, 0);

  BDetalhes = botao(this, "BDetalhes", QStringLiteral("Histórico de Atualizações"), QRect(8, 318, 180, 28));
  ConnectButton = botao(this, "ConnectButton", QStringLiteral("Iniciar Atualização"), QRect(372, 318, 130, 28));
  BFechar = botao(this, "BFechar", QStringLiteral("Fechar"), QRect(508, 318, 86, 28));
}

QLabel* TFrmAtualizacao::rotulo(const char* nome, const QString& texto) {
  auto* l = new QLabel(texto, PanelIdioma);
  l->setObjectName(QLatin1String(nome));
  l->hide();
  return l;
}

void TFrmAtualizacao::montarPainelIdioma() {
  PanelIdioma = new QFrame(this);
  PanelIdioma->setObjectName(QStringLiteral("PanelIdioma"));
  PanelIdioma->hide();
  auto t = [](const char* s) { return QString::fromUtf8(s); };
  lblConectado = rotulo("lblConectado", t("Conectado"));
  lblErroNaoPossivelEfetuarAtualizacao =
      rotulo("lblErroNaoPossivelEfetuarAtualizacao", t("Erro, não foi possível efetuar a atualização"));
  lblNaoHaConexaoComInternet = rotulo("lblNaoHaConexaoComInternet", t("Não há conexão com a internet"));
  lblNaoHaAtualizacoesDisponiveis = rotulo("lblNaoHaAtualizacoesDisponiveis", t("Não há atualizações disponíveis"));
  lblClienteSemPermissaoAtualizacoes =
      rotulo("lblClienteSemPermissaoAtualizacoes", t("Cliente sem permissão para atualizações"));
  lblNaoPossivelBaixarArquivoAtualizacao =
      rotulo("lblNaoPossivelBaixarArquivoAtualizacao", t("Não foi possível baixar o arquivo de atualização"));
  lblTaxaTransferencia = rotulo("lblTaxaTransferencia", t("Taxa de Transferência"));
  lblTransferenciaCompleta = rotulo("lblTransferenciaCompleta", t("Transferência completa"));
  lblNaoPossivelCompletarDownloadAtualizacoes = rotulo("lblNaoPossivelCompletarDownloadAtualizacoes",
                                                       t("Não foi possível completar o download das atualizações."));
  lblPorFavorTenteNovamente = rotulo("lblPorFavorTenteNovamente", t("Por favor tente novamente."));
  lblDescompactando = rotulo("lblDescompactando", t("Descompactando"));
  lblErroDescompactarArquivoAtualizacao =
      rotulo("lblErroDescompactarArquivoAtualizacao", t("Erro ao descompactar o arquivo de atualização"));
  lblNaoPossivelEfetuarAtualizacao =
      rotulo("lblNaoPossivelEfetuarAtualizacao", t("Não foi possível efetuar a atualização"));
  lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais =
      rotulo("lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais",
             t("É necessário fechar o sistema Kyrel Sonopaine de todos os terminais da rede para continuar com a "
               "atualização"));
  lblAtualizacaoCancelada = rotulo("lblAtualizacaoCancelada", t("Atualização cancelada"));
  lblAtualizacaoConcluidaSucesso = rotulo("lblAtualizacaoConcluidaSucesso", t("Atualização concluída com sucesso."));
  lblReinicieSistemaParaAtualizacoesTenhamEfeito =
      rotulo("lblReinicieSistemaParaAtualizacoesTenhamEfeito",
             t("Reinicie o sistema para que as atualizações tenham efeito."));
  lblConcluido = rotulo("lblConcluido", t("Concluído"));
  lblInformeCpfCnpj = rotulo("lblInformeCpfCnpj", t("Informe o CPF/CNPJ:"));
  lblClienteNaoEncontrado = rotulo("lblClienteNaoEncontrado", t("Cliente não encontrado"));
  lblPacoteNaoAutenticado = rotulo("lblPacoteNaoAutenticado", t("O pacote de atualização não foi instalado: veio por http sem uma assinatura do fabricante. Para atualizar, coloque a chave pública do fabricante (Atualizacao.pub) ao lado do programa ou use um servidor de atualizações https."));
  lblAssinaturaNaoConfere = rotulo("lblAssinaturaNaoConfere", t("O pacote de atualização não foi instalado: sua assinatura não confere com a chave Atualizacao.pub, com o pacote ou com o nome oferecido (ou está no formato antigo). Peça ao fabricante um pacote assinado de novo."));
  lblVersaoNaoMaisNova = rotulo("lblVersaoNaoMaisNova", t("O pacote de atualização não foi instalado: a versão que ele instala não é mais nova que a versão instalada."));
  lblSemEspacoDisco = rotulo("lblSemEspacoDisco", t("Não há espaço livre no disco para o arquivo de atualização."));
  lblServidorNaoRespondeu = rotulo("lblServidorNaoRespondeu", t("O servidor de atualizações não respondeu a tempo."));
  lblConexaoInterrompida = rotulo("lblConexaoInterrompida", t("A conexão com o servidor de atualizações foi interrompida antes do fim da transferência."));
  lblServidorRecusouPedido = rotulo("lblServidorRecusouPedido", t("O servidor de atualizações recusou o pedido."));
  lblBancoNaoRespondeu = rotulo("lblBancoNaoRespondeu", t("O banco de dados não respondeu a tempo: o script de atualização do banco de dados foi interrompido."));
  lblArquivosRestaurados = rotulo("lblArquivosRestaurados", t("Nenhum arquivo foi alterado: os arquivos substituídos voltaram a ser os de antes."));
}

void TFrmAtualizacao::FormCreate() {
  // A language file whose entries break the walk leaves the window with
  // the texts it has so far.
  try {
    i18n::LcTranslateComponent(this);
  } catch (const std::exception& e) {
    qWarning("Translating the update window: %s", e.what());
  }
  ReiniciarEtapas();
}

QString TFrmAtualizacao::pastaPacote() const { return text::findCaseInsensitive(pasta_, update::kPastaAtualizacoes); }

QUrl TFrmAtualizacao::url(const QString& caminho) const {
  return update::urlNoServidor(dm_.ServidorAtualizacao, caminho);
}

void TFrmAtualizacao::mensagem(const QString& texto) const { dialogs::showMessage(texto); }

void TFrmAtualizacao::relatarErro(const QString& texto) const { relatar(texto); }

int TFrmAtualizacao::iconeEtapa(int etapa) const { return icones_.value(etapa, -1); }

void TFrmAtualizacao::MarcarEtapa(update::Etapa etapa, bool falhou) { marcarEtapas(update::indice(etapa), falhou); }

void TFrmAtualizacao::ConcluirEtapas() { marcarEtapas(update::kEtapas, false); }

void TFrmAtualizacao::marcarEtapas(int etapa, bool falhou) {
  auto marcar = [this](int i, int icone) {
    if (i < 0 || i >= update::kEtapas) return;
    icones_[i] = icone;
    TreeView1->item(i)->setIcon(iconeLista(ImageList1->image(icone)));
  };
  if (!falhou) {
    if (etapa < update::kEtapas) marcar(etapa, update::EmAndamento);
    if (etapa >= 1) marcar(etapa - 1, update::Feita);
  } else {
    LStatus->clear();
    LTamanho->clear();
    LBaixado->clear();
    LRestante->clear();
    Gauge1->setProgress(0);
    ConnectButton->setEnabled(true);
    for (int i = qMax(0, etapa); i < update::kEtapas; ++i) marcar(i, update::Falhou);
  }
  TreeView1->viewport()->repaint();
}

void TFrmAtualizacao::ReiniciarEtapas() {
  Falhou = true;
  IdHTTP1->disconnectFromServer();
  for (int i = 0; i < update::kEtapas; ++i) {
    icones_[i] = update::Pendente;
    TreeView1->item(i)->setIcon(iconeLista(ImageList1->image(update::Pendente)));
  }
  TreeView1->viewport()->repaint();
  ConnectButton->setEnabled(true);
  Falhou = false;
}

void TFrmAtualizacao::ListarPastas(const QString& pasta, QStringList& lista) {
  // Links to folders are not folders of the tree: a clean-up never follows
  // one out of it.
  lista += QDir(pasta).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
  const QStringList pontos = QDir(pasta).entryList(QDir::Dirs | QDir::Hidden, QDir::Name);
  for (const char* p : {".", ".."})
    if (!lista.contains(QLatin1String(p)) && pontos.contains(QLatin1String(p))) lista.prepend(QLatin1String(p));
}

void TFrmAtualizacao::LimparPasta(const QString& pasta) {
  const QDir dir(pasta);
  if (!dir.exists()) return;
  // A folder that is a link is not ours to empty: what it points to stays.
  QString semSeparador = pasta;
  while (semSeparador.size() > 1 && semSeparador.endsWith(u'/')) semSeparador.chop(1);
  if (QFileInfo(semSeparador).isSymLink()) return;
  // Files first (links of any kind are removed as links), then each
  // sub-folder emptied and removed; failures are left as they are.
  for (const QFileInfo& fi :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    if (fi.isSymLink() || !fi.isDir()) QFile::remove(fi.filePath());
  }
  QStringList pastas;
  ListarPastas(pasta, pastas);
  for (const QString& d : pastas) {
    if (d == u"." || d == u"..") continue;
    LimparPasta(dir.filePath(d) + u'/');
    dir.rmdir(d);
  }
}

void TFrmAtualizacao::ConnectButtonClick() {
  if (emExecucao_) return;
  emExecucao_ = true;
  fechando_ = false;
  LimparPasta(update::comSeparadorFinal(pastaPacote()));
  LStatus->clear();
  LTamanho->clear();
  LBaixado->clear();
  LRestante->clear();
  Gauge1->setProgress(0);
  ReiniciarEtapas();
  ConnectButton->setEnabled(false);
  MarcarEtapa(update::Etapa::Conexao, false);
  bool falhou = false;
  try {
    IdHTTP1->setAntiFreeze(true);
    IdHTTP1->setInactivityTimeout(kLimiteRespostaMs);
    IdHTTP1->setTotalTimeout(kLimiteRespostaMs);
    IdHTTP1->setMinimumRate(0);
    const net::HttpResult sonda =
        IdHTTP1->get(url(update::caminhoSonda()), static_cast<QIODevice*>(nullptr), kMaxSonda);
    if (fechando_) {
      emExecucao_ = false;
      return;
    }
    if (!sonda.ok) {
      qWarning("Update server probe: %s", qUtf8Printable(sonda.error));
      falhou = true;
    } else {
      LStatus->setText(lblConectado->text());
      LStatus->repaint();
      MarcarEtapa(update::Etapa::Verificacao, false);
      VerificarVersao();
    }
  } catch (const std::exception& e) {
    qWarning("Update check: %s", e.what());
    falhou = true;
  }
  emExecucao_ = false;
  if (falhou) {
    Falhou = true;
    MarcarEtapa(update::Etapa::Conexao, true);
    mensagem(lblErroNaoPossivelEfetuarAtualizacao->text());
  }
  // Told only when the server was not reached at all.
  if (!IdHTTP1->connected()) mensagem(lblNaoHaConexaoComInternet->text());
}

void TFrmAtualizacao::LerIdentificacao() {
  const update::Identificacao id = update::lerIdentificacao(dm_);
  G = id.guid;
  V = id.versao;
  // Not identified yet: the server is asked for an identifier, without
  // waiting for it (its answer is stored when it comes).
  if (update::identificadorEmBranco(G)) {
    QString id;
    dialogs::inputQuery(QStringLiteral("Kyrel Ressonia"), lblInformeCpfCnpj->text(), id);
    WebBrowserBuscaGUID->navigate(url(update::caminhoIdentificacao(id)));
  }
}

void TFrmAtualizacao::VerificarVersao() {
  LerIdentificacao();
  WebBrowser1->navigate(url(update::caminhoVersaoJanela(V, G)));
}

void TFrmAtualizacao::WebBrowserBuscaGUIDNavigateComplete2(const PageResult& resposta) {
  const QString guid = tratarIdentificacao(dm_, resposta, textosIdentificacao(*this));
  if (!guid.isNull()) G = guid;
}

void TFrmAtualizacao::WebBrowser1NavigateComplete2(const PageResult& resposta) {
  if (fechando_) return;
  Resposta = resposta.answer;
  // A page that did not load (an HTTP error, no network) answers nothing.
  const update::RespostaVersao tipo =
      resposta.ok ? update::classificarRespostaVersao(Resposta) : update::RespostaVersao::Invalida;
  if (!resposta.ok) qWarning("Version query: %s", qUtf8Printable(resposta.error));
  switch (tipo) {
    case update::RespostaVersao::Nada:
      mensagem(lblNaoHaAtualizacoesDisponiveis->text());
      Falhou = true;
      MarcarEtapa(update::Etapa::Verificacao, true);
      ReiniciarEtapas();
      return;
    case update::RespostaVersao::SemPermissao:
      Falhou = true;
      MarcarEtapa(update::Etapa::Verificacao, true);
      mensagem(lblClienteSemPermissaoAtualizacoes->text());
      return;
    case update::RespostaVersao::Erro:
    case update::RespostaVersao::Invalida:
      Falhou = true;
      MarcarEtapa(update::Etapa::Verificacao, true);
      mensagem(lblNaoPossivelBaixarArquivoAtualizacao->text());
      return;
    case update::RespostaVersao::Pacote:
      break;
  }
  emExecucao_ = true;
  baixarPacote();
  emExecucao_ = false;
  IdHTTP1->disconnectFromServer();
  if (!encerrada_) ConnectButton->setEnabled(true);
}

void TFrmAtualizacao::baixarPacote() {
  QString pasta = pastaPacote();
  if (!pastaPacoteSegura(pasta)) {
    falharDownload(lblNaoPossivelEfetuarAtualizacao->text());
    return;
  }
  if (!QFileInfo(pasta).isDir()) {
    QDir(pasta_).mkdir(update::kPastaAtualizacoes);
    pasta = pastaPacote();
  }
  WebBrowser1->stop();
  MarcarEtapa(update::Etapa::Download, false);

  // Received into a temporary file beside the package, renamed into place
  // only when the transfer is complete: a broken download leaves nothing.
  QSaveFile arquivo(text::findCaseInsensitive(pasta, update::kArquivoPacote));
  if (!arquivo.open(QIODevice::WriteOnly)) {
    qWarning("Update package: %s", qUtf8Printable(arquivo.errorString()));
    falharDownload(lblNaoPossivelCompletarDownloadAtualizacoes->text() + QStringLiteral("\r\r") +
                   motivoArquivo(arquivo, pasta));
    return;
  }
  IdHTTP1->setInactivityTimeout(kSilencioPacoteMs);
  IdHTTP1->setTotalTimeout(kLimiteBasePacoteMs);
  IdHTTP1->setMinimumRate(kTaxaMinimaPacote);
  const QUrl endereco = url(update::caminhoPacote(Resposta));
  const net::HttpResult r = IdHTTP1->get(endereco, &arquivo, LimitePacote);
  if (fechando_ || r.cancelled) {
    arquivo.cancelWriting();
    return;
  }
  if (r.tooLarge) {
    arquivo.cancelWriting();
    falharDownload(lblNaoPossivelBaixarArquivoAtualizacao->text());
    return;
  }
  if (!r.ok) {
    qWarning("Update package: %s", qUtf8Printable(r.error));
    const QString motivo = r.sinkFailed ? motivoArquivo(arquivo, pasta) : motivoRede(r);
    arquivo.cancelWriting();
    falharDownload(lblNaoPossivelCompletarDownloadAtualizacoes->text() + QStringLiteral("\r\r") + motivo);
    return;
  }
  if (!arquivo.commit()) {
    qWarning("Update package: %s", qUtf8Printable(arquivo.errorString()));
    falharDownload(lblNaoPossivelCompletarDownloadAtualizacoes->text() + QStringLiteral("\r\r") +
                   motivoArquivo(arquivo, pasta));
    return;
  }
  if (!autenticarPacote(endereco)) return;
  InstalarAtualizacao();
}

bool TFrmAtualizacao::pastaPacoteSegura(const QString& pasta) const {
  // The package folder is emptied after every run: were it a link, the
  // folder it points to would be emptied instead.
  if (QFileInfo(pasta).isSymLink()) {
    qWarning("%s is a symbolic link; the update does not use it", qUtf8Printable(pasta));
    return false;
  }
  return true;
}

void TFrmAtualizacao::falharDownload(const QString& texto) {
  Falhou = true;
  MarcarEtapa(update::Etapa::Download, true);
  mensagem(texto);
  LimparPasta(update::comSeparadorFinal(pastaPacote()));
}

QString TFrmAtualizacao::motivoArquivo(const QFileDevice& arquivo, const QString& pasta) const {
  // A full disk: the file system's own words would be English, and a
  // buffered write may report it only when the file is flushed.
  const QStorageInfo disco(pasta);
  const bool cheio = arquivo.error() == QFileDevice::ResourceError ||
                     (disco.isValid() && disco.bytesAvailable() >= 0 && disco.bytesAvailable() < 64 * 1024);
  return cheio ? lblSemEspacoDisco->text() : lblPorFavorTenteNovamente->text();
}

QString TFrmAtualizacao::motivoRede(const net::HttpResult& r) const {
  if (r.timedOut) return lblServidorNaoRespondeu->text();
  if (r.closedEarly || r.malformed) return lblConexaoInterrompida->text();
  if (r.reached) return lblServidorRecusouPedido->text() + QStringLiteral(" (HTTP %1)").arg(r.status);
  return lblNaoHaConexaoComInternet->text();
}

bool TFrmAtualizacao::autenticarPacote(const QUrl& endereco) {
  update::Pacote p;
  p.arquivo = text::findCaseInsensitive(pastaPacote(), update::kArquivoPacote);
  p.nomeServidor = Resposta;
  p.versaoInstalada = V;
  // The access manager verified the certificate, or the transfer failed.
  p.https = endereco.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
  // Read when asked, so a maker's server that starts signing is trusted
  // without the opt-out as soon as the key is removed from the file.
  if (const auto ini = ini::IniFile::load(dm_.iniPath()))
    p.aceitaSemAssinatura = update::valorAceita(text::fromAnsi(ini->value("ATUALIZACAO", update::kChaveAceitarSemAssinatura)));
  const QString chave = text::findCaseInsensitive(pasta_, update::kChavePublica);
  if (QFileInfo(chave).exists() || QFileInfo(chave).isSymLink()) {
    QFile f(chave);
    p.chavePublica = f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
    // The signature comes from beside the package.
    QByteArray assinatura;
    IdHTTP1->setInactivityTimeout(kLimiteRespostaMs);
    IdHTTP1->setTotalTimeout(kLimiteRespostaMs);
    IdHTTP1->setMinimumRate(0);
    const net::HttpResult s = IdHTTP1->get(url(update::caminhoAssinatura(Resposta)), &assinatura, kMaxAssinatura);
    if (fechando_ || s.cancelled) return false;
    if (s.ok)
      p.assinatura = assinatura;
    else
      qWarning("Package signature: %s", qUtf8Printable(s.error));
  }
  const update::Autenticidade a = update::autenticar(p);
  QLabel* motivo = nullptr;
  switch (a) {
    case update::Autenticidade::Aceito:
      if (!p.chavePublica && !p.https)
        qWarning("Update package %s installed without a signature, as BaseKyrel.ini allows",
                 qUtf8Printable(Resposta));
      return true;
    case update::Autenticidade::SemAutenticacao:
      motivo = lblPacoteNaoAutenticado;
      break;
    case update::Autenticidade::VersaoNaoMaisNova:
      motivo = lblVersaoNaoMaisNova;
      break;
    case update::Autenticidade::AssinaturaInvalida:
    case update::Autenticidade::FormatoAntigo:
    case update::Autenticidade::NomeDiferente:
      motivo = lblAssinaturaNaoConfere;
      break;
  }
  qWarning("Update package %s refused (%d)", qUtf8Printable(Resposta), int(a));
  falharDownload(lblNaoPossivelEfetuarAtualizacao->text() + QStringLiteral("\r\r") + motivo->text());
  return false;
}

void TFrmAtualizacao::IdHTTP1WorkBegin(qint64 tamanho) {
  inicio_.start();
  taxa_ = 0;
  total_ = tamanho;
  Gauge1->setRange(0, update::posicaoMedidor(total_, total_));
  IdHTTP1->setAntiFreeze(true);
}

void TFrmAtualizacao::IdHTTP1Work(qint64 recebidos) {
  taxa_ = update::taxaKBs(recebidos, inicio_.isValid() ? inicio_.elapsed() : 0, taxa_);
  LStatus->setText(lblTaxaTransferencia->text() + u' ' + update::formatarTaxa(taxa_));
  Gauge1->setRange(0, update::posicaoMedidor(total_, total_));
  Gauge1->setProgress(update::posicaoMedidor(recebidos, total_));
  LTamanho->setText(update::formatarKB(static_cast<double>(total_) / 1024.0));
  LBaixado->setText(update::formatarKB(static_cast<double>(recebidos) / 1024.0));
  LRestante->setText(update::formatarKB(static_cast<double>(total_ - recebidos) / 1024.0));
  for (QLabel* l : {LStatus, LTamanho, LBaixado, LRestante}) l->repaint();
}

void TFrmAtualizacao::IdHTTP1WorkEnd() {
  LStatus->setText(lblTransferenciaCompleta->text());
  total_ = 0;
  Gauge1->setProgress(0);
  taxa_ = 0;
  LTamanho->clear();
  LBaixado->clear();
  LRestante->clear();
  QCoreApplication::processEvents();
}

void TFrmAtualizacao::BDetalhesClick() {
  auto* h = new TFrmHistoricoAtualizacoes(dm_, this);
  h->exec();
}

void TFrmAtualizacao::BFecharClick() { close(); }

void TFrmAtualizacao::Timer1Timer() {
  // Never armed: a stalled transfer fails by the client's inactivity bound.
  Timer1->stop();
  Falhou = true;
  MarcarEtapa(update::Etapa::Download, true);
  mensagem(lblNaoPossivelCompletarDownloadAtualizacoes->text() + QStringLiteral("\r\r") +
           lblPorFavorTenteNovamente->text());
  LimparPasta(update::comSeparadorFinal(pastaPacote()));
}

void TFrmAtualizacao::done(int r) {
  // A transfer in progress is dropped without a word; the run ends there.
  fechando_ = true;
  IdHTTP1->abort();
  WebBrowser1->stop();
  encerrada_ = true;
  QDialog::done(r);
}

void TFrmAtualizacao::encerrar() { done(QDialog::Accepted); }
