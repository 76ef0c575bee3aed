/*
 * Builds the update window in code with fixed pixel geometry, wires it to a TExecucaoAtualizacao,
 * and turns the run's signals into step icons, status text, transfer sizes and gauge positions.
 * The constructor lays out the widgets and creates the hidden message labels from the built-in
 * texts. It then creates the run and connects it before FormCreate translates the window and sets
 * every step to pending. Each start reads the labels back into a TextosAtualizacao for the run, so
 * translations reach its messages. Closing goes through done(), which cancels the run.
 */
#include "update/U_Atualizacao.h"

#include <QApplication>
#include <QScreen>

#include "i18n/LcTranslate.h"
#include "platform/widgets/Pictures.h"
#include "update/Etapas.h"
#include "update/Progresso.h"
#include "update/U_HistoricoAtualizacoes.h"

using namespace sono;

namespace {

// Value labels are bold and blue, and stay empty until the run's signals fill them.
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

// Caption labels are right-aligned within their 70-pixel width, ending just left of the value
// labels at x = 272.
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
  // The same pixmap is registered for the Disabled mode, so the style does not grey it out inside
  // the disabled panel.
  i.addPixmap(pm, QIcon::Disabled);
  return i;
}

QPushButton* botao(QWidget* parent, const char* nome, const QString& texto, const QRect& g) {
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(QLatin1String(nome));
  b->setGeometry(g);
  // autoDefault is off so that no button becomes the dialog's default and gets pressed by Enter.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFrmAtualizacao::TFrmAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent)
    : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrmAtualizacao"));
  setWindowTitle(QStringLiteral("Verificar atualizações"));
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  // A pixel size, not a point size, so text does not grow with the screen's DPI while every
  // geometry below is in fixed pixels.
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(602, 354);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  montarJanela();
  montarPainelIdioma();

  // Shared with the run, which asks its questions through it. The title is refreshed on each
  // start.
  perguntas_ = std::make_shared<update::TPerguntasDialogos>(this, windowTitle());
  // Parented to the window, yet deleted explicitly in the destructor after being disconnected.
  execucao_ = new update::TExecucaoAtualizacao(dm, pastaPrograma, perguntas_, this);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // The timer is given a 3-second interval but is not started here.
  Timer1->setInterval(3000);
  ligarExecucao();
  connect(Timer1, &QTimer::timeout, this, &TFrmAtualizacao::Timer1Timer);
  connect(BDetalhes, &QPushButton::clicked, this, &TFrmAtualizacao::BDetalhesClick);
  connect(ConnectButton, &QPushButton::clicked, this, &TFrmAtualizacao::ConnectButtonClick);
  connect(BFechar, &QPushButton::clicked, this, &TFrmAtualizacao::BFecharClick);

  // Centred on the parent's screen, or on the primary screen when there is no parent.
  if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  // FormCreate comes last, so translation walks a window whose components all exist.
  FormCreate();
}

TFrmAtualizacao::~TFrmAtualizacao() {
  // The run goes first, while the window it tells is whole.
  execucao_->disconnect(this);
  delete execucao_;
  // Restores the override cursor if a run was dropped while busy, so the application is not left
  // with the hourglass.
  mostrarOcupado(false);
}

void TFrmAtualizacao::ligarExecucao() {
  using update::TExecucaoAtualizacao;
  TExecucaoAtualizacao* e = execucao_;
  connect(e, &TExecucaoAtualizacao::etapa, this, &TFrmAtualizacao::mostrarEtapa);
  connect(e, &TExecucaoAtualizacao::status, this, [this](const QString& t) {
    LStatus->setText(t);
    LStatus->repaint();
  });
  connect(e, &TExecucaoAtualizacao::transferenciaIniciada, this,
          [this](qint64 total) { Gauge1->setRange(0, update::posicaoMedidor(total, total)); });
  connect(e, &TExecucaoAtualizacao::transferencia, this, &TFrmAtualizacao::mostrarTransferencia);
  connect(e, &TExecucaoAtualizacao::transferenciaTerminada, this, &TFrmAtualizacao::fimTransferencia);
  connect(e, &TExecucaoAtualizacao::progresso, this, &TFrmAtualizacao::mostrarProgresso);
  connect(e, &TExecucaoAtualizacao::mostradorLimpo, this, &TFrmAtualizacao::limparMostrador);
  // Goes straight to the button, so the run alone decides when a new start is allowed.
  connect(e, &TExecucaoAtualizacao::inicioHabilitado, ConnectButton, &QPushButton::setEnabled);
  connect(e, &TExecucaoAtualizacao::ocupado, this, &TFrmAtualizacao::mostrarOcupado);
  // The end of an installation closes the window, whatever its outcome
  // (told already).
  connect(e, &TExecucaoAtualizacao::terminada, this, [this] { done(QDialog::Accepted); });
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
  Image1->setPixmap(widgets::imagemLateralAtualizacao(176, 294));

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
  // Without these two lines the disabled panel would draw the list in greyed text on a greyed
  // base.
  pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Base));
  TreeView1->setPalette(pal);
  ImageList1 = new widgets::TImageList(QSize(16, 16), this);
  ImageList1->setObjectName(QStringLiteral("ImageList1"));
  // In the order of update::IconeEtapa.
  for (widgets::MarcaEtapa m : {widgets::MarcaEtapa::Pendente, widgets::MarcaEtapa::Feita, widgets::MarcaEtapa::Falhou,
                                widgets::MarcaEtapa::EmAndamento})
    ImageList1->add(widgets::imagemEtapa(m));
  // One row per entry of kTextosEtapas. icones_ grows in step with the rows, so a row index is
  // also an index into icones_, which mostrarEtapa relies on.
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
  // The range stays 0..0 until a transfer or a progress report sets one.
  Gauge1->setRange(0, 0);

  BDetalhes = botao(this, "BDetalhes", QStringLiteral("Histórico de Atualizações"), QRect(8, 318, 180, 28));
  ConnectButton = botao(this, "ConnectButton", QStringLiteral("Iniciar Atualização"), QRect(372, 318, 130, 28));
  BFechar = botao(this, "BFechar", QStringLiteral("Fechar"), QRect(508, 318, 86, 28));
}

void TFrmAtualizacao::montarPainelIdioma() {
  PanelIdioma = new QFrame(this);
  PanelIdioma->setObjectName(QStringLiteral("PanelIdioma"));
  PanelIdioma->hide();
  const update::TextosAtualizacao padrao;
  for (const update::RotuloTexto& r : update::kRotulosTextos) {
    // Each label starts with its Portuguese default, inside a panel that is never shown.
    auto* l = new QLabel(padrao.*r.texto, PanelIdioma);
    l->setObjectName(QLatin1String(r.nome));
    l->hide();
  }
  // findChild returns null when no label has the name. Each name below must match a row of
  // kRotulosTextos, or its field stays null.
  auto rotulo = [this](const char* nome) { return PanelIdioma->findChild<QLabel*>(QLatin1String(nome)); };
  lblConectado = rotulo("lblConectado");
  lblErroNaoPossivelEfetuarAtualizacao = rotulo("lblErroNaoPossivelEfetuarAtualizacao");
  lblNaoHaConexaoComInternet = rotulo("lblNaoHaConexaoComInternet");
  lblNaoHaAtualizacoesDisponiveis = rotulo("lblNaoHaAtualizacoesDisponiveis");
  lblClienteSemPermissaoAtualizacoes = rotulo("lblClienteSemPermissaoAtualizacoes");
  lblNaoPossivelBaixarArquivoAtualizacao = rotulo("lblNaoPossivelBaixarArquivoAtualizacao");
  lblTaxaTransferencia = rotulo("lblTaxaTransferencia");
  lblTransferenciaCompleta = rotulo("lblTransferenciaCompleta");
  lblNaoPossivelCompletarDownloadAtualizacoes = rotulo("lblNaoPossivelCompletarDownloadAtualizacoes");
  lblPorFavorTenteNovamente = rotulo("lblPorFavorTenteNovamente");
  lblDescompactando = rotulo("lblDescompactando");
  lblErroDescompactarArquivoAtualizacao = rotulo("lblErroDescompactarArquivoAtualizacao");
  lblNaoPossivelEfetuarAtualizacao = rotulo("lblNaoPossivelEfetuarAtualizacao");
  lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais =
      rotulo("lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais");
  lblAtualizacaoCancelada = rotulo("lblAtualizacaoCancelada");
  lblAtualizacaoConcluidaSucesso = rotulo("lblAtualizacaoConcluidaSucesso");
  lblReinicieSistemaParaAtualizacoesTenhamEfeito = rotulo("lblReinicieSistemaParaAtualizacoesTenhamEfeito");
  lblConcluido = rotulo("lblConcluido");
  lblInformeCpfCnpj = rotulo("lblInformeCpfCnpj");
  lblClienteNaoEncontrado = rotulo("lblClienteNaoEncontrado");
  lblPacoteNaoAutenticado = rotulo("lblPacoteNaoAutenticado");
  lblAssinaturaNaoConfere = rotulo("lblAssinaturaNaoConfere");
  lblVersaoNaoMaisNova = rotulo("lblVersaoNaoMaisNova");
  lblSemEspacoDisco = rotulo("lblSemEspacoDisco");
  lblServidorNaoRespondeu = rotulo("lblServidorNaoRespondeu");
  lblConexaoInterrompida = rotulo("lblConexaoInterrompida");
  lblServidorRecusouPedido = rotulo("lblServidorRecusouPedido");
  lblBancoNaoRespondeu = rotulo("lblBancoNaoRespondeu");
  lblArquivosRestaurados = rotulo("lblArquivosRestaurados");
}

update::TextosAtualizacao TFrmAtualizacao::textos() const {
  update::TextosAtualizacao t;
  for (const update::RotuloTexto& r : update::kRotulosTextos)
    if (const auto* l = PanelIdioma->findChild<QLabel*>(QLatin1String(r.nome))) t.*r.texto = l->text();
  return t;
}

void TFrmAtualizacao::FormCreate() {
  // A language file whose entries break the walk leaves the window with
  // the texts it has so far.
  try {
    i18n::LcTranslateComponent(this);
  } catch (const std::exception& e) {
    qWarning("Translating the update window: %s", e.what());
  }
  // The list items were created without icons, so this loop gives every row its first icon and
  // records Pendente in icones_.
  for (int i = 0; i < update::kEtapas; ++i) mostrarEtapa(static_cast<update::Etapa>(i), update::Pendente);
  // The start button is enabled only after translation and the reset, once the window is complete.
  ConnectButton->setEnabled(true);
}

// Returns -1 for an index outside the list.
int TFrmAtualizacao::iconeEtapa(int etapa) const { return icones_.value(etapa, -1); }

void TFrmAtualizacao::mostrarEtapa(update::Etapa etapa, update::IconeEtapa icone) {
  const int i = update::indice(etapa);
  // The index is recorded before drawing, so iconeEtapa reports what the row shows.
  icones_[i] = icone;
  TreeView1->item(i)->setIcon(iconeLista(ImageList1->image(icone)));
  // repaint paints at once instead of scheduling a paint, so the icon shows before control returns
  // to the event loop.
  TreeView1->viewport()->repaint();
}

void TFrmAtualizacao::limparMostrador() {
  LStatus->clear();
  LTamanho->clear();
  LBaixado->clear();
  LRestante->clear();
  Gauge1->setProgress(0);
}

void TFrmAtualizacao::mostrarTransferencia(qint64 recebidos, qint64 total) {
  // The range is set again on every report, so a total that changes mid-transfer still ends at a
  // full gauge. For example, 3,500,000 of 7,000,000 bytes gives range 0..7,000,000 and position
  // 3,500,000.
  Gauge1->setRange(0, update::posicaoMedidor(total, total));
  Gauge1->setProgress(update::posicaoMedidor(recebidos, total));
  // For example, 1,048,576 bytes is 1024.0 KB, which shows as "1,024.00 KB" in a locale using a
  // comma separator.
  LTamanho->setText(update::formatarKB(static_cast<double>(total) / 1024.0));
  LBaixado->setText(update::formatarKB(static_cast<double>(recebidos) / 1024.0));
  // If more than the total arrives, the remainder is negative and formatarKB shows it with a minus
  // sign.
  LRestante->setText(update::formatarKB(static_cast<double>(total - recebidos) / 1024.0));
  for (QLabel* l : {LStatus, LTamanho, LBaixado, LRestante}) l->repaint();
}

void TFrmAtualizacao::fimTransferencia() {
  // LStatus is left as it is, so the last status stays visible after a transfer. limparMostrador
  // is the call that also clears it.
  Gauge1->setProgress(0);
  LTamanho->clear();
  LBaixado->clear();
  LRestante->clear();
}

void TFrmAtualizacao::mostrarProgresso(double fracao) {
  constexpr int kEscala = 1000;
  Gauge1->setRange(0, kEscala);
  // The fraction is clamped to [0, 1] and truncated to thousandths. For example, 0.4567 gives 456
  // of 1000.
  Gauge1->setProgress(static_cast<int>(qBound(0.0, fracao, 1.0) * kEscala));
}

void TFrmAtualizacao::mostrarOcupado(bool ocupado) {
  // The hourglass while the archive is read.
  if (ocupado == cursorEspera_) return;
  cursorEspera_ = ocupado;
  if (ocupado)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TFrmAtualizacao::ConnectButtonClick() {
  // The run speaks the window's language as it is now.
  perguntas_->setTitulo(windowTitle());
  execucao_->setTextos(textos());
  execucao_->iniciar();
}

void TFrmAtualizacao::BDetalhesClick() {
  auto* h = new TFrmHistoricoAtualizacoes(dm_, this);
  // Shown modally over this window, and given the same dm_ the run uses.
  h->exec();
}

// On a visible dialog, close() goes through reject() and so reaches done(), which cancels the run.
void TFrmAtualizacao::BFecharClick() { close(); }

void TFrmAtualizacao::Timer1Timer() {
  // Never armed: a stalled transfer fails by the client's inactivity bound.
  Timer1->stop();
  // Tells the run that its download has stalled.
  execucao_->downloadParado();
}

void TFrmAtualizacao::done(int r) {
  // A transfer in progress is dropped without a word; the run ends there.
  execucao_->cancelar();
  encerrada_ = true;
  QDialog::done(r);
}
